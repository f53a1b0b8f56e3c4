"""Start-up benchmark: time from the program's start to its idle main window (a scripted run
whose only command is `quit` runs once the event loop is up) and the peak memory of that run,
offscreen and on an X server (Xvfb).

Usage: bench/startup.sh [--runs N] [--displays offscreen,xvfb] [BUILD_DIR or PROGRAM] [RUNS]
"""

import benchlib as bl

GOAL_SECONDS = 0.150


def main():
    args = bl.arguments(__doc__.split("\n\n")[0],
                        lambda p: p.add_argument("runs_given", nargs="?", type=int,
                                                 metavar="RUNS", help="same as --runs"),
                        runs=30)
    runs = args.runs_given or args.runs
    with bl.Bench(args) as bench:
        timing = bl.Report(bench.displays)
        memory = bl.Report(bench.displays, unit="MiB")
        medians = {}
        for display in bench.displays:
            program = bench.program(display)
            stats = bl.repeat(runs, program.bare)
            times = [s.seconds for s in stats.samples]
            timing.add("start to idle main window, median", display, stats.median)
            timing.add("fastest", display, min(times))
            timing.add("slowest", display, max(times))
            memory.add("peak memory", display, stats.peak)
            medians[display] = stats.median
        print(f"{runs} runs each")
        timing.print()
        memory.print()
    for display, median in medians.items():
        bl.goal(f"start-up within {GOAL_SECONDS * 1000:.0f} ms, {display} "
                f"({median * 1000:.1f} ms)", median <= GOAL_SECONDS)


if __name__ == "__main__":
    main()
