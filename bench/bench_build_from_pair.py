"""Benchmark of "Create new 'CC Sounds'..." as a user meets it: the "Mac sound file" tab
selected, so its entry list is on screen while the rows come in, offscreen and on an X server
(Xvfb). The game-sized Mac set (323 entries, about 25 MB) is translated into the sound fork pair
once; then each run opens the pair ("Open...") and builds a new Mac sound file from it. The build
alone is the run less a run that only opens the pair (each paired with a bare start-up), set
against a `cp` of the file it writes.

Usage: bench/bench_build_from_pair.sh [--runs N] [--displays offscreen,xvfb] [BUILD_DIR]
"""

import os

import benchlib as bl

MAC_TAB = 1  # "Mac sound file": the buttons and the list they fill


def main():
    args = bl.arguments(__doc__.split("\n\n")[0])
    with bl.Bench(args) as bench:
        source = bench.corpus("mac", 323, 25)
        fork1, fork2 = bench.path("SndResForkFile01"), bench.path("SndResForkFile02")
        output, copy = bench.path("CC Sounds new"), bench.path("copy")
        first = bench.program(bench.displays[0])
        first.run([f"tab {MAC_TAB}", f"open {source}", f"save {fork1}", f"save {fork2}",
                   "click PushButtonTranslate"])
        if not (os.path.exists(fork1) and os.path.exists(fork2)):
            raise bl.Failed(f"the translation wrote no pair: {first.transcript()!r}")
        open_pair = [f"open {fork1}", f"open {fork2}", "click PushButtonOpen"]

        report = bl.Report(bench.displays)
        memory = bl.Report(bench.displays, unit="MiB")
        ratios = {}
        for display in bench.displays:
            program = bench.program(display)
            opened = program.paired(MAC_TAB, open_pair, args.runs)
            built = program.paired(MAC_TAB, open_pair + [f"save {output}",
                                                          "click PushButtonBuild"],
                                   args.runs, before=lambda: bl.fresh(output))
            if not os.path.exists(output):
                raise bl.Failed(f"the build wrote nothing: {program.transcript()!r}")
            cp = bl.repeat(args.runs, lambda: bl.timed(bl.cp(output, copy)),
                           before=lambda: bl.fresh(copy))
            bl.fresh(copy)
            build = built.work - opened.work
            report.add("build less open and start-up", display, build, cp.median, "cp")
            report.add("open of the pair less start-up", display, opened.work)
            report.add("whole run", display, built.whole, built.bare, "bare")
            memory.add("peak memory of the build", display, built.peak, opened.peak, "open")
            ratios[display] = build / cp.median
        report.print()
        memory.print()
    for display, ratio in ratios.items():
        bl.goal(f"build from the pair, {display}: within 1.5 x cp of its output "
                f"({ratio:.2f} x)", ratio <= 1.5)


if __name__ == "__main__":
    main()
