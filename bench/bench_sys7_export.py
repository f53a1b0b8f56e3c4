"""Benchmark of "Extract as MAC-snd" as a user meets it: the "PC sound file" tab selected, so its
entry list is on screen while the rows come in, offscreen and on an X server (Xvfb). Each export
into an empty folder is timed right after a bare start-up with the same tab selected, and set
against a `cp -a` of the folder it wrote (files, sidecars and attributes) into a new folder and
against that start-up, with the peak memory of the runs. For reference, the same copy followed by a sync of every file
it made: the program writes each resource fork to the disk before it is put in place.

Usage: bench/bench_sys7_export.sh [--large] [--runs N] [--displays offscreen,xvfb] [BUILD_DIR]
  the game-sized set: 323 entries, about 25 MB;
  --large adds a PC set of about 1 GB with the 401 entries a PC sound file may hold. A resource
  fork holds at most 16 MB, so its music is spread over 80 entries of about 12.6 MB (the
  generator's default of 4 entries of 250 MB each would end the export at the first of them).
Files go to a temporary folder under $TMPDIR (or /tmp), which needs about 3 GB with --large.
"""

import os

import benchlib as bl

PC_TAB = 2  # "PC sound file": the button and the list it fills
LARGE_MUSIC_ENTRIES = 80


def exported(folder):
    """The System 7 sound files in the folder (their sidecars not counted)."""
    return [name for name in os.listdir(folder) if name.startswith("CC2sound")]


def main():
    args = bl.arguments(
        __doc__.split("\n\n")[0],
        lambda p: p.add_argument("--large", action="store_true", help="add the 1 GB set"))
    sets = [("small", 323, 25, None)]
    if args.large:
        sets.append(("large", 401, 1024, LARGE_MUSIC_ENTRIES))
    with bl.Bench(args) as bench:
        inputs = {name: (bench.corpus("pc", entries, megabytes, f"{name}.pc", music), entries)
                  for name, entries, megabytes, music in sets}
        output, copy = bench.path("output"), bench.path("copy")

        report = bl.Report(bench.displays)
        memory = bl.Report(bench.displays, unit="MiB")
        results = {}
        for display in bench.displays:
            program = bench.program(display)
            bare = bl.bare_baseline(program, PC_TAB, args.runs, report, display)
            for name, (source, entries) in inputs.items():
                count = args.runs if name == "small" else max(3, args.runs // 3)
                export = program.paired(
                    PC_TAB, [f"open {source}", f"folder {output}",
                             "click PushButtonExtractAsMACsnd"], count,
                    before=lambda: bl.fresh_folder(output))
                if len(exported(output)) != entries:
                    raise bl.Failed(f"the export of {source} wrote {len(exported(output))} of "
                                    f"{entries} files: {program.transcript()!r}")
                cp = bl.repeat(count, lambda: bl.timed(bl.cp_a(output, copy)),
                               before=lambda: bl.fresh(copy))
                # For reference: a copy that waits for the disk file by file, as the program
                # does when a resource fork replaces the one its file was created with.
                synced = bl.repeat(count, lambda: bl.timed(
                    ["/bin/sh", "-c",
                     f"cp -a '{output}' '{copy}' && find '{copy}' -type f -exec sync {{}} +"]),
                    before=lambda: bl.fresh(copy))
                bl.fresh(copy, output)
                report.add(f"{name} export, less start-up", display, export.work, cp.median,
                           "cp -a")
                report.add(f"{name} export, same", display, export.work, synced.median,
                           "cp -a+sync")
                report.add(f"{name} export, whole run", display, export.whole, export.bare,
                           "bare")
                limit = bare.peak + 2 * bench.largest[source]
                memory.add(f"{name} export: peak memory", display, export.peak, limit, "limit")
                results[(name, display)] = (export.work / cp.median, export.peak, limit,
                                            export.work / os.path.getsize(source) * 1e9)
        report.print()
        print("limit of the peak memory: bare start-up + 2 x the largest entry")
        memory.print()
    for (name, display), (ratio, peak, limit, per_byte) in results.items():
        which = f"{name} set, {display}"
        bl.goal(f"{which}: export less bare start-up within 2 x cp -a of its folder "
                f"({ratio:.2f} x)", ratio <= 2)
        bl.goal(f"{which}: peak memory within bare + 2 x largest entry "
                f"({peak / 2**20:.1f} of {limit / 2**20:.1f} MiB)", peak <= limit)
        if name == "large":
            small = results[("small", display)][3]
            bl.goal(f"{display}: 1 GB set no slower per byte than the 25 MB set "
                    f"({per_byte:.2f} vs {small:.2f} ns/byte)", per_byte <= small)


if __name__ == "__main__":
    main()
