"""Benchmark of "Extract as WAVEs" and "Repack from WAVEs" as a user meets them: the "PC sound
file" tab selected, so its entry list is on screen while the rows come in, offscreen and on an X
server (Xvfb). Each operation is timed right after a bare start-up with the same tab selected;
the export is set against `cp -r` of the folder it wrote, the repack against `cat` of its WAVE
files into one file, both with the peak memory of the runs.

Usage: bench/bench_waves.sh [--large] [--runs N] [--displays offscreen,xvfb] [BUILD_DIR]
  the game-sized set: the 25 MB, 323-entry PC sound file and its 323 WAVE files;
  --large adds the 1 GB PC set of 401 entries and its WAVE files, and a folder of 1400 WAVE files
  of about 1 GB (split from a 1400-entry PC set here, since a PC sound file that the export
  reads holds at most 401 entries).
Files go to a temporary folder under $TMPDIR (or /tmp), which needs about 9 GB with --large.
"""

import filecmp
import glob
import os
import struct

import benchlib as bl

PC_TAB = 2  # "PC sound file": both buttons and the list they fill


def split_into_waves(pc_file, folder):
    """Writes the WAVE file of every entry of a PC sound file as the export would, for entry
    counts the export does not read; the largest entry in bytes."""
    os.makedirs(folder)
    largest = 0
    with open(pc_file, "rb") as source:
        count = struct.unpack("<i", source.read(16)[:4])[0]
        records = [source.read(28) for _ in range(count)]
        for i, record in enumerate(records):
            length = struct.unpack("<i", record[:4])[0]
            largest = max(largest, length)
            header = (b"RIFF" + struct.pack("<I", 36 + length) + b"WAVEfmt " +
                      struct.pack("<I", 16) + record[8:24] + b"data" + struct.pack("<i", length))
            # In pieces: the harness's own memory shows in the peaks of the programs it starts.
            with open(os.path.join(folder, f"Wave{i:03d}.wav"), "wb") as out:
                out.write(header)
                left = length
                while left > 0:
                    piece = source.read(min(left, 1 << 20))
                    if not piece:
                        break
                    out.write(piece)
                    left -= len(piece)
    return largest


def main():
    args = bl.arguments(
        __doc__.split("\n\n")[0],
        lambda p: p.add_argument("--large", action="store_true", help="add the 1 GB sets"))
    with bl.Bench(args) as bench:
        # name, PC sound file (None: only a folder of WAVE files), its WAVE folder, largest entry
        sets = []
        small = bench.corpus("pc", 323, 25, "small.cc2")
        sets.append(("25 MB, 323", small, bench.path("small-waves"), bench.largest[small]))
        if args.large:
            large = bench.corpus("pc", 401, 1024, "large.cc2")
            sets.append(("1 GB, 401", large, bench.path("large-waves"), bench.largest[large]))
            most = bench.corpus("pc", 1400, 1024, "most.cc2")
            folder = bench.path("most-waves")
            split_into_waves(most, folder)
            os.remove(most)
            sets.append(("1 GB, 1400 files", None, folder, bench.largest[most]))

        out, copy = bench.path("out"), bench.path("copy")
        report = bl.Report(bench.displays)
        memory = bl.Report(bench.displays, unit="MiB")
        results = {}
        for display in bench.displays:
            program = bench.program(display)
            bare = bl.bare_baseline(program, PC_TAB, args.runs, report, display)
            for name, pc_file, waves, largest in sets:
                count = args.runs if pc_file == small else max(3, args.runs // 3)
                limit = bare.peak + 2 * largest
                if pc_file:
                    extract = program.paired(PC_TAB, [f"open {pc_file}", f"folder {waves}",
                                                      "click PushButtonExtractAsWave"], count,
                                             before=lambda: bl.fresh_folder(waves))
                # The WAVE files: those the export has just written, where there is one.
                files = sorted(glob.glob(os.path.join(waves, "*.wav")))
                size = sum(os.path.getsize(f) for f in files)
                if pc_file:
                    cp_r = bl.repeat(count, lambda: bl.timed(bl.cp_r(waves, copy)),
                                     before=lambda: bl.fresh(copy))
                    bl.fresh(copy)
                    report.add(f"{name}: extract, less start-up", display, extract.work,
                               cp_r.median, "cp -r")
                    memory.add(f"{name}: extract, peak", display, extract.peak, limit, "limit")
                    results[(name, "extract", display)] = (
                        extract.work / cp_r.median, 2.0, extract.peak, limit,
                        extract.work / size * 1e9)

                repack = program.paired(PC_TAB, [f"folder {waves}", f"save {out}",
                                                 "click PushButtonRepackFromWave"], count,
                                        before=lambda: bl.fresh(out))
                if pc_file and not (os.path.exists(out) and
                                    filecmp.cmp(pc_file, out, shallow=False)):
                    raise bl.Failed(f"the repack of {waves} is not {pc_file}")
                bl.fresh(out)
                cat = bl.repeat(count, lambda: bl.timed(
                    ["/bin/sh", "-c", 'exec cat "$@" > "$0"', copy] + files),
                    before=lambda: bl.fresh(copy))
                bl.fresh(copy)
                report.add(f"{name}: repack, less start-up", display, repack.work, cat.median,
                           "cat")
                memory.add(f"{name}: repack, peak", display, repack.peak, limit, "limit")
                results[(name, "repack", display)] = (repack.work / cat.median, 1.5, repack.peak,
                                                      limit, repack.work / size * 1e9)
        report.print()
        print("limit of the peak memory: bare start-up + 2 x the largest entry")
        memory.print()
    for (name, what, display), (ratio, most, peak, limit, per_byte) in results.items():
        which = f"{name} {what}, {display}"
        bl.goal(f"{which}: less bare start-up within {most} x its baseline ({ratio:.2f} x)",
                ratio <= most)
        bl.goal(f"{which}: peak memory within bare + 2 x largest entry "
                f"({peak / 2**20:.1f} of {limit / 2**20:.1f} MiB)", peak <= limit)
        if not name.startswith("25 MB"):
            small_per_byte = results[("25 MB, 323", what, display)][4]
            bl.goal(f"{which}: no slower per byte than the 25 MB set "
                    f"({per_byte:.2f} vs {small_per_byte:.2f} ns/byte)",
                    per_byte <= small_per_byte)


if __name__ == "__main__":
    main()
