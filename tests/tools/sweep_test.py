#!/usr/bin/python3
"""The sweep tool run on the built binaries: its results table, its runs, a sweep stopped
and started again, bad sweep files, and the same sweep as a Slurm job array.

    sweep_test.py [unittest arguments]     the local tests
    sweep_test.py --slurm                  the Slurm test; exit status 77 (skipped) when
                                           sbatch is missing, unless CI is true
"""

import csv
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

SWEEP = os.environ["TAVORIN_SWEEP"]
TAVORIN = os.environ["TAVORIN_CLI"]
SOURCE = Path(os.environ["TAVORIN_SOURCE_DIR"])
REFERENCE = SOURCE / "tests" / "data" / "reference"

# Two simulated seeds and a folder without a truth, two window sizes, and a case that
# breaks the limits of the smaller window: twelve runs, of which three fail.
SMALL_SWEEP = """
[[missions]]
scenario = "pool"
seeds = { first = 4, count = 2 }

[[missions]]
folder = "tiny"

[grid]
window_size = [3, 6]

[[cases]]
outlier_count = 0

[[cases]]
outlier_count = 4
"""


def sweep(*args, check=True):
    done = subprocess.run([SWEEP, *map(str, args)], capture_output=True, text=True)
    if check and done.returncode != 0:
        raise AssertionError(f"tavorin-sweep {args}: exit {done.returncode}\n{done.stderr}")
    return done


def read_table(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def without_wall_time(rows):
    return [{k: v for k, v in row.items() if k != "wall_time_s"} for row in rows]


class Folder(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="tavorin-sweep-test-"))
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def write_sweep(self, text, name="sweep.toml"):
        tiny = self.folder / "tiny"
        tiny.mkdir(exist_ok=True)
        for f in ("observer.txt", "data.txt"):
            shutil.copy(REFERENCE / "tiny-1" / f, tiny / f)
        (self.folder / name).write_text(text)
        return self.folder / name


class Table(Folder):
    def test_a_row_per_run_in_file_order_with_the_figures_of_each(self):
        path = self.write_sweep(SMALL_SWEEP)
        done = sweep(path, "--jobs", 3, check=False)
        # Three runs failed: exit status 1, with every row in the table.
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn("12 runs, 0 already done, 12 to do", done.stdout)
        rows = read_table(self.folder / "sweep.sweep" / "results.csv")
        self.assertEqual([r["run"] for r in rows], [
            f"{m}/window_size={w},outlier_count={o}"
            for m in ("pool-seed4", "pool-seed5", "tiny") for w in (3, 6) for o in (0, 4)])
        by_run = {r["run"]: r for r in rows}

        # Outliers beyond a window of 3 fail before anything is replayed, with the reason.
        broken = by_run["pool-seed4/window_size=3,outlier_count=4"]
        self.assertEqual((broken["status"], broken["exit_status"], broken["steps"]),
                         ("failed", "2", ""))
        self.assertIn("outlier_count must lie between 0 and window_size - 1 = 2",
                      broken["error"])

        # A simulated mission has a truth; a folder without one gets widths alone.
        seed = by_run["pool-seed4/window_size=6,outlier_count=0"]
        tiny = by_run["tiny/window_size=3,outlier_count=0"]
        self.assertEqual((seed["status"], seed["mission"], seed["seed"]), ("ok", "pool", "4"))
        self.assertEqual(seed["contained_steps"], seed["steps"])
        self.assertEqual(seed["containment"], "1.0")
        self.assertEqual((tiny["mission"], tiny["seed"], tiny["contained_steps"],
                          tiny["containment"]), ("tiny", "", "", ""))
        self.assertGreater(float(tiny["median_width_x"]), 0)
        self.assertLessEqual(float(tiny["median_width_x"]), float(tiny["max_width_x"]))

        # Each run is the replay tavorin gives with the same settings; the file it ran on
        # replays it too.
        run = self.folder / "sweep.sweep" / "runs" / "tiny" / "window_size=3,outlier_count=0"
        self.assertEqual((run / "info.txt").read_bytes(),
                         (REFERENCE / "tiny-1" / "info.txt").read_bytes())
        self.assertTrue((run / "estimates.csv").is_file())
        again = self.folder / "again"
        again.mkdir()
        shutil.copy(run / "observer.effective.txt", again / "observer.txt")
        shutil.copy(REFERENCE / "tiny-1" / "data.txt", again / "data.txt")
        subprocess.run([TAVORIN, "-q", "--no-draw", again], check=True)
        self.assertEqual((again / "info.txt").read_bytes(), (run / "info.txt").read_bytes())
        self.assertEqual(int(tiny["steps"]), sum(
            1 for line in (run / "info.txt").read_text(errors="replace").splitlines()
            if line.startswith(("xhat=", "i="))))
        self.assertFalse(any(run.glob("*.bmp")))

        # Collecting again gives the same table.
        before = (self.folder / "sweep.sweep" / "results.csv").read_text()
        self.assertEqual(sweep("collect", path, check=False).returncode, 1)
        self.assertEqual((self.folder / "sweep.sweep" / "results.csv").read_text(), before)

    def test_a_mission_on_a_map_and_path_of_ones_own(self):
        room, drawn = SOURCE / "examples" / "room", SOURCE / "examples" / "import"
        for source in (room / "observer.txt", room / "path.txt", drawn / "room.dxf"):
            shutil.copy(source, self.folder / source.name)
        path = self.write_sweep("[[missions]]\nmap = 'room.dxf'\nobserver = 'observer.txt'\n"
                                "path = 'path.txt'\nseeds = [4]\nsamples = 500\n"
                                "still = 15\nperiod = 0.2\noutliers = 0.05\n")
        sweep(path)
        [row] = read_table(self.folder / "sweep.sweep" / "results.csv")
        self.assertEqual((row["run"], row["mission"], row["seed"], row["status"]),
                         ("room-seed4/as-in-observer.txt", "room", "4", "ok"))
        version = subprocess.run([SWEEP, "--version"], capture_output=True, text=True).stdout
        self.assertEqual(version.split()[1] + "+" + version.split()[3].rstrip(")"),
                         row["tavorin_version"])
        self.assertEqual((row["lost"], row["contained_steps"], row["steps"]), ("no", "490", "490"))
        mission = self.folder / "sweep.sweep" / "runs" / "room-seed4" / "as-in-observer.txt"
        mission = mission / "mission"
        observer = (mission / "observer.txt").read_text()
        self.assertIn("7.3 3.2 0.35\n", observer)
        self.assertIn("map room.dxf", observer)

    def test_bitmaps_only_when_asked(self):
        path = self.write_sweep("[[missions]]\nfolder = 'tiny'\n")
        sweep(path, "--draw")
        run = self.folder / "sweep.sweep" / "runs" / "tiny" / "as-in-observer.txt"
        self.assertEqual(len(list(run.glob("*.bmp"))), 9)
        self.assertEqual((run / "observer.effective.txt").read_bytes(),
                         (self.folder / "tiny" / "observer.txt").read_bytes())

    def test_bad_sweep_files_name_the_file_and_what_is_wrong(self):
        cases = [
            ("[[missions]]\nfolder = 'tiny'\n[grid]\nwindow_sise = [3]\n",
             "unknown setting 'window_sise'; the settings are window_size, outlier_count"),
            ("[[missions]]\nscenario = 'pool'\nseeds = [-1]\n", "seeds is a list of whole"),
            ("[[missions]]\nfolder = 'tiny'\nscenario = 'pool'\n", "give either folder or"),
            ("[[missions]]\npath = 'path.txt'\n", "a path of one's own needs a map"),
            ("[[missions]]\nfolder = 'tiny'\n[grid]\nwindow_size = 3\n",
             "grid.window_size is a list"),
            ("outptu = 'x'\n[[missions]]\nfolder = 'tiny'\n", "unknown key 'outptu'"),
            ("[[missions]]\nfolder = 'tiny'\n[grid\n", "line 3"),
            ("threads = 1\n", "needs at least one [[missions]]"),
            ("[[missions]]\nfolder = 'tiny'\n[grid]\nwindow_size = [3, 4]\n"
             "[[cases]]\nwindow_size = 3\n", "the run tiny/window_size=3 comes twice"),
        ]
        for text, message in cases:
            with self.subTest(message):
                path = self.write_sweep(text)
                done = sweep(path, check=False)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(f"tavorin-sweep: {path}:", done.stderr)
                self.assertIn(message, done.stderr)
                self.assertFalse((self.folder / "sweep.sweep").exists())


class Resume(Folder):
    def test_a_sweep_stopped_part_way_goes_on_without_redoing_finished_runs(self):
        # Larger budgets make each run take a tenth of a second or more.
        path = self.write_sweep("""
[[missions]]
scenario = "pool"
seeds = [1]
[grid]
static_bisections = [100]
dynamic_bisections = [20, 21, 22, 23, 24, 25]
""")
        runs = self.folder / "sweep.sweep" / "runs" / "pool-seed1"
        started = subprocess.Popen([SWEEP, path, "--jobs", "1"], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
        deadline = time.monotonic() + 120
        while not any(runs.glob("*/result.json")) and time.monotonic() < deadline:
            time.sleep(0.01)
        started.send_signal(signal.SIGINT)
        _, err = started.communicate(timeout=120)
        self.assertEqual(started.returncode, 130, err)
        finished = {p: p.stat().st_mtime_ns for p in runs.glob("*/result.json")}
        self.assertGreaterEqual(len(finished), 1)
        self.assertLess(len(finished), 6, "the sweep ended before it was stopped")
        self.assertIn(f"stopped by SIGINT; {6 - len(finished)} runs left to do", err)
        self.assertFalse((self.folder / "sweep.sweep" / "results.csv").exists())

        done = sweep(path, "--jobs", "3")
        self.assertIn(f"6 runs, {len(finished)} already done, {6 - len(finished)} to do",
                      done.stdout)
        for p, mtime in finished.items():
            self.assertEqual(p.stat().st_mtime_ns, mtime, p)
        rows = read_table(self.folder / "sweep.sweep" / "results.csv")
        self.assertEqual([r["status"] for r in rows], ["ok"] * 6)

        # A run whose result is gone is the only one done again.
        victim = sorted(finished)[0]
        victim.unlink()
        self.assertIn("6 runs, 5 already done, 1 to do", sweep(path).stdout)
        self.assertEqual(without_wall_time(read_table(
            self.folder / "sweep.sweep" / "results.csv")), without_wall_time(rows))


class Slurm(Folder):
    def test_a_job_array_gives_the_table_of_the_local_pool(self):
        path = self.write_sweep(SMALL_SWEEP)
        sweep(path, "-o", self.folder / "local", "--jobs", 2, check=False)
        done = sweep(path, "-o", self.folder / "slurm", "--slurm", "--wait", "--time", "10",
                     "--mem", "200M", "--chunk", "3", check=False)
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn("12 runs, 0 already done, 12 to submit", done.stdout)
        logs = list((self.folder / "slurm" / "slurm").glob("task-*.log"))
        self.assertEqual(len(logs), 4)
        local = read_table(self.folder / "local" / "results.csv")
        slurm = read_table(self.folder / "slurm" / "results.csv")
        self.assertEqual(without_wall_time(slurm), without_wall_time(local))
        self.assertEqual(sum(r["status"] == "failed" for r in slurm), 3)

        # Submitted without waiting, the array's table comes from collect once it is done.
        done = sweep(path, "-o", self.folder / "later", "--slurm")
        self.assertIn("submitted job array", done.stdout)
        job = done.stdout.split("submitted job array ")[1].split(":")[0]
        deadline = time.monotonic() + 120
        while subprocess.run(["squeue", "-h", "-j", job, "-o", "%i"], capture_output=True,
                             text=True).stdout.strip() and time.monotonic() < deadline:
            time.sleep(0.5)
        self.assertEqual(sweep("collect", path, "-o", self.folder / "later",
                               check=False).returncode, 1)
        self.assertEqual(without_wall_time(read_table(self.folder / "later" / "results.csv")),
                         without_wall_time(local))


# Budgets that make each run of the pool take a second or more, and ten seconds or more.
SLOWER_SWEEP = """
[[missions]]
scenario = "pool"
seeds = [1]
[grid]
static_bisections = [3000]
dynamic_bisections = [3000, 3001, 3002, 3003]
"""
SLOW_SWEEP = """
[[missions]]
scenario = "pool"
seeds = [1]
[grid]
static_bisections = [600]
dynamic_bisections = [300, 301, 302, 303]
"""


def descendants(pid):
    """The processes below pid, from /proc."""
    found, todo = [], [pid]
    while todo:
        parent = todo.pop()
        try:
            tasks = os.listdir(f"/proc/{parent}/task")
        except OSError:
            continue
        for task in tasks:
            try:
                with open(f"/proc/{parent}/task/{task}/children") as f:
                    children = [int(c) for c in f.read().split()]
            except OSError:
                continue
            found += children
            todo += children
    return found


def replays_of(pids):
    """Those of pids that are replays (tavorin) still running."""
    running = []
    for pid in pids:
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                argv0 = f.read().split(b"\0")[0]
            with open(f"/proc/{pid}/stat") as f:
                zombie = f.read().rsplit(")", 1)[1].split()[0] == "Z"
        except OSError:
            continue
        if argv0 == os.fsencode(TAVORIN) and not zombie:
            running.append(pid)
    return running


def wait_for(condition, limit=60):
    deadline = time.monotonic() + limit
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


class Guards(Folder):
    def test_a_plan_that_cannot_be_run_is_refused_before_the_first_run(self):
        cases = [
            ("[[missions]]\nfolder = 'tiny'\n[[missions]]\nfolder = 'tyni'\n",
             "missions entry 2: the mission folder"),
            ("[[missions]]\nscenario = 'pool'\nseeds = { first = 0, count = 100000000 }\n",
             "is more than the 1000000 runs a sweep may hold"),
            ("[[missions]]\nfolder = 'tiny'\n[grid]\nwindow_size = [" + ", ".join(
                str(3 + k % 5) for k in range(1001)) + "]\noutlier_count = ["
             + ", ".join("0" for _ in range(1001)) + "]\n", "more than the 1000000"),
        ]
        for text, message in cases:
            with self.subTest(message):
                path = self.write_sweep(text)
                done = sweep(path, check=False)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(message, done.stderr)
                self.assertFalse((self.folder / "sweep.sweep").exists())
        latin = self.folder / "latin.toml"
        latin.write_bytes(b"# caf\xe9\n[[missions]]\nfolder = 'tiny'\n")
        (self.folder / "a-folder.toml").mkdir()
        for path, message in ((latin, "is not UTF-8 text"),
                              (self.folder / "a-folder.toml", "cannot be read")):
            with self.subTest(message):
                done = sweep(path, check=False)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(message, done.stderr)
                self.assertNotIn("Traceback", done.stderr)

    def test_run_folders_stay_inside_the_output_folder(self):
        path = self.write_sweep("[[missions]]\nfolder = 'tiny'\nname = '../../escaped'\n"
                                "[grid]\nwindow_size = [3]\n")
        sweep(path)
        results = list((self.folder / "sweep.sweep" / "runs").glob("*/*/result.json"))
        self.assertEqual(len(results), 1)
        self.assertEqual(sorted(os.listdir(self.folder)), ["sweep.sweep", "sweep.toml", "tiny"])
        self.assertFalse((self.folder.parent / "escaped").exists())

    def test_odd_files_at_a_results_name_are_answered_with_a_message(self):
        path = self.write_sweep("[[missions]]\nfolder = 'tiny'\n")
        run = self.folder / "sweep.sweep" / "runs" / "tiny" / "as-in-observer.txt"
        run.mkdir(parents=True)
        for make, kind in ((lambda p: os.mkfifo(p), "not a plain file"),
                           (lambda p: p.mkdir(), "a folder")):
            with self.subTest(kind):
                result = run / "result.json"
                make(result)
                done = subprocess.run([SWEEP, path], capture_output=True, text=True, timeout=60)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(f"{result}: is {kind}" if kind == "a folder" else kind,
                              done.stderr)
                os.rmdir(result) if result.is_dir() else result.unlink()

    def test_a_replay_killed_from_outside_is_a_failed_row(self):
        path = self.write_sweep(SLOW_SWEEP)
        started = subprocess.Popen([SWEEP, path, "--jobs", "2"], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
        self.assertTrue(wait_for(lambda: replays_of(descendants(started.pid))))
        victim = replays_of(descendants(started.pid))[0]
        os.kill(victim, signal.SIGKILL)
        _, err = started.communicate(timeout=300)
        self.assertEqual(started.returncode, 1, err)
        rows = read_table(self.folder / "sweep.sweep" / "results.csv")
        failed = [r for r in rows if r["status"] == "failed"]
        self.assertEqual(len(failed), 1, rows)
        self.assertEqual(failed[0]["exit_status"], "137")
        self.assertIn("killed by SIGKILL, which the sweep did not send", failed[0]["error"])
        self.assertEqual(sum(r["status"] == "ok" for r in rows), 3)

    def test_the_replays_end_with_the_sweep_however_it_ends(self):
        for signum in (signal.SIGKILL, signal.SIGHUP):
            with self.subTest(signal.Signals(signum).name):
                path = self.write_sweep(SLOWER_SWEEP)
                # A session of its own, as a terminal would start it.
                started = subprocess.Popen([SWEEP, path, "--jobs", "2"],
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                           text=True, start_new_session=True)
                self.assertTrue(wait_for(lambda: replays_of(descendants(started.pid))))
                replays = replays_of(descendants(started.pid))
                started.send_signal(signum)
                _, err = started.communicate(timeout=120)
                self.assertEqual(started.returncode,
                                 -signum if signum == signal.SIGKILL else 128 + signum, err)
                # Stopped at their next step, long before they would have ended.
                self.assertTrue(wait_for(lambda: not replays_of(replays), 5),
                                "replays outlived the sweep")
                runs = self.folder / "sweep.sweep" / "runs" / "pool-seed1"
                self.assertFalse(any(runs.glob("*/.tavorin-run-*")) and signum != signal.SIGKILL)
                shutil.rmtree(self.folder / "sweep.sweep")


if __name__ == "__main__":
    if "--slurm" in sys.argv:
        sys.argv.remove("--slurm")
        if shutil.which("sbatch") is None:
            if os.environ.get("CI") == "true":
                sys.exit("sbatch is missing, and CI must run the Slurm test: "
                         "scripts/install-deps.sh installs slurm-wlm")
            print("sbatch is missing: the Slurm test is skipped")
            sys.exit(77)
        unittest.main(argv=[sys.argv[0], "Slurm", *sys.argv[1:]])
    else:
        unittest.main(argv=[sys.argv[0], "Table", "Resume", "Guards", *sys.argv[1:]])
