#!/usr/bin/env bash
# Benchmark of "Convert MAC to PC" and "Convert PC to MAC": each conversion runs headless through
# a scripted run on a generated corpus, side by side with a `cp` of the same input file and with
# the bare start-up and quit of the program, with the peak memory of each run.
#
# Usage: bench/bench_conversions.sh [--large] [--runs N] [BUILD_DIR]
#   the game-sized set: 323 entries, about 25 MB (Mac and PC);
#   --large adds the 1400-entry Mac set of about 1 GB, and a PC set of about 1 GB with the 401
#   entries a PC sound file may hold (the conversion stops at more).
# Files go to a temporary folder under $TMPDIR (or /tmp), which needs about 4.5 GB with --large.
set -euo pipefail
large=0
runs=7
build=build
while [ $# -gt 0 ]; do
    case "$1" in
        --large) large=1 ;;
        --runs) runs="$2"; shift ;;
        *) build="$1" ;;
    esac
    shift
done
program="$build/myzerl"
corpus="$build/bench/zerl_make_corpus"
for tool in "$program" "$corpus"; do
    [ -x "$tool" ] || { echo "not built: $tool (build first, or give the build folder)" >&2; exit 2; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# name, Mac or PC, entries, megabytes; one line each, "largest entry N bytes" taken from the
# generator's report.
sets="small mac 323 25
small pc 323 25"
if [ "$large" = 1 ]; then
    sets="$sets
large mac 1400 1024
large pc 401 1024"
fi
: > "$work/sets.txt"
while read -r name kind entries megabytes; do
    file="$work/$name.$kind"
    flag=""
    [ "$kind" = pc ] && flag="--pc"
    report="$("$corpus" $flag --entries "$entries" --total-mb "$megabytes" "$file")"
    largest="$(sed -n 's/.*largest entry \([0-9]*\) bytes.*/\1/p' <<<"$report")"
    echo "$name $kind $entries $file $largest" >> "$work/sets.txt"
done <<<"$sets"

export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
python3 - "$program" "$work" "$runs" <<'PY'
import os, statistics, subprocess, sys, time

program, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
devnull = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
           (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]

def timed(argv, env=None):
    """Wall time in seconds and peak resident memory in bytes of one child."""
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, env or os.environ, file_actions=devnull)
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(argv)} ({status})")
    return elapsed, usage.ru_maxrss * 1024

def scripted(lines):
    script = os.path.join(work, "script.txt")
    with open(script, "w") as f:
        f.write("\n".join(lines + ["quit"]) + "\n")
    env = dict(os.environ, ZERL_SCRIPT=script, ZERL_TRANSCRIPT=os.path.join(work, "transcript.txt"))
    return timed([program], env)

def repeat(count, run, before=None):
    times, peaks = [], []
    for _ in range(count):
        if before:
            before()
        elapsed, peak = run()
        times.append(elapsed)
        peaks.append(peak)
    return statistics.median(times), max(peaks)

def remove(path):
    if os.path.exists(path):
        os.remove(path)

def fresh(path):
    """Before a measured run: no earlier output, and no dirty pages of earlier runs being written
    back meanwhile (the corpus generation leaves a gigabyte of them)."""
    remove(path)
    os.sync()

scripted([])  # warm the file cache
bare_time, bare_peak = repeat(max(runs, 15), lambda: scripted([]))
print(f"bare start-up and quit: {bare_time * 1000:.1f} ms, peak {bare_peak / 2**20:.1f} MiB "
      f"(median of {max(runs, 15)} runs)")
print()
header = ("set", "conversion", "input MB", "conv ms", "conv-bare ms", "cp ms", "cp+fsync ms",
          "ratio", "ratio fsync", "peak MiB", "limit MiB", "ns/byte")
print("{:<6} {:<10} {:>9} {:>9} {:>12} {:>8} {:>11} {:>6} {:>11} {:>9} {:>9} {:>8}".format(*header))

results = {}
copy = os.path.join(work, "copy")
with open(os.path.join(work, "sets.txt")) as sets:
    for line in sets:
        name, kind, entries, path, largest = line.split()
        size, largest = os.path.getsize(path), int(largest)
        count = runs if name == "small" else max(3, runs // 3)
        output = os.path.join(work, "output")
        button = "PushButtonMacToPC" if kind == "mac" else "PushButtonPCtoMAC"
        label = "Mac to PC" if kind == "mac" else "PC to Mac"
        # Each conversion right after a bare start-up, so that the machine's mood of the moment
        # weighs on both: the work is the median of the differences.
        conv_times, work_times, conv_peak = [], [], 0
        for _ in range(count):
            bare, _ = scripted([])
            fresh(output)
            conv, peak = scripted([f"open {path}", f"save {output}", f"click {button}"])
            conv_times.append(conv)
            work_times.append(conv - bare)
            conv_peak = max(conv_peak, peak)
        conv_time = statistics.median(conv_times)
        if not os.path.exists(output):
            sys.exit(f"{label} of {path} wrote nothing; see {work}/transcript.txt")
        remove(output)
        cp_time, _ = repeat(count, lambda: timed(["/bin/cp", path, copy]), lambda: fresh(copy))
        # For reference: what a copy costs when it waits for the disk, as the program does when
        # it replaces an existing file (these runs write new ones).
        sync_time, _ = repeat(
            count, lambda: timed(["/bin/sh", "-c", f"cp '{path}' '{copy}' && sync '{copy}'"]),
            lambda: fresh(copy))
        remove(copy)
        work_time = statistics.median(work_times)
        ratio = work_time / cp_time
        limit = bare_peak + 2 * largest
        per_byte = work_time / size * 1e9
        results[(name, kind)] = (ratio, conv_peak, limit, per_byte)
        print(f"{name:<6} {label:<10} {size / 1e6:>9.1f} {conv_time * 1000:>9.1f} "
              f"{work_time * 1000:>12.1f} {cp_time * 1000:>8.1f} {sync_time * 1000:>11.1f} "
              f"{ratio:>6.2f} {work_time / sync_time:>11.2f} {conv_peak / 2**20:>9.1f} "
              f"{limit / 2**20:>9.1f} {per_byte:>8.2f}")

print()
print("ratio: (conv - bare) / cp; ratio fsync: (conv - bare) / (cp + fsync of the copy), for")
print("reference: the program syncs a file to the disk before it replaces an existing one.")
print()
def goal(text, met):
    print(f"{'met   ' if met else 'MISSED'}  {text}")
for (name, kind), (ratio, peak, limit, per_byte) in results.items():
    which = f"{name} {'Mac to PC' if kind == 'mac' else 'PC to Mac'}"
    goal(f"{which}: conversion less bare start-up within 1.5 x cp ({ratio:.2f} x)", ratio <= 1.5)
    goal(f"{which}: peak memory within bare + 2 x largest entry "
         f"({peak / 2**20:.1f} of {limit / 2**20:.1f} MiB)", peak <= limit)
for kind in ("mac", "pc"):
    if ("large", kind) in results:
        small, big = results[("small", kind)][3], results[("large", kind)][3]
        goal(f"{'Mac to PC' if kind == 'mac' else 'PC to Mac'}: 1 GB set no slower per byte "
             f"than the 25 MB set ({big:.2f} vs {small:.2f} ns/byte)", big <= small)
PY
