"""Benchmark of the sound fork pair as a user meets it: the "Mac sound file" tab selected, so its
entry list is on screen while the rows come in, offscreen and on an X server (Xvfb).

- "Translate" of the game-sized Mac set (323 entries, about 25 MB) into the pair, timed right
  after a bare start-up with the same tab, against a `cp` of the input; its peak memory against
  the bare start-up's plus both forks plus twice the largest entry (both forks are held until
  both passes are read, so that a failed read leaves neither file written).
- "Open..." and "Play" on 50 entries spread over the whole set: for each entry, runs that press
  "Play" 31 times are paired with runs that press it once (both start and stop the audio
  output); the difference over 30 is the time of one press of that entry. The median over the
  50 entries is reported, and the slowest entry (the set's largest sounds) beside it.

Usage: bench/bench_forkpair.sh [--runs N] [--displays offscreen,xvfb] [BUILD_DIR]
"""

import os
import statistics

import benchlib as bl

MAC_TAB = 1  # "Mac sound file": the buttons, the pop-up and the list they fill
PRESSES = 50  # entries spread over the whole set
REPEATS = 30  # presses of one entry per run, so that one press stands out of the noise


def sidecar(path):
    return os.path.join(os.path.dirname(path), "._" + os.path.basename(path))


def per_press(program, opening, entries, count):
    """The median over the entries of one press's time: for each entry, runs that press "Play"
    1 + REPEATS times less runs that press it once, over REPEATS (median of count pairs). Both
    runs start the audio output and wait for it to stop when they quit."""
    figures = []
    for entry in entries:
        typed = [f"tab {MAC_TAB}"] + opening + [f"type EditFieldMacEntryNumber {entry}",
                                                 "click PushButtonPlay"]
        taken = bl.rounds(count, {
            "once": lambda: program.run(typed),
            "whole": lambda: program.run(typed + ["click PushButtonPlay"] * REPEATS),
        })
        if program.transcript().count("play ") != 1 + REPEATS:
            raise bl.Failed(f"entry {entry} did not play: {program.transcript()!r}")
        figures.append(bl.difference(taken["whole"], taken["once"]).median / REPEATS)
    return statistics.median(figures), max(figures)


def main():
    args = bl.arguments(__doc__.split("\n\n")[0])
    with bl.Bench(args) as bench:
        source = bench.corpus("mac", 323, 25)
        fork1, fork2 = bench.path("SndResForkFile01"), bench.path("SndResForkFile02")
        outputs = [fork1, fork2, sidecar(fork1), sidecar(fork2)]
        copy = bench.path("copy")
        translate = [f"open {source}", f"save {fork1}", f"save {fork2}",
                     "click PushButtonTranslate"]
        opening = [f"open {fork1}", f"open {fork2}", "click PushButtonOpen"]
        entries = [round(i * 322 / (PRESSES - 1)) for i in range(PRESSES)]
        report = bl.Report(bench.displays)
        memory = bl.Report(bench.displays, unit="MiB")
        goals = []
        for display in bench.displays:
            program = bench.program(display)
            conv = program.paired(MAC_TAB, translate, args.runs,
                                  before=lambda: bl.fresh(*outputs))
            if not all(os.path.exists(path) for path in outputs) or "msgbox" in \
                    program.transcript():
                raise bl.Failed(f"Translate wrote no pair: {program.transcript()!r}")
            forks = os.path.getsize(sidecar(fork1)) + os.path.getsize(sidecar(fork2))
            cp = bl.repeat(args.runs, lambda: bl.timed(bl.cp(source, copy)),
                           before=lambda: bl.fresh(copy))
            bl.fresh(copy)
            press, slowest = per_press(program, opening, entries, max(3, args.runs // 3))
            report.add("Translate, less start-up", display, conv.work, cp.median, "cp")
            report.add("Translate, whole run", display, conv.whole, conv.bare, "bare")
            report.add("Play, one press: median over 50 entries", display, press)
            report.add("Play, one press: the slowest entry", display, slowest)
            bare = bl.repeat(3, lambda: program.bare(MAC_TAB)).peak
            limit = bare + forks + 2 * bench.largest[source]
            memory.add("Translate: peak memory", display, conv.peak, limit, "limit")
            goals += [
                (f"Translate less bare start-up within 1.5 x cp, {display} "
                 f"({conv.work / cp.median:.2f} x)", conv.work <= 1.5 * cp.median),
                (f"Translate peak memory within bare + both forks + 2 x largest entry, "
                 f"{display} ({conv.peak / 2**20:.1f} of {limit / 2**20:.1f} MiB)",
                 conv.peak <= limit),
                (f"Play below 5 ms per press, {display} ({press * 1000:.2f} ms)", press < 0.005),
            ]
        report.print()
        print("limit of the peak memory: bare start-up + both forks + 2 x the largest entry")
        memory.print()
    for text, met in goals:
        bl.goal(text, met)


if __name__ == "__main__":
    main()
