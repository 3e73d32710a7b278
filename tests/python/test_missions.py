"""Missions from folders and from arrays, held to the rules of the files: the same errors,
with the file, the line and what was expected, and never a crash on odd input."""

import re
from pathlib import Path

import numpy as np
import pytest

import tavorin
from conftest import EXAMPLES, SOURCE, program, run_program


def test_a_mission_from_its_arrays_replays_as_from_its_files():
    folder = EXAMPLES / "pool"
    mission = tavorin.Mission.load(folder)
    again = tavorin.Mission.from_arrays(mission.settings, mission.map, mission.samples)
    assert tavorin.replay(again).log == tavorin.replay(mission).log
    assert mission.samples.shape == (437, 8)
    settings, map = tavorin.read_observer(folder / "observer.txt")
    assert settings == mission.settings and map == mission.map
    assert map.segments.shape == (4, 4)


def test_settings_take_the_names_and_limits_of_set(tmp_path):
    mission = tavorin.Mission.load(EXAMPLES / "pool")
    assert mission.with_settings(window_size=12, range_error=0.2).settings.window_size == 12
    with pytest.raises(ValueError, match='unknown setting "window_sise"; the settings are '
                                         "window_size, outlier_count"):
        mission.with_settings(window_sise=3)
    with pytest.raises(ValueError, match="outlier_count must lie between 0 and "
                                         "window_size - 1 = 0"):
        mission.with_settings(window_size=1)
    # The command line says the same of the same override.
    cli = program("TAVORIN_CLI")
    with pytest.raises(Exception) as failed:
        run_program(cli, "-q", "--no-draw", str(EXAMPLES / "pool"), "-o", str(tmp_path),
                    "--set", "window_size=1")
    assert b"outlier_count must lie between 0 and window_size - 1 = 0" in failed.value.stderr


@pytest.mark.parametrize("row, column, expected", [
    (2, 3, "samples:3: range (column 4) is nan, not a number"),
    (0, 0, "samples:1: time (column 1) is nan, not a number"),
])
def test_arrays_that_are_no_mission_are_refused_naming_the_row(row, column, expected):
    mission = tavorin.Mission.load(EXAMPLES / "pool")
    samples = mission.samples.copy()
    samples[row, column] = np.nan
    with pytest.raises(tavorin.InputError, match=re.escape(expected)) as refused:
        tavorin.Mission.from_arrays(mission.settings, mission.map, samples, "samples")
    assert refused.value.line == row + 1 and refused.value.file == "samples"
    with pytest.raises(ValueError, match=r"shape \(n, 8\)"):
        tavorin.Mission.from_arrays(mission.settings, mission.map, samples[:, :7])
    with pytest.raises(tavorin.InputError, match="the static phase needs window_size \\+ 1"):
        tavorin.Mission.from_arrays(mission.settings, mission.map, mission.samples[:10])


def test_bad_files_raise_input_errors_with_their_file_and_line(tmp_path):
    (tmp_path / "observer.txt").write_text("10\n1\n40\n6\n0 9 zero 5\n")
    (tmp_path / "data.txt").write_text("0 1 0 1 0 0 0 0\n")
    with pytest.raises(tavorin.InputError) as refused:
        tavorin.Mission.load(tmp_path)
    assert refused.value.file == str(tmp_path / "observer.txt") and refused.value.line == 5
    assert isinstance(refused.value, ValueError)


def corpus(kind: str) -> list[Path]:
    return sorted((SOURCE / "tests" / "fuzz" / "corpus" / kind).iterdir())


@pytest.mark.parametrize("seed", corpus("observer_file") + corpus("mission"),
                         ids=lambda p: f"{p.parent.name}/{p.name}")
def test_the_fuzz_seeds_load_or_are_refused(seed, tmp_path):
    (tmp_path / "observer.txt").write_bytes(seed.read_bytes())
    (tmp_path / "data.txt").write_bytes((EXAMPLES / "pool" / "data.txt").read_bytes())
    try:
        tavorin.read_observer(tmp_path / "observer.txt")
        tavorin.Mission.load(tmp_path)
    except tavorin.InputError as e:
        assert e.file and e.line >= 0


@pytest.mark.parametrize("seed", corpus("data_file"), ids=lambda p: p.name)
def test_the_data_seeds_load_or_are_refused(seed, tmp_path):
    (tmp_path / "observer.txt").write_bytes((EXAMPLES / "pool" / "observer.txt").read_bytes())
    (tmp_path / "data.txt").write_bytes(seed.read_bytes())
    try:
        tavorin.Mission.load(tmp_path)
    except tavorin.InputError as e:
        assert e.file.endswith("data.txt")
