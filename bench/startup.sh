#!/usr/bin/env bash
# Start-up benchmark: time from the program's start to its idle main window (a scripted run whose
# only command is `quit` runs once the event loop is up), headless, and the peak memory of that run.
# Usage: bench/startup.sh [PROGRAM] [RUNS]
set -euo pipefail
program="${1:-build/myzerl}"
runs="${2:-30}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo quit > "$work/quit.txt"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy ZERL_SCRIPT="$work/quit.txt"
"$program" >/dev/null 2>&1  # warm the file cache
python3 - "$program" "$runs" <<'PY'
import os, resource, statistics, subprocess, sys, time
program, runs = sys.argv[1], int(sys.argv[2])
times, peaks = [], []
for _ in range(runs):
    start = time.perf_counter()
    pid = os.posix_spawn(program, [program], os.environ,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                                       (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
    _, status, usage = os.wait4(pid, 0)
    times.append((time.perf_counter() - start) * 1000)
    peaks.append(usage.ru_maxrss / 1024)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"the program failed: {status}")
median = statistics.median(times)
print(f"start to idle main window: median {median:.1f} ms, min {min(times):.1f} ms, "
      f"max {max(times):.1f} ms over {runs} runs (goal: 150 ms or less: "
      f"{'met' if median <= 150 else 'missed'})")
print(f"peak memory: {statistics.median(peaks):.1f} MiB")
PY
