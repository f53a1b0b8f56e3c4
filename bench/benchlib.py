"""Shared harness of the benchmarks: runs the program as a user meets it, times it against
baselines measured in the same run, and reports offscreen and X server figures side by side.

A benchmark is a Python script beside this file (bench/bench_NAME.py, `import benchlib`). The
usual shape:

    import benchlib as bl

    args = bl.arguments("what this benchmark measures")   # --runs N, --displays, BUILD_DIR
    with bl.Bench(args) as bench:            # work folder; Xvfb started, and stopped at the end
        source = bench.corpus("mac", entries=323, megabytes=25)   # zerl_make_corpus [--pc]
        output = bench.path("out")           # a path in the work folder
        report = bl.Report(bench.displays)
        for display in bench.displays:       # "offscreen", then "xvfb"
            program = bench.program(display)
            conv = program.paired(
                tab=2,                       # the tab that holds the button, as a user has it
                commands=[f"open {source}", f"save {output}", "click PushButtonMacToPC"],
                count=args.runs, before=lambda: bl.fresh(output))
            copy = bench.path("copy")
            cp = bl.repeat(args.runs, lambda: bl.timed(bl.cp(source, copy)),
                           before=lambda: bl.fresh(copy))
            report.add("Mac to PC less start-up", display, conv.work, cp.median, "cp")
            report.add("bare start-up, tab 2", display, conv.bare)
        report.print()
        for display in bench.displays:
            ratio = report.ratio("Mac to PC less start-up", display)
            bl.goal(f"Mac to PC within 1.5 x cp, {display} ({ratio:.2f} x)", ratio <= 1.5)

Building blocks (times are in seconds, memory in bytes, everywhere):

timed(argv, env=None) -> Sample(seconds, peak)
    Spawns argv[0] with argv (no shell), output to /dev/null, waits for it with os.wait4: wall
    time and peak resident memory of the child. Raises Failed on a non-zero exit status.
    Caveat: Linux carries a process's peak into the program it execs, so this peak is at least
    this Python's own (some tens of MiB): right for small baselines like cp only as an upper
    bound. Program.run reports the program's own peak instead (see there).
repeat(count, run, before=None) -> Stats(median, peak, samples)
    Calls before() (not timed) and then run() count times; median time, largest peak.
bare_baseline(program, tab, runs, report, display) -> Stats
    The bare start-up with `tab N`, at least 15 times, added to report as "bare start-up,
    tab N": the baseline set beside an operation's figures (its peak that of the memory limit).
rounds(count, measures) -> {name: Stats}
    count rounds, each running every measure once in the given order; measures maps a name
    to run or to (run, before). Interleaved, a figure and its baselines meet the same load of
    the machine: prefer it to separate repeat() calls when figures are compared.
difference(a, b) -> Stats
    The median of the differences a - b of samples taken side by side (by rounds()); peak is
    a's. bench_conversions.py shows rounds() and difference() at work.
cp(src, dst), cp_r(src, dst), cp_a(src, dst), cat(*paths)
    argv lists of the copy and read baselines (cat writes to /dev/null) for timed().
fresh(*paths)
    Removes each file or folder that exists, then syncs, so that no earlier run's output is
    in the way and no dirty pages are written back while the next run is measured. Use it as
    `before` of every measured run that writes.
fresh_folder(path)
    fresh(path), then an empty folder in its place: the `before` of a run that writes into a
    folder it is given.
goal(text, met)
    Prints "met    TEXT" or "MISSED  TEXT".
arguments(description, extra=None, runs=9) -> argparse.Namespace
    Parses --runs N (default runs), --displays offscreen,xvfb (default both), BUILD_DIR (default
    build; the program itself may be named instead); extra(parser) may add the benchmark's own
    options before parsing.

Bench(args) (a context manager): work folder (removed at the end), the displays started.
    .displays                the display names in order; .work the work folder
    .path(name)              a path inside the work folder
    .corpus(kind, entries=323, megabytes=25, name=None, music=None) -> path
                             a generated Mac ("mac") or PC ("pc") sound set; .largest[path]
                             is its largest entry in bytes; music: how many entries are music
                             (the generator's --music; more make each one smaller)
    .program(display) -> Program   the program under that display; Program has:
        .env                       the environment of its runs (display, SDL_AUDIODRIVER=dummy)
        .run(commands) -> Sample   a scripted run of the commands followed by `quit`; fails
                                   (Failed) on a non-zero exit; .transcript() reads its transcript.
                                   Its peak is the program's own, from the `memory peak N kB`
                                   line that `quit` writes into the transcript
        .bare(tab=None) -> Sample  start-up and quit, with `tab N` selected first when given
        .paired(tab, commands, count, before=None) -> Paired
            count times: a bare start-up with the tab, then before(), then the run of
            `tab N` + commands; Paired(work, whole, bare, peak): work is the median of the
            differences run less bare (the run's own cost, start-up taken out in the same
            moment of the machine), whole and bare the medians, peak the largest of the runs.
Display modes: "offscreen" (QT_QPA_PLATFORM=offscreen) and "xvfb" (an Xvfb server on a free
    display number, QT_QPA_PLATFORM=xcb; the Debian package xvfb is installed when missing).
Report(displays, unit="ms"): .add(label, display, value, baseline=None, baseline_name="")
    values in seconds for "ms" and "s", in bytes for "MiB"; .print() one line per label, one
    column group per display: the figure, its baseline and the ratio; .ratio(label, display)
    the figure over its baseline.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

DISPLAYS = ("offscreen", "xvfb")
_HERE = os.path.dirname(os.path.abspath(__file__))


class Failed(Exception):
    """A measured command exited with an error."""


@dataclass
class Sample:
    seconds: float
    peak: int  # bytes


@dataclass
class Stats:
    median: float
    peak: int
    samples: list = field(default_factory=list)


@dataclass
class Paired:
    work: float   # median of (run - bare start-up right before it)
    whole: float  # median of the runs
    bare: float   # median of the bare start-ups
    peak: int     # largest peak memory of the runs


_DEVNULL_OUT = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]


def timed(argv, env=None):
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ if env is None else env,
                         file_actions=_DEVNULL_OUT)
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise Failed(f"{' '.join(argv)}: exit status {os.waitstatus_to_exitcode(status)}")
    return Sample(elapsed, usage.ru_maxrss * 1024)


def repeat(count, run, before=None):
    samples = []
    for _ in range(count):
        if before:
            before()
        samples.append(run())
    return Stats(statistics.median(s.seconds for s in samples), max(s.peak for s in samples),
                 samples)


def bare_baseline(program, tab, runs, report, display):
    # Start-up varies more than most runs: more samples keep its median steady.
    bare = repeat(max(runs, 15), lambda: program.bare(tab))
    report.add(f"bare start-up, tab {tab}", display, bare.median)
    return bare


def rounds(count, measures):
    samples = {name: [] for name in measures}
    for _ in range(count):
        for name, measure in measures.items():
            run, before = measure if isinstance(measure, tuple) else (measure, None)
            if before:
                before()
            samples[name].append(run())
    return {name: Stats(statistics.median(s.seconds for s in taken),
                        max(s.peak for s in taken), taken)
            for name, taken in samples.items()}


def difference(a, b):
    taken = [Sample(x.seconds - y.seconds, x.peak) for x, y in zip(a.samples, b.samples)]
    return Stats(statistics.median(s.seconds for s in taken), a.peak, taken)


def cp(src, dst):
    return ["/bin/cp", src, dst]


def cp_r(src, dst):
    return ["/bin/cp", "-r", src, dst]


def cp_a(src, dst):
    return ["/bin/cp", "-a", src, dst]


def cat(*paths):
    return ["/bin/cat", *paths]  # timed() sends its output to /dev/null


def fresh(*paths):
    for path in paths:
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        elif os.path.lexists(path):
            os.remove(path)
    os.sync()


def fresh_folder(path):
    fresh(path)
    os.makedirs(path)


def goal(text, met):
    print(f"{'met   ' if met else 'MISSED'}  {text}", flush=True)


def arguments(description, extra=None, runs=9):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--runs", type=int, default=runs,
                        help=f"repeats of each measure (median; default {runs})")
    parser.add_argument("--displays", default=",".join(DISPLAYS),
                        help="display modes, comma separated: offscreen, xvfb")
    parser.add_argument("build", nargs="?", default="build", help="build folder (default build)")
    if extra:
        extra(parser)
    args = parser.parse_args()
    args.displays = [d for d in args.displays.split(",") if d]
    for d in args.displays:
        if d not in DISPLAYS:
            parser.error(f"unknown display {d!r}: {', '.join(DISPLAYS)}")
    return args


class _Xvfb:
    """An Xvfb server on a display number it picks itself (-displayfd), stopped by stop()."""

    def __init__(self):
        if not shutil.which("Xvfb"):
            _install_xvfb()
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.process.wait()
            raise Failed("Xvfb did not start")
        self.display = f":{number}"

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def _install_xvfb():
    print("installing the Debian package xvfb", file=sys.stderr, flush=True)
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    quiet = dict(stdout=subprocess.DEVNULL)
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    if subprocess.run(sudo + ["apt-get", "install", "-y", "xvfb"], env=env, **quiet).returncode:
        subprocess.run(sudo + ["apt-get", "update"], env=env, check=True, **quiet)
        subprocess.run(sudo + ["apt-get", "install", "-y", "xvfb"], env=env, check=True, **quiet)


class Program:
    def __init__(self, path, display_env, work, name):
        self.path = path
        self.env = dict(os.environ, SDL_AUDIODRIVER="dummy", **display_env)
        self._script = os.path.join(work, f"script-{name}.txt")
        self._transcript = os.path.join(work, f"transcript-{name}.txt")

    def run(self, commands):
        with open(self._script, "w") as f:
            f.write("\n".join(list(commands) + ["quit"]) + "\n")
        env = dict(self.env, ZERL_SCRIPT=self._script, ZERL_TRANSCRIPT=self._transcript)
        try:
            sample = timed([self.path], env)
        except Failed as failure:
            raise Failed(f"{failure}; transcript: {self.transcript()!r}") from None
        # ru_maxrss may be Python's peak carried across exec: take the program's own.
        peaks = [line.split()[2] for line in self.transcript().splitlines()
                 if line.startswith("memory peak ")]
        if not peaks:
            raise Failed(f"no memory peak in the transcript: {self.transcript()!r}")
        return Sample(sample.seconds, int(peaks[-1]) * 1024)

    def transcript(self):
        try:
            with open(self._transcript) as f:
                return f.read()
        except OSError:
            return ""

    def bare(self, tab=None):
        return self.run([] if tab is None else [f"tab {tab}"])

    def paired(self, tab, commands, count, before=None):
        bares, wholes, works, peak = [], [], [], 0
        for _ in range(count):
            bare = self.bare(tab)
            if before:
                before()
            whole = self.run([f"tab {tab}"] + list(commands))
            bares.append(bare.seconds)
            wholes.append(whole.seconds)
            works.append(whole.seconds - bare.seconds)
            peak = max(peak, whole.peak)
        return Paired(statistics.median(works), statistics.median(wholes),
                      statistics.median(bares), peak)


class Bench:
    def __init__(self, args):
        self.build = args.build
        self.displays = list(args.displays)
        self.largest = {}
        self._servers = {}
        self.work = None
        self.executable = os.path.join(self.build, "myzerl")
        if os.path.isfile(self.build):  # the program named instead of its build folder
            self.executable, self.build = self.build, os.path.dirname(self.build) or "."
        if not os.access(self.executable, os.X_OK):
            sys.exit(f"not built: {self.executable} (build first, or give the build folder)")

    def __enter__(self):
        self.work = tempfile.mkdtemp(prefix="zerl-bench-")
        try:
            for display in self.displays:
                if display == "xvfb":
                    self._servers[display] = _Xvfb()
            # Warm the file cache and check that every display works.
            for display in self.displays:
                self.program(display).bare()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for server in self._servers.values():
            server.stop()
        self._servers.clear()
        if self.work:
            shutil.rmtree(self.work, ignore_errors=True)
        return False

    def path(self, name):
        return os.path.join(self.work, name)

    def display_env(self, display):
        if display == "offscreen":
            return {"QT_QPA_PLATFORM": "offscreen"}
        return {"QT_QPA_PLATFORM": "xcb", "DISPLAY": self._servers[display].display}

    def program(self, display):
        return Program(self.executable, self.display_env(display), self.work, display)

    def corpus(self, kind, entries=323, megabytes=25, name=None, music=None):
        generator = os.path.join(self.build, "bench", "zerl_make_corpus")
        if not os.access(generator, os.X_OK):
            sys.exit(f"not built: {generator}")
        path = self.path(name or f"{kind}-{entries}-{megabytes}")
        argv = [generator] + (["--pc"] if kind == "pc" else []) + [
            "--entries", str(entries), "--total-mb", str(megabytes)] + (
            [] if music is None else ["--music", str(music)]) + [path]
        report = subprocess.run(argv, check=True, capture_output=True, text=True).stdout
        self.largest[path] = int(report.split("largest entry ")[1].split()[0])
        return path


class Report:
    _SCALES = {"ms": 1000, "s": 1, "MiB": 1 / 2**20}

    def __init__(self, displays, unit="ms"):
        self.displays = list(displays)
        self.unit = unit
        self.rows = {}  # label -> display -> (value, baseline, baseline name)

    def add(self, label, display, value, baseline=None, baseline_name=""):
        self.rows.setdefault(label, {})[display] = (value, baseline, baseline_name)

    def ratio(self, label, display):
        seconds, baseline, _ = self.rows[label][display]
        return seconds / baseline

    def print(self):
        width = max([len(label) for label in self.rows] + [10])
        baselines = any(f[1] is not None for row in self.rows.values() for f in row.values())
        head = f"{'':<{width}}"
        for display in self.displays:
            head += f" | {display + ' ' + self.unit:>13}"
            if baselines:
                head += f" {'baseline':>16} {'ratio':>6}"
        print(head)
        for label, figures in self.rows.items():
            line = f"{label:<{width}}"
            for display in self.displays:
                seconds, baseline, name = figures.get(display, (None, None, ""))
                scale = self._SCALES[self.unit]
                figure = "-" if seconds is None else f"{seconds * scale:.1f}"
                base = "" if baseline is None else f"{name} {baseline * scale:.1f}"
                ratio = "" if baseline is None or seconds is None else f"{seconds / baseline:.2f}"
                line += f" | {figure:>13}"
                if baselines:
                    line += f" {base:>16} {ratio:>6}"
            print(line)
        print(flush=True)
