#!/usr/bin/python3
"""Times whole replays side by side for bench/replay_bench.sh, which builds the programs and
makes the missions first; see there for the options. Every table is measured in shuffled
rounds: in each round every command of the table runs once, in a fresh random order, so
that a change of the machine's load falls on all of them alike. Prints markdown tables of
the medians and their ratios, and checks that every run logged what it should.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

THREAD_COUNTS = ("1", "2", "4", "8", "0")

# A replay from the Python package, as a notebook makes it, its log written where tavorin's is;
# the seconds from loading the mission to the log written go to call_seconds beside it.
PYTHON_REPLAY = """import sys, time, tavorin
start = time.perf_counter()
run = tavorin.replay(tavorin.Mission.load(sys.argv[1]), threads=1)
with open(sys.argv[2] + "/info.txt", "wb") as f:
    f.write(run.log)
with open(sys.argv[2] + "/call_seconds", "w") as f:
    f.write(repr(time.perf_counter() - start))
"""


def parse():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--tavorin", required=True)
    p.add_argument("--core", required=True)
    p.add_argument("--peer", default="")
    p.add_argument("--peer-name", default="the peer")
    p.add_argument("--work", required=True)
    p.add_argument("--runs", type=int, default=10)
    p.add_argument("--missions", default="")
    p.add_argument("--threads-on", default="")
    p.add_argument("--count", default="")
    p.add_argument("--cores", default="")
    p.add_argument("--python", default="")
    return p.parse_args()


class command:
    """One program on one mission: its own copy of the mission folder, its output folder,
    and the log it must match (a key shared by the runs that log alike)."""

    def __init__(self, work, mission, key, argv, log_key, uses_folder_copy=False, env=None):
        self.mission, self.key, self.log_key, self.env = mission, key, log_key, env
        self.folder = os.path.join(work, "runs", mission, key)
        source = os.path.join(work, "missions", mission)
        shutil.rmtree(self.folder, ignore_errors=True)
        if uses_folder_copy:
            shutil.copytree(source, self.folder)
        else:
            os.makedirs(self.folder)
        self.argv = [a.replace("{mission}", source).replace("{out}", self.folder) for a in argv]
        self.log = os.path.join(self.folder, "info.txt")

    def run(self, prefix=()):
        """Wall and CPU seconds of one run, and the seconds of the replay's call when the
        program reports them."""
        start = time.perf_counter()
        process = subprocess.Popen(list(prefix) + self.argv, stdout=subprocess.DEVNULL,
                                   env=self.env)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"replay_bench: {' '.join(self.argv)} failed")
        call = None
        if os.path.exists(os.path.join(self.folder, "call_seconds")):
            with open(os.path.join(self.folder, "call_seconds")) as f:
                call = float(f.read())
        return wall, usage.ru_utime + usage.ru_stime, call


def tavorin_commands(args, mission):
    """The single-thread commands of one mission, and the modes."""
    t = [args.tavorin, "-q", "-o", "{out}", "{mission}"]
    one = ["--threads", "1"]
    commands = []
    if args.peer:
        commands.append(command(args.work, mission, "peer", [args.peer, "{out}"], "peer", True))
    commands += [
        command(args.work, mission, "nodraw", t + one + ["--no-draw"], "default"),
        command(args.work, mission, "draw", t + one, "default"),
        command(args.work, mission, "png", t + one + ["--png"], "default"),
        command(args.work, mission, "core", [args.core, "{mission}", "{out}", "1"], "default"),
        command(args.work, mission, "sound", t + one + ["--no-draw", "--sound-window"], "sound"),
        command(args.work, mission, "guaranteed", t + one + ["--no-draw", "--guaranteed"],
                "guaranteed"),
        command(args.work, mission, "smooth",
                t + one + ["--no-draw", "--smooth", "{out}/smoothed.csv"], "default"),
        command(args.work, mission, "csv", t + one + ["--no-draw", "--csv", "{out}/estimates.csv"],
                "default"),
    ]
    if args.python:
        env = dict(os.environ, PYTHONPATH=args.python)
        commands.append(command(args.work, mission, "python",
                                ["/usr/bin/python3", "-c", PYTHON_REPLAY, "{mission}", "{out}"],
                                "default", env=env))
    return commands


def thread_commands(args, mission, busy):
    tag = "busy" if busy else "idle"
    return [command(args.work, mission, f"{tag}-{n}",
                    [args.tavorin, "-q", "--no-draw", "--threads", n, "-o", "{out}", "{mission}"],
                    "default") for n in THREAD_COUNTS]


def rounds(commands, runs, prefix=(), between=None):
    """Each command's wall and CPU times over the rounds; between(round) is called before
    each round and may return a function to call after it."""
    times = {c.key: [] for c in commands}
    for r in range(runs):
        after = between(r) if between else None
        try:
            order = commands[:]
            random.shuffle(order)
            for c in order:
                times[c.key].append(c.run(prefix))
        finally:
            if after:
                after()
    return times


def check_logs(commands, failures):
    """Runs of one key log alike; the peer logs as many lines as the others."""
    reference = {}
    for c in commands:
        with open(c.log, "rb") as f:
            text = f.read()
        if c.log_key == "peer":
            continue
        if c.log_key in reference and reference[c.log_key][1] != text:
            failures.append(f"{c.mission}: {c.key} logged other estimates than {reference[c.log_key][0]}")
        reference.setdefault(c.log_key, (c.key, text))
    for c in commands:
        if c.log_key == "peer" and "default" in reference:
            with open(c.log, "rb") as f:
                lines = f.read().count(b"\n")
            if lines != reference["default"][1].count(b"\n"):
                failures.append(f"{c.mission}: the peer logged another number of lines")


def median(values, i=0):
    return statistics.median(v[i] for v in values)


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(r) + " |" for r in rows]
    return "\n".join(lines)


def mode_keys(args):
    return ["sound", "guaranteed", "smooth", "csv"]


def mode_headers(args):
    return ["`--sound-window`", "`--guaranteed`", "`--smooth`", "`--csv`"]


def single_thread_tables(args, failures):
    rows, modes, pythons = [], [], []
    for mission in args.missions.split():
        commands = tavorin_commands(args, mission)
        t = rounds(commands, args.runs)
        check_logs(commands, failures)
        m = {k: median(v) for k, v in t.items()}
        cells = [f"`{mission}`"] + ([f"{m['peer']:.3f}"] if args.peer else [])
        cells += [f"{m[k]:.3f}" for k in ("nodraw", "draw", "png", "core")]
        cells += ([f"{m['peer'] / m['nodraw']:.2f}"] if args.peer else [])
        cells += [f"{m['draw'] / m['nodraw']:.2f}", f"{m['png'] / m['draw']:.2f}"]
        rows.append(cells)
        modes.append([f"`{mission}`", f"{m['nodraw']:.3f}"] +
                     [f"{m[k]:.3f} ({m[k] / m['nodraw']:.2f})" for k in mode_keys(args)])
        if args.python:
            call = median(t["python"], 2)
            pythons.append([f"`{mission}`", f"{m['csv']:.3f}",
                            f"{m['python']:.3f} ({m['python'] / m['csv']:.2f})",
                            f"{call:.3f} ({call / m['csv']:.2f})"])
    peer = ["peer"] if args.peer else []
    header = (["mission"] + peer + ["no-draw", "draw", "`--png`", "`tavorin_replay_core`"] +
              (["peer / no-draw"] if args.peer else []) + ["draw / no-draw", "png / draw"])
    print("### One thread\n")
    print(table(header, rows))
    print(f"\nMedian wall seconds over {args.runs} shuffled rounds: `tavorin -q --threads 1`"
          " with `--no-draw`, as it is, with `--png`, and `tavorin_replay_core`"
          + (f"; the peer is {args.peer_name}." if args.peer else "; no peer."))
    print("\n### Modes\n")
    print(table(["mission", "default"] + mode_headers(args), modes))
    print(f"\nMedian wall seconds of `tavorin -q --no-draw --threads 1`, each mode's ratio to the"
          f" default in brackets, over {args.runs} shuffled rounds.")
    if not args.python:
        return
    print("\n### Python\n")
    print(table(["mission", "`tavorin --csv`", "Python, the process", "Python, the call"],
                pythons))
    print("\nMedian wall seconds from the same rounds: `tavorin -q --no-draw --threads 1 --csv`"
          " (a Run holds the table as well as the log), and"
          " `tavorin.replay(tavorin.Mission.load(folder), threads=1)` with its log written, as a"
          " process of Debian's `python3` of its own (the interpreter started and the package"
          " imported) and as the call alone, timed inside it; ratios to the command line in"
          " brackets.")


def busy_loop(core):
    """A loop of our own that keeps one core busy until it is ended by its pid."""
    loop = subprocess.Popen(["taskset", "-c", core, "bash", "-c", "while :; do :; done"])
    return lambda: (loop.kill(), loop.wait())


def core_list(cores):
    """The cores of a taskset list such as 0,2,4-7."""
    listed = []
    for part in cores.split(","):
        first, _, last = part.partition("-")
        listed += [str(c) for c in range(int(first), int(last or first) + 1)]
    return listed


def ceilings(args, mission):
    """What the cores give together: for n of 2, 4 and 8, n one-thread runs at once, each
    pinned to a core of its own, against one run alone; the speed that n threads would reach
    if the paving shared out perfectly, and nothing a replay's code can beat."""
    cores = core_list(args.cores)
    counts = [n for n in (1, 2, 4, 8) if n <= len(cores)]
    batches = {n: [command(args.work, mission, f"batch{n}-{i}",
                           ["taskset", "-c", cores[i], args.tavorin, "-q", "--no-draw",
                            "--threads", "1", "-o", "{out}", "{mission}"], "default")
                   for i in range(n)] for n in counts}
    times = {n: [] for n in counts}
    for _ in range(args.runs):
        order = counts[:]
        random.shuffle(order)
        for n in order:
            start = time.perf_counter()
            processes = [subprocess.Popen(c.argv, stdout=subprocess.DEVNULL) for c in batches[n]]
            if any(p.wait() != 0 for p in processes):
                sys.exit(f"replay_bench: a one-thread run of {mission} failed")
            times[n].append(time.perf_counter() - start)
    one = statistics.median(times[1])
    return {n: n * one / statistics.median(times[n]) for n in counts}


def thread_tables(args, failures):
    cores = args.cores
    busy_core = cores.split(",")[0].split("-")[0]
    prefix = ["taskset", "-c", cores]
    rows = []
    for mission in args.threads_on.split():
        idle = thread_commands(args, mission, False)
        busy = thread_commands(args, mission, True)
        t = rounds(idle, args.runs, prefix)
        t.update(rounds(busy, args.runs, prefix, between=lambda r: busy_loop(busy_core)))
        check_logs(idle + busy, failures)
        for tag in ("idle", "busy"):
            one = median(t[f"{tag}-1"])
            cells = [f"`{mission}`", "idle cores" if tag == "idle" else f"core {busy_core} busy"]
            for n in THREAD_COUNTS:
                w, cpu = median(t[f"{tag}-{n}"]), median(t[f"{tag}-{n}"], 1)
                cells.append(f"{w:.3f} ({one / w:.2f} x, {cpu:.2f} s CPU)")
            rows.append(cells)
        ceiling = ceilings(args, mission)
        rows.append([f"`{mission}`", "n one-thread runs at once"] +
                    [f"{ceiling[int(n)]:.2f} x" if int(n) in ceiling else "" for n in
                     THREAD_COUNTS])
    print("\n### Threads\n")
    print(table(["mission", "cores"] + [f"`--threads {n}`" for n in THREAD_COUNTS], rows))
    print(f"\nMedian wall seconds of `tavorin -q --no-draw`, pinned to cores {cores} with `taskset`,"
          f" over {args.runs} shuffled rounds; in brackets the speed against one thread on the"
          " same cores and the CPU seconds of the run. With a core busy, a busy loop of the"
          f" benchmark's own runs on core {busy_core} throughout the round. `--threads 0` is the"
          " default count. The row of one-thread runs at once is what the cores give together:"
          " n runs of `--threads 1` started at once, each pinned to one of the first n cores,"
          " against one run alone (n times its time over the batch's), the speed that n threads"
          " would reach if nothing were shared.")


def instructions(argv, collect=None, env=None):
    extra = [f"--toggle-collect={collect}"] if collect else []
    result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] +
                            extra + argv, capture_output=True, text=True, env=env)
    for line in result.stderr.splitlines():
        if "Collected :" in line:
            return int(line.split(":")[-1].replace(",", ""))
    sys.exit(f"replay_bench: callgrind counted nothing for {' '.join(argv)}")


def count_table(args):
    rows = []
    for mission in args.count.split():
        commands = {c.key: c for c in tavorin_commands(args, mission)}
        n = {k: instructions(c.argv, env=c.env) for k, c in commands.items() if k != "core"}
        n["passes"] = instructions(commands["smooth"].argv, "*smoothing_pass*")
        g = lambda v: f"{v / 1e6:,.1f} M".replace(",", " ")
        cells = [f"`{mission}`", g(n["nodraw"])]
        if args.peer:
            cells += [g(n["peer"]), f"{n['peer'] / n['nodraw']:.2f}"]
        cells += [f"{g(n[k])} ({n[k] / n['nodraw']:.2f})" for k in mode_keys(args)]
        if args.python:
            cells.append(f"{g(n['python'])} ({n['python'] / n['csv']:.2f})")
        cells += [f"{100 * n['passes'] / n['nodraw']:.2f} %", f"{n['png'] / n['draw']:.2f}"]
        rows.append(cells)
    peer = ["peer", "peer / ours"] if args.peer else []
    print("\n### Instructions\n")
    print(table(["mission", "no-draw, one thread"] + peer +
                mode_headers(args) + (["Python `replay` / `--csv`"] if args.python else []) +
                ["smoothing's passes", "png / draw"], rows))
    print("\nInstructions of one run each as callgrind counts them (`valgrind --tool=callgrind`),"
          " which the machine's load does not change; modes in brackets against the default. The"
          " smoothing's passes (backwards, forwards, backwards again) are counted alone with"
          " `--toggle-collect`, against the whole replay without smoothing.")


def main():
    args = parse()
    failures = []
    with open("/proc/loadavg") as f:
        load_before = " ".join(f.read().split()[:3])
    if args.missions:
        single_thread_tables(args, failures)
    if args.threads_on:
        thread_tables(args, failures)
    if args.count:
        count_table(args)
    with open("/proc/loadavg") as f:
        load_after = " ".join(f.read().split()[:3])
    print(f"\nLoad average {load_before} before, {load_after} after; {os.cpu_count()} cores.")
    for failure in failures:
        print(f"replay_bench: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
