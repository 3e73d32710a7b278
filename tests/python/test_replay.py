"""A replay from Python is tavorin's own: the log and the table of `tavorin -q --no-draw`
byte for byte, in both roundings and on one thread and four; the step-by-step estimator
logs the same, and its pavings are the pieces of its boxes."""

import threading

import numpy as np
import pytest

import tavorin
from conftest import EXAMPLES, REFERENCE, program, run_program

MISSIONS = [EXAMPLES / "pool", EXAMPLES / "pillars", EXAMPLES / "room", REFERENCE / "tiny-1",
            REFERENCE / "pool-1"]


@pytest.mark.parametrize("folder", MISSIONS, ids=lambda f: f.name)
@pytest.mark.parametrize("guaranteed", [False, True], ids=["nearest", "guaranteed"])
def test_the_log_and_table_are_those_of_the_command_line(folder, guaranteed, tmp_path):
    tavorin_cli = program("TAVORIN_CLI")
    command = [tavorin_cli, "-q", "--no-draw", str(folder), "-o", str(tmp_path),
               "--csv", str(tmp_path / "estimates.csv")]
    if guaranteed:
        command.append("--guaranteed")
    run_program(*command)
    mission = tavorin.Mission.load(folder)
    for threads in (1, 4):
        run = tavorin.replay(mission, threads=threads, guaranteed=guaranteed)
        assert run.log == (tmp_path / "info.txt").read_bytes(), f"{threads} threads"
        assert run.table_text == (tmp_path / "estimates.csv").read_text()
    table = run.table()
    assert list(table.columns[:12]) == ["step", "phase", "localised_row", "data_row", "time",
                                        "x_inf", "x_sup", "y_inf", "y_sup", "heading_inf",
                                        "heading_sup", "lost"]
    assert np.array_equal(table["x_inf"].to_numpy(), run.boxes[:, 0, 0], equal_nan=True)
    assert run.boxes.shape == (len(table), 3, 2)
    assert (run.data_row == table["data_row"].to_numpy()).all()
    # What each step did, as arrays and as the table's columns.
    for column in ("splits", "budget", "contractions", "pieces"):
        assert (getattr(run, column) == table[column].to_numpy()).all(), column
    written = table["outliers"]
    assert [";".join(map(str, rows)) for rows in run.outliers] == list(written)


def test_the_smoothed_table_is_that_of_the_command_line(tmp_path):
    tavorin_cli = program("TAVORIN_CLI")
    folder = EXAMPLES / "lshape"
    run_program(tavorin_cli, "-q", "--no-draw", "--sound-window", str(folder), "-o",
                str(tmp_path), "--smooth", str(tmp_path / "smoothed.csv"))
    run = tavorin.replay(tavorin.Mission.load(folder), sound_window=True, smooth=True)
    assert run.smoothed_table_text == (tmp_path / "smoothed.csv").read_text()
    truth = tavorin.read_truth(folder / "truth.txt")
    filtered, smoothed = run.evaluate(truth), run.evaluate(truth, smoothed=True)
    assert filtered.containment == smoothed.containment == 1.0
    assert smoothed.x.median < 0.9 * filtered.x.median


def test_the_estimator_steps_log_the_replay_and_pave_within_their_boxes():
    mission = tavorin.Mission.load(REFERENCE / "pool-1")
    run = tavorin.replay(mission)
    estimator = tavorin.Estimator(mission)
    steps = []
    while (step := estimator.step(paving=True)) is not None:
        steps.append(step)
    assert estimator.finished and estimator.log == run.log
    assert [s.data_row for s in steps] == list(run.data_row)
    paved = [s for s in steps if s.paved and not s.reset]
    assert paved and all(s.pieces is not None and len(s.pieces) > 0 for s in paved)
    for s in paved:
        # The localised box is the hull of the kept pieces.
        assert np.array_equal(s.pieces[:, :, 0].min(axis=0), s.localised[:, 0])
        assert np.array_equal(s.pieces[:, :, 1].max(axis=0), s.localised[:, 1])
    unpaved = [s for s in steps if not s.paved]
    assert len(unpaved) == mission.settings.window_size - 1
    assert all(s.pieces is not None and len(s.pieces) == 0 for s in unpaved)


def test_a_replay_lets_other_python_threads_run():
    mission = tavorin.Mission.load(EXAMPLES / "pool")
    ticks = 0
    done = threading.Event()

    def count():
        nonlocal ticks
        while not done.is_set():
            ticks += 1

    counter = threading.Thread(target=count)
    counter.start()
    before = ticks
    tavorin.replay(mission)
    during = ticks - before
    done.set()
    counter.join()
    # Holding the interpreter's lock for the whole replay would have stopped the count.
    assert during > 1000
