"""tavorin.plot (tavorin-plot): a run read back pairs each box with the truth it should hold,
through the readers of the programs; every command gives its figures, put in place as a
replay puts its files; bad input exits 2 naming the file."""

import os
import shutil
import subprocess

import numpy as np
import pytest

import tavorin
from tavorin import staged_output
from tavorin.plot.cli import main
from tavorin.plot.run_figure import map_limits
from tavorin.runs import holds, load_run, truth_at
from conftest import EXAMPLES, SOURCE, program, run_program

POOL = EXAMPLES / "pool"
POOL_LOG = SOURCE / "tests" / "data" / "golden" / "pool" / "info.txt"
SWEEP_TABLE = EXAMPLES / "sweep" / "window-sizes-results.csv"
HEADER = ("step,phase,localised_row,data_row,time,x_inf,x_sup,y_inf,y_sup,heading_inf,"
          "heading_sup,lost")


def table_of(steps: tavorin.files.Estimates) -> str:
    """The rows of a table of estimates for the steps."""
    rows = [HEADER]
    for k in range(len(steps)):
        bounds = ",".join(f"{v!r}" for v in steps.boxes[k].ravel())
        rows.append(f"{steps.step[k]},{'dynamic' if steps.dynamic[k] else 'static'},"
                    f"{steps.localised_row[k]},{steps.data_row[k]},{steps.time[k]!r},{bounds},0")
    return "\n".join(rows) + "\n"


def svg(prefix) -> str:
    with open(f"{os.fsdecode(prefix)}.svg", encoding="utf-8") as f:
        return f.read()


def test_a_log_read_back_holds_the_truth_in_every_box():
    run = load_run(POOL, log=POOL_LOG)
    steps = run.estimates
    assert len(steps) == 427
    assert list(steps.data_row[8:11]) == [8, 10, 11]
    assert steps.time[10] == run.truth[11][0]
    poses, known = truth_at(steps, run.truth)
    assert known.all() and holds(steps.boxes, poses).all()
    assert run.map.segments.shape == (4, 4)
    assert map_limits(run.settings, run.map) == ((-0.45, 9.45), (-0.45, 5.45))


def test_the_table_reads_as_the_log_does(tmp_path):
    steps = load_run(POOL, log=POOL_LOG).estimates.select(slice(9, 11))
    (tmp_path / "estimates.csv").write_text(table_of(steps))
    read = tavorin.read_estimates(tmp_path / "estimates.csv")
    for column in ("step", "dynamic", "localised_row", "data_row", "time", "boxes"):
        assert np.array_equal(getattr(read, column), getattr(steps, column)), column
    assert read.paved is None and read.wall_time is None


def test_a_mission_tavorin_accepts_is_drawn(tmp_path):
    # A range error in hexadecimal floating point, as the C library reads it: 0.1.
    mission = tmp_path / "hexadecimal"
    shutil.copytree(POOL, mission)
    observer = (mission / "observer.txt").read_text().splitlines(keepends=True)
    record = next(k for k, line in enumerate(observer) if line.startswith("0.1 "))
    observer[record] = "0x1.999999999999ap-4 " + observer[record].split(" ", 1)[1]
    (mission / "observer.txt").write_text("".join(observer))
    assert tavorin.read_observer(mission / "observer.txt")[0].range_error == 0.1
    if os.environ.get("TAVORIN_CLI"):
        run_program(os.environ["TAVORIN_CLI"], "-q", "--no-draw", str(mission))
    else:  # a build without the window: the same replay, from the package
        (mission / "info.txt").write_bytes(tavorin.replay(tavorin.Mission.load(mission)).log)
    done = subprocess.run([program("TAVORIN_PLOT"), "run", str(mission)], capture_output=True,
                          text=True)
    assert done.returncode == 0, done.stderr
    assert (mission / "plot.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    assert "the true pose in 427 of 427 boxes" in svg(mission / "plot")


def test_a_run_folder_gives_a_png_and_an_svg(tmp_path):
    out = tmp_path / "pictures" / "pool"
    assert main(["run", str(POOL), "--log", str(POOL_LOG), "-o", str(out)]) == 0
    assert (tmp_path / "pictures" / "pool.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    text = svg(out)
    assert "<svg" in text and "Mission pool" in text


def test_the_pictures_are_put_in_place_as_a_replay_puts_its_files(tmp_path):
    folder = os.path.join(os.fsencode(tmp_path), b"run\xff")
    os.mkdir(folder)
    victim = tmp_path / "victim"
    victim.write_text("not to be touched")
    os.symlink(victim, os.path.join(folder, b"plot.svg"))
    # What a writer killed in its commit left: a record naming a file still to move.
    dead = os.fork()
    if dead == 0:
        os._exit(0)
    os.waitpid(dead, 0)
    left = os.path.join(folder, f".tavorin-run-{dead}-AbC123".encode())
    os.makedirs(os.path.join(left, b"new"))
    with open(os.path.join(left, b"new", b"extra.txt"), "w") as f:
        f.write("the killed writer's")
    with open(os.path.join(left, b"commit"), "wb") as f:
        f.write(b"tavorin-commit 1\n-extra.txt\0")

    args = ["run", str(POOL), "--log", str(POOL_LOG), "-o", os.fsdecode(os.path.join(folder,
                                                                                    b"plot"))]
    assert main(args) == 0
    assert victim.read_text() == "not to be touched"
    assert not os.path.islink(os.path.join(folder, b"plot.svg"))
    with open(os.path.join(folder, b"extra.txt")) as f:
        assert f.read() == "the killed writer's"
    assert sorted(os.listdir(folder)) == [b"extra.txt", b"plot.png", b"plot.svg"]

    # A folder that another run holds is refused, and nothing is written there.
    lock = staged_output.lock_folder(folder)
    try:
        os.unlink(os.path.join(folder, b"plot.png"))
        assert main(args) == 2
        assert sorted(os.listdir(folder)) == [b"extra.txt", b"plot.svg"]
    finally:
        lock.close()


def test_a_smoothed_table_is_drawn_beside_the_estimates_and_must_match_them(tmp_path):
    steps = load_run(POOL, log=POOL_LOG).estimates
    table = tmp_path / "smoothed.csv"
    table.write_text(table_of(steps))
    out = tmp_path / "pool"
    args = ["run", str(POOL), "--log", str(POOL_LOG), "--smoothed", str(table), "-o", str(out)]
    assert main(args) == 0
    assert "smoothed x" in svg(out) and "(427 of 427 smoothed)" in svg(out)
    table.write_text(HEADER + "\n")
    assert main(args) == 2


def test_bad_input_names_the_file_and_line(tmp_path, capsys):
    (tmp_path / "observer.txt").write_text("10\n1\n40\n6\n0 9 zero 5\n")
    with pytest.raises(tavorin.InputError, match=r"observer.txt:5: expected .*x_min"):
        tavorin.read_observer(tmp_path / "observer.txt")
    # A log line of no known form, as tavorin-evaluate refuses it.
    (tmp_path / "info.txt").write_text("Début\nxhat=[0, 9] ,  yhat=[0, 5]\n")
    shutil.copy(POOL / "data.txt", tmp_path)
    (tmp_path / "observer.txt").write_bytes((POOL / "observer.txt").read_bytes())
    assert main(["run", str(tmp_path)]) == 2
    assert "info.txt:2: expected xhat=" in capsys.readouterr().err


def test_a_sweep_table_gives_its_plot_and_a_setting_must_be_one_of_its_own(tmp_path):
    out = tmp_path / "sweep"
    assert main(["sweep", str(SWEEP_TABLE), "-o", str(out), "--width", "heading"]) == 0
    assert "median width of heading (rad)" in svg(out) and "pillars (30 runs)" in svg(out)
    assert main(["sweep", str(SWEEP_TABLE), "-o", str(out), "--x", "range_error"]) == 2
    assert main(["sweep", str(POOL_LOG), "-o", str(out)]) == 2


def test_a_table_that_says_what_each_step_did_is_read_with_it(tmp_path):
    table = tmp_path / "estimates.csv"
    table.write_text(HEADER + ",paved,splits,budget,contractions,pieces,outliers,reset\n"
                     "0,static,0,0,0,0,9,0,5,-1,1,0,0,0,0,0,0,,0\n"
                     "1,dynamic,9,10,1.3,1,2,1,2,0,0.1,0,1,7,6,15,8,3;9,0\n")
    steps = tavorin.read_estimates(table)
    assert steps.outliers == [[], [3, 9]]
    assert (steps.splits[1], steps.budget[1], steps.pieces[1]) == (7, 6, 8)
    assert not steps.paved[0] and steps.wall_time is None
    paving = tmp_path / "paving.csv"
    paving.write_text("step,piece,x_inf,x_sup,y_inf,y_sup,heading_inf,heading_sup\n"
                      "9,0,1,2,3,4,5,6\n9,1,1,2,3,4,5,7\n12,0,0,1,0,1,0,1\n")
    pieces = tavorin.files.read_paving(paving)
    assert sorted(pieces) == [9, 12]
    assert pieces[9][1].tolist() == [[1, 2], [3, 4], [5, 7]]
    out = tmp_path / "step9"
    assert main(["paving", str(paving), "--step", "9", "--mission", str(POOL), "-o",
                 str(out)]) == 0
    assert "Step 9: 2 kept pieces, hull x [1, 2]" in svg(out)
    assert main(["paving", str(paving), "--step", "10", "-o", str(out)]) == 2
    with open(paving, "a") as f:
        f.write("12,5,0,1,0,1,0,1\n")
    with pytest.raises(tavorin.InputError, match=r"paving.csv:5: expected"):
        tavorin.files.read_paving(paving)


def test_runs_are_compared_in_one_figure_with_a_legend_and_a_cross_per_miss(tmp_path):
    lines = POOL_LOG.read_text(encoding="latin-1").splitlines(keepends=True)
    for name, shift in (("kept", 0), ("shifted", 1)):
        (tmp_path / name).mkdir()
        if shift:
            # The box of sample 200 moved one to the right, away from the truth.
            k = next(i for i, line in enumerate(lines) if line.startswith("i=200xhat="))
            lines[k] = "i=200xhat=[9, 9.5] ," + lines[k].split(",", 2)[2]
        (tmp_path / name / "info.txt").write_text("".join(lines), encoding="latin-1")
    runs = [str(tmp_path / "kept"), str(tmp_path / "shifted")]
    for command in ("consistency", "compare"):
        out = tmp_path / command
        assert main([command, *runs, "--mission", str(POOL), "--label", "as run", "--label",
                     "one box off", "-o", str(out)]) == 0
        text = svg(out)
        assert "as run: the truth in 418 of 418" in text
        assert "one box off: the truth in 417 of 418" in text
        assert "one box off: truth outside" in text
    assert main(["compare", *runs, "--mission", str(POOL), "--label", "one"]) == 2
    # A mission without its truth has nothing to compare with.
    untrue = tmp_path / "untrue"
    untrue.mkdir()
    for name in ("observer.txt", "data.txt"):
        shutil.copy(POOL / name, untrue)
    assert main(["consistency", runs[0], "--mission", str(untrue)]) == 2


def test_a_sweep_of_two_settings_draws_a_line_per_value_of_the_other(tmp_path):
    rows = SWEEP_TABLE.read_text().splitlines()
    # The same runs once more with another range error, and wider boxes.
    doubled = [rows[0].replace("window_size,", "window_size,range_error,")]
    for error, scale in (("0.1", 1), ("0.2", 2)):
        for row in rows[1:]:
            fields = row.split(",")
            fields[3:4] = [fields[3], error]
            fields[12] = repr(float(fields[12]) * scale)
            doubled.append(",".join(fields))
    table = tmp_path / "results.csv"
    table.write_text("\n".join(doubled) + "\n")
    out = tmp_path / "sweep"
    assert main(["sweep", str(table), "--x", "window_size", "-o", str(out)]) == 0
    text = svg(out)
    assert "range_error=0.1" in text and "range_error=0.2" in text
    assert "at one value of range_error" in text


def test_importing_the_package_chooses_no_backend():
    done = subprocess.run(["/usr/bin/python3", "-c", "import sys, tavorin.plot, tavorin.sweep, "
                           "tavorin.importer; print('matplotlib.pyplot' in sys.modules, "
                           "'matplotlib.backends' in sys.modules)"],
                          capture_output=True, text=True, check=True)
    assert done.stdout.split() == ["False", "False"]
