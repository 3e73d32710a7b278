"""One run of a sweep: its mission simulated afresh when it is simulated, the replay with
its settings, the figures of tavorin-sweep-measure, and last its row, result.json, put in
place in the run's folder. A result is a dict as result.json holds it."""

from __future__ import annotations

import json
import time
from pathlib import Path
from typing import Any, Optional, Union

from tavorin import _core
from tavorin.sweep.children import Children
from tavorin.sweep.files import read_result, write_atomically, write_files
from tavorin.sweep.plan import RUN_OPTIONS, Plan, Run

RESULT = "result.json"
Result = dict[str, Any]


def run_folder(plan: Plan, run: Run) -> Path:
    return Path(plan.output) / "runs" / run.run


def finished(plan: Plan, run: Run) -> Optional[Result]:
    """The run's row when its result is there and belongs to this very run."""
    text = read_result(run_folder(plan, run) / RESULT)
    try:
        result = json.loads(text) if text is not None else None
    except ValueError:
        return None
    return result if isinstance(result, dict) and result.get("run") == run.describe() else None


def failed(result: Result) -> bool:
    """Whether a finished run's tool exited with an error or the run met one."""
    return result["exit_status"] != 0 or bool(result["error"])


def last_line(text: str) -> str:
    lines = [line for line in text.strip().splitlines() if line.strip()]
    return lines[-1] if lines else ""


def _simulate(run: Run, mission: Path, tools: dict[str, str], children: Children,
              row: Result) -> bool:
    """The run's own mission folder, simulated afresh when the run is done again; False,
    with the error in row, when the simulation failed."""
    command = [tools["tavorin-simulate"], "--seed", str(run.seed), "--out", str(mission),
               "--force"]
    if run.scenario:
        command += ["--scenario", run.scenario]
    if run.samples:
        command += ["--samples", str(run.samples)]
    for s in run.simulator_set or []:
        command += ["--set", s]
    command += run.simulator_options
    status, _, err = children.run(command)
    if status != 0:
        row["error"] = "simulation: " + last_line(err)
        row["exit_status"] = status
    return status == 0


def replay_command(plan: Plan, run: Run, tools: dict[str, str], mission: Path, folder: Path,
                   threads: int) -> list[str]:
    """The replay of the run: tavorin -q with its options, --set for each setting."""
    command = [tools["tavorin"], "-q", "--threads", str(threads), "--csv",
               str(folder / "estimates.csv"), "-o", str(folder), str(mission)]
    if not plan.draw:
        command.insert(2, "--no-draw")
    if plan.smooth:
        command[2:2] = ["--smooth", str(folder / "smoothed.csv")]
    for name, value in run.settings.items():
        command[2:2] = RUN_OPTIONS.get(name, {}).get(value, [])
    for name, value in run.settings.items():
        if name not in RUN_OPTIONS:
            command += ["--set", f"{name}={value}"]
    return command


def _measure(plan: Plan, run: Run, tools: dict[str, str], mission: Path, folder: Path,
             children: Children, row: Result, files: dict[str, Union[str, bytes]]) -> None:
    """The figures of the replay's log (and smoothed table) into row."""
    settings = {k: v for k, v in run.settings.items() if k not in RUN_OPTIONS}
    # Without settings, the run's observer.effective.txt is the mission's observer.txt, put
    # in place with the result.
    effective = folder / "observer.effective.txt"
    if not settings:
        effective = mission / "observer.txt"
        files["observer.effective.txt"] = effective.read_bytes()
    truth = [str(mission / "truth.txt")] if (mission / "truth.txt").is_file() else []
    measures = [("", folder / "info.txt")]
    if plan.smooth:
        measures.append(("smoothed_", folder / "smoothed.csv"))
    for prefix, estimates in measures:
        command = [tools["tavorin-sweep-measure"], str(estimates), str(effective)] + truth
        measured, out, err = children.run(command)
        if measured != 0:
            row["error"] = "measure: " + last_line(err)
            break
        row.update({prefix + k: v for k, v in json.loads(out).items()})


def do_run(plan: Plan, run: Run, tools: dict[str, str], children: Children,
           threads: int) -> Result:
    """Replays one run and writes its result.json; raises Stopped, writing nothing, when a
    stop signal came."""
    folder = run_folder(plan, run)
    folder.mkdir(parents=True, exist_ok=True)
    row: Result = {"run": run.describe(), "exit_status": "", "error": "", "wall_time": "",
                   "version": _core.version_word()}
    mission = Path(run.folder) if run.folder is not None else folder / "mission"
    if run.folder is None and not _simulate(run, mission, tools, children, row):
        write_atomically(folder / RESULT, json.dumps(row) + "\n")
        return row
    start = time.monotonic()
    status, _, err = children.run(replay_command(plan, run, tools, mission, folder, threads))
    row["wall_time"] = round(time.monotonic() - start, 3)
    row["exit_status"] = status
    files: dict[str, Union[str, bytes]] = {}
    if status != 0:
        row["error"] = last_line(err)
    else:
        _measure(plan, run, tools, mission, folder, children, row, files)
    files[RESULT] = json.dumps(row) + "\n"
    write_files(folder, files)
    return row
