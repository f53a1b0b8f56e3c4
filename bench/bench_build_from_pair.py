"""Benchmark of "Create new 'CC Sounds'..." as a user meets it: the "Mac sound file" tab
selected, so its entry list is on screen while the rows come in, offscreen and on an X server
(Xvfb). The game-sized Mac set (323 entries, about 25 MB) is translated into the sound fork pair
once. Each measured run opens the pair ("Open...") and builds a new Mac sound file from it; right
before it, a run does the same but cancels the build's save dialog. The difference is the build's
own time, set against a `cp` of the file it writes.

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
        opened = [f"tab {MAC_TAB}", f"open {fork1}", f"open {fork2}", "click PushButtonOpen"]
        cancelled = opened + ["cancel", "click PushButtonBuild"]
        built = opened + [f"save {output}", "click PushButtonBuild"]

        report = bl.Report(bench.displays)
        memory = bl.Report(bench.displays, unit="MiB")
        ratios = {}
        for display in bench.displays:
            program = bench.program(display)
            taken = bl.rounds(args.runs, {
                "cancelled": lambda: program.run(cancelled),
                "built": (lambda: program.run(built), lambda: bl.fresh(output)),
            })
            if not os.path.exists(output):
                raise bl.Failed(f"the build wrote nothing: {program.transcript()!r}")
            cp = bl.repeat(args.runs, lambda: bl.timed(bl.cp(output, copy)),
                           before=lambda: bl.fresh(copy))
            bl.fresh(copy)
            bare = bl.repeat(args.runs, lambda: program.bare(MAC_TAB))
            build = bl.difference(taken["built"], taken["cancelled"]).median
            report.add("build, less the run that cancels it", display, build, cp.median, "cp")
            report.add("run that opens the pair and cancels", display, taken["cancelled"].median,
                       bare.median, "bare")
            memory.add("peak memory of the build", display, taken["built"].peak,
                       taken["cancelled"].peak, "cancelled")
            ratios[display] = build / cp.median
        report.print()
        memory.print()
    for display, ratio in ratios.items():
        bl.goal(f"build from the pair, {display}: within 1.5 x cp of its output "
                f"({ratio:.2f} x)", ratio <= 1.5)


if __name__ == "__main__":
    main()
