"""Benchmark of "Convert MAC to PC" and "Convert PC to MAC" as a user meets them: the "PC sound
file" tab selected, so its entry list is on screen while the rows come in, offscreen and on an X
server (Xvfb). Each conversion is timed right after a bare start-up with the same tab selected,
and set against a `cp` of its input and against that start-up, with the peak memory of the runs.

Usage: bench/bench_conversions.sh [--large] [--runs N] [--displays offscreen,xvfb] [BUILD_DIR]
  the game-sized set: 323 entries, about 25 MB (Mac and PC);
  --large adds the 1400-entry Mac set of about 1 GB, and a PC set of about 1 GB with the 401
  entries a PC sound file may hold (the conversion stops at more).
Files go to a temporary folder under $TMPDIR (or /tmp), which needs about 4.5 GB with --large.
"""

import os

import benchlib as bl

PC_TAB = 2  # "PC sound file": both buttons and the list they fill
BUTTONS = {"mac": ("PushButtonMacToPC", "Mac to PC"), "pc": ("PushButtonPCtoMAC", "PC to Mac")}


def main():
    args = bl.arguments(
        __doc__.split("\n\n")[0],
        lambda p: p.add_argument("--large", action="store_true", help="add the 1 GB sets"))
    sets = [("small", "mac", 323, 25), ("small", "pc", 323, 25)]
    if args.large:
        sets += [("large", "mac", 1400, 1024), ("large", "pc", 401, 1024)]
    with bl.Bench(args) as bench:
        inputs = {(name, kind): bench.corpus(kind, entries, megabytes, f"{name}.{kind}")
                  for name, kind, entries, megabytes in sets}
        output, copy = bench.path("output"), bench.path("copy")
        report = bl.Report(bench.displays)
        memory = bl.Report(bench.displays, unit="MiB")
        results = {}
        for display in bench.displays:
            program = bench.program(display)
            bare = bl.bare_baseline(program, PC_TAB, args.runs, report, display)
            for (name, kind), source in inputs.items():
                button, label = BUTTONS[kind]
                count = args.runs if name == "small" else max(3, args.runs // 3)
                commands = [f"tab {PC_TAB}", f"open {source}", f"save {output}", f"click {button}"]
                # In rounds, so that the machine's load of the moment weighs on the conversion,
                # its start-up and the copies alike. The cp + sync is for reference: a copy that
                # waits for the disk, as the program does when it replaces an existing file
                # (these runs write new ones).
                taken = bl.rounds(count, {
                    "bare": lambda: program.bare(PC_TAB),
                    "conv": (lambda: program.run(commands), lambda: bl.fresh(output)),
                    "cp": (lambda: bl.timed(bl.cp(source, copy)), lambda: bl.fresh(copy)),
                    "synced": (lambda: bl.timed(
                        ["/bin/sh", "-c", f"cp '{source}' '{copy}' && sync '{copy}'"]),
                        lambda: bl.fresh(copy)),
                })
                if not os.path.exists(output):
                    raise bl.Failed(f"{label} of {source} wrote nothing: "
                                    f"{program.transcript()!r}")
                bl.fresh(output, copy)
                work = bl.difference(taken["conv"], taken["bare"])
                conv = bl.Paired(work.median, taken["conv"].median, taken["bare"].median,
                                 taken["conv"].peak)
                cp, synced = taken["cp"], taken["synced"]
                row = f"{name} {label}, less start-up"
                report.add(row, display, conv.work, cp.median, "cp")
                report.add(f"{name} {label}, same", display, conv.work, synced.median, "cp+sync")
                report.add(f"{name} {label}, whole run", display, conv.whole, conv.bare, "bare")
                limit = bare.peak + 2 * bench.largest[source]
                memory.add(f"{name} {label}: peak memory", display, conv.peak, limit, "limit")
                size = os.path.getsize(source)
                results[(name, kind, display)] = (conv.work / cp.median, conv.peak, limit,
                                                  conv.work / size * 1e9)
        report.print()
        print("limit of the peak memory: bare start-up + 2 x the largest entry")
        memory.print()
    for (name, kind, display), (ratio, peak, limit, per_byte) in results.items():
        which = f"{name} {BUTTONS[kind][1]}, {display}"
        bl.goal(f"{which}: conversion less bare start-up within 1.5 x cp ({ratio:.2f} x)",
                ratio <= 1.5)
        bl.goal(f"{which}: peak memory within bare + 2 x largest entry "
                f"({peak / 2**20:.1f} of {limit / 2**20:.1f} MiB)", peak <= limit)
        if name == "large":
            small = results[("small", kind, display)][3]
            bl.goal(f"{BUTTONS[kind][1]}, {display}: 1 GB set no slower per byte than the 25 MB "
                    f"set ({per_byte:.2f} vs {small:.2f} ns/byte)", per_byte <= small)


if __name__ == "__main__":
    main()
