"""The simulator and the evaluation from Python give what tavorin-simulate and
tavorin-evaluate give."""

import pytest

import tavorin
from conftest import program, run_program


def test_a_simulated_mission_is_that_of_the_simulator(tmp_path):
    simulate = program("TAVORIN_SIMULATE")
    run_program(simulate, "--scenario", "lshape", "--seed", "5", "--out", str(tmp_path / "cli"),
                "--drift", "0.5", "--drift-hold", "10")
    s = tavorin.simulate("lshape", 5, drift=0.5, drift_hold=10)
    s.write(tmp_path / "python")
    for name in ("observer.txt", "data.txt", "truth.txt"):
        assert (tmp_path / "python" / name).read_bytes() == (tmp_path / "cli" / name).read_bytes()
    run = tavorin.replay(s.mission)
    assert run.log == tavorin.replay(tavorin.Mission.load(tmp_path / "cli")).log
    assert s.truth.shape == (len(s.mission.samples), 4)
    assert "pillars" in tavorin.scenarios()


def test_the_evaluation_is_that_of_tavorin_evaluate(tmp_path):
    evaluate = program("TAVORIN_EVALUATE")
    s = tavorin.simulate("pillars", 2)
    s.write(tmp_path)
    run = tavorin.replay(s.mission)
    (tmp_path / "info.txt").write_bytes(run.log)
    report = run_program(evaluate, str(tmp_path)).stdout.decode()
    e = run.evaluate(s.truth)
    assert f"true pose in box    {e.contained} of {e.steps}," in report
    assert f"{e.x.median:.4f}" in report
    from_file = tavorin.evaluate(tavorin.read_estimates(tmp_path / "info.txt"), s.truth,
                                 s.mission.settings.window_size)
    assert from_file.contained == e.contained


def test_options_out_of_range_are_refused():
    with pytest.raises(ValueError, match="drift is a share of 0 to 1"):
        tavorin.simulate("pool", 1, drift=2)
    with pytest.raises(ValueError):
        tavorin.simulate("ocean", 1)
