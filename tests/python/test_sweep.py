"""tavorin.sweep as modules: a sweep file read into its plan (the runs in file order, their
names and folders, what each mission gives the simulator), names made safe as folders,
the results table from the runs' results, the results of earlier sweeps still recognised
as their runs', and the output folder's lock, under which the table is written. The sweep
run end to end is tests/tools/sweep_test.py."""

import csv
import io
import json
import re
import shutil
from dataclasses import replace

import pytest

from tavorin import staged_output
from tavorin.sweep import SweepError, finished, read_sweep, results, safe_name, table_text
from tavorin.sweep.run import RESULT, run_folder
from conftest import REFERENCE


@pytest.fixture
def folder(tmp_path):
    (tmp_path / "tiny").mkdir()
    for name in ("observer.txt", "data.txt"):
        shutil.copy(REFERENCE / "tiny-1" / name, tmp_path / "tiny" / name)
    return tmp_path


def sweep_file(folder, text):
    (folder / "sweep.toml").write_text(text)
    return folder / "sweep.toml"


def test_a_plan_holds_every_run_in_file_order(folder):
    path = sweep_file(folder, """
[[missions]]
scenario = "pool"
seeds = { first = 4, count = 2 }
samples = 60
drift = 0.5
set = { range_error = 0.2 }
[[missions]]
folder = "tiny"
name = "small one"
[grid]
window_size = [3, 6]
[[cases]]
outlier_count = 0
[[cases]]
rounding = "outward"
""")
    plan = read_sweep(path)
    assert plan.output == str(folder / "sweep.sweep")
    assert plan.setting_names == ["window_size", "outlier_count", "rounding"]
    assert [r.run for r in plan.runs] == [
        f"{m}/window_size={w},{case}" for m in ("pool-seed4", "pool-seed5", "small_one")
        for w in (3, 6) for case in ("outlier_count=0", "rounding=outward")]
    simulated, own = plan.runs[0], plan.runs[-1]
    assert (simulated.mission, simulated.scenario, simulated.seed, simulated.samples) == (
        "pool", "pool", 4, 60)
    assert simulated.simulator_set == ["range_error=0.2"]
    assert simulated.simulator_options == ["--drift", "0.5"]
    assert own.folder == str(folder / "tiny") and own.seed is None
    assert own.settings == {"window_size": "6", "rounding": "outward"}
    assert read_sweep(path, folder / "elsewhere").output == str(folder / "elsewhere")


@pytest.mark.parametrize("text, says", [
    ("[[missions]]\nfolder = 'tiny'\n[grid]\nwindow_sise = [3]\n",
     "unknown setting 'window_sise'; the settings are window_size, outlier_count"),
    ("[[missions]]\nfolder = 'tiny'\n[grid]\nrounding = ['upward']\n",
     "rounding is one of 'nearest', 'outward', not 'upward'"),
    ("[[missions]]\nscenario = 'pool'\ndrift_hold = 2.5\n",
     "missions entry 1: drift_hold is a whole number of 0 or more, not 2.5"),
    ("[[missions]]\nfolder = 'tiny'\n[[missions]]\nfolder = 'tiny'\n",
     "two missions are named 'tiny'"),
    ("[[missions]]\nfolder = 'tiny'\nseeds = [1]\n", "a folder takes no seeds"),
    ("threads = -1\n[[missions]]\nfolder = 'tiny'\n", "threads is a whole number of 0 or more"),
])
def test_a_sweep_file_that_cannot_be_run_is_refused_naming_it(folder, text, says):
    path = sweep_file(folder, text)
    with pytest.raises(SweepError, match=f"^{re.escape(str(path))}: .*{re.escape(says)}"):
        read_sweep(path)


@pytest.mark.parametrize("name, safe", [
    ("window_size=3,outlier_count=0", "window_size=3,outlier_count=0"),
    ("../../escaped", "_._.._escaped"),
    (".hidden", "_hidden"),
    ("a b/c\\d:é", "a_b_c_d__"),
    ("", "_"),
])
def test_names_are_made_safe_as_one_folder(name, safe):
    assert safe_name(name) == safe


def test_the_table_has_a_row_per_run_done_failed_or_not_done(folder):
    plan = read_sweep(sweep_file(folder, "smooth = true\n[[missions]]\nfolder = 'tiny'\n"
                                         "[grid]\nwindow_size = [3, 4, 5]\n"))
    figures = {"steps": 4, "lost": False, "contained": 3, "median_width": [0.5, 0.25, 0.125],
               "max_width": [1.0, 0.5, 0.25], "p90_width": [0.75, 0.375, 0.1875]}
    done = {"exit_status": 0, "error": "", "wall_time": 0.25, "version": "0.1.0+abc",
            **figures, **{"smoothed_" + k: v for k, v in figures.items() if k != "steps"}}
    broken = {"exit_status": 2, "error": "tiny: window_size", "wall_time": 0.01,
              "version": "0.1.0+abc"}
    rows = list(csv.DictReader(io.StringIO(table_text(plan, [done, broken, None]))))
    columns = list(rows[0])
    assert columns[:5] == ["run", "mission", "seed", "window_size", "status"]
    assert columns[-1] == "tavorin_version" and "smoothed_p90_width_heading" in columns
    ok, failed, missing = rows
    assert (ok["status"], ok["lost"], ok["contained_steps"], ok["containment"]) == (
        "ok", "no", "3", "0.75")
    assert (ok["median_width_y"], ok["smoothed_max_width_x"], ok["p90_width_heading"]) == (
        "0.25", "1.0", "0.1875")
    assert (failed["status"], failed["exit_status"], failed["error"]) == (
        "failed", "2", "tiny: window_size")
    # A failed row keeps every column in its place: its wall time and its build.
    assert (failed["wall_time_s"], failed["tavorin_version"], failed["median_width_x"]) == (
        "0.01", "0.1.0+abc", "")
    assert missing["status"] == "not done" and missing["seed"] == ""
    # Without smoothing, the smoothed columns are not there.
    plain = table_text(replace(plan, smooth=False), [done, broken, None]).splitlines()
    assert "smoothed_" not in plain[0]
    assert all(len(line.split(",")) == len(plain[0].split(",")) for line in plain[1:3])


def test_a_result_of_an_earlier_sweep_belongs_to_its_run(folder):
    plan = read_sweep(sweep_file(folder, "[[missions]]\nfolder = 'tiny'\n[[missions]]\n"
                                         "scenario = 'pool'\nseeds = [3]\nsamples = 60\n"
                                         "drift = 0.5\n[grid]\nwindow_size = [3]\n"))
    tiny, pool = plan.runs
    # As result.json has always described them.
    described = [
        {"run": "tiny/window_size=3", "mission": "tiny", "folder": str(folder / "tiny"),
         "scenario": None, "seed": None, "samples": None, "simulator_set": None,
         "settings": {"window_size": "3"}},
        {"run": "pool-seed3/window_size=3", "mission": "pool", "folder": None,
         "scenario": "pool", "seed": 3, "samples": 60, "simulator_set": [],
         "settings": {"window_size": "3"}, "simulator_options": ["--drift", "0.5"]},
    ]
    for run, description in zip((tiny, pool), described):
        assert json.dumps(run.describe()) == json.dumps(description)
        result = {"run": description, "exit_status": 0, "error": ""}
        run_folder(plan, run).mkdir(parents=True)
        (run_folder(plan, run) / RESULT).write_text(json.dumps(result) + "\n")
        assert finished(plan, run) == result
    # A result of another mission or other settings is no result of the run.
    other = replace(tiny, settings={"window_size": "4"})
    assert finished(plan, replace(other, run=tiny.run)) is None


def test_a_sweep_holds_its_output_folder_and_writes_its_table_under_its_lock(folder):
    plan = read_sweep(sweep_file(folder, "[[missions]]\nfolder = 'tiny'\n"))
    results.lock_output(plan)
    try:
        with pytest.raises(SweepError, match="another run .* is writing into this folder; try "
                                             r"again once it has ended \(another sweep"):
            results.lock_output(plan)
        with pytest.raises(staged_output.FolderBusy):
            staged_output.StagedOutput(plan.output)
        assert results.collect(plan, quiet=True) == 1  # its one run is not done
        assert "not done" in (folder / "sweep.sweep" / "results.csv").read_text()
    finally:
        results._held_locks.pop(plan.output).close()
    staged_output.StagedOutput(plan.output).close()
