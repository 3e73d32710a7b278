"""The results table of a sweep, OUT/results.csv: a row per run in the order of the sweep
file, from the runs' result.json ("not done" for a run without one), and the lock of the
output folder, which one sweep at a time holds."""

from __future__ import annotations

import csv
import io
from pathlib import Path
from typing import Optional, Sequence

from tavorin.commands import printable
from tavorin.staged_output import FolderBusy, FolderLock, lock_folder
from tavorin.sweep.errors import SweepError
from tavorin.sweep.files import write_atomically
from tavorin.sweep.plan import Plan
from tavorin.sweep.run import Result, failed, finished

TABLE = "results.csv"
FIGURES = ["contained_steps", "containment", "median_width_x", "median_width_y",
           "median_width_heading", "max_width_x", "max_width_y", "max_width_heading"]
# The 90th percentiles, and the smoothed table's figures, come after the columns that
# tables have always had, so that readers by position keep working.
P90 = ["p90_width_x", "p90_width_y", "p90_width_heading"]


def later_columns(plan: Plan) -> list[str]:
    """The columns between wall_time_s and tavorin_version."""
    return P90 + (["smoothed_" + c for c in FIGURES + P90] if plan.smooth else [])


def table_columns(plan: Plan) -> list[str]:
    return (["run", "mission", "seed"] + plan.setting_names
            + ["status", "exit_status", "error", "lost", "steps"] + FIGURES
            + ["wall_time_s"] + later_columns(plan) + ["tavorin_version"])


def measured(result: Result, prefix: str, steps: int) -> list[object]:
    """The containment and the widths of one measure of a run: of its log, or with prefix
    smoothed_ of its smoothed table."""
    if prefix + "median_width" not in result:
        return [""] * 8
    contained = result[prefix + "contained"]
    row: list[object] = (["", ""] if contained is None
                         else [contained, repr(contained / steps) if steps else ""])
    return row + [repr(w) for w in result[prefix + "median_width"] + result[prefix + "max_width"]]


def table_text(plan: Plan, results: Sequence[Optional[Result]]) -> str:
    """The text of results.csv, results[k] the result of plan.runs[k] or None."""
    later = len(later_columns(plan))
    text = io.StringIO()
    table = csv.writer(text, lineterminator="\n")
    table.writerow(table_columns(plan))
    for run, result in zip(plan.runs, results):
        row: list[object] = [run.run, run.mission, run.seed if run.seed is not None else ""]
        row += [run.settings.get(name, "") for name in plan.setting_names]
        if result is None:
            table.writerow(row + ["not done"])
            continue
        ok = not failed(result)
        row += ["ok" if ok else "failed", result["exit_status"], result["error"]]
        if not ok:
            table.writerow(row + [""] * 10 + [result["wall_time"]] + [""] * later
                           + [result.get("version", "")])
            continue
        steps = result["steps"]
        row += ["yes" if result["lost"] else "no", steps] + measured(result, "", steps)
        row += [result["wall_time"]] + [repr(w) for w in result.get("p90_width", ["", "", ""])]
        if plan.smooth:
            row += measured(result, "smoothed_", steps)
            row += [repr(w) for w in result.get("smoothed_p90_width", [])]
        table.writerow(row + [result.get("version", "")])
    return text.getvalue()


# The locks of the output folders this process holds, by folder: one sweep at a time
# writes into an output folder.
_held_locks: dict[str, FolderLock] = {}


def lock_output(plan: Plan) -> None:
    """Takes the lock of the sweep's output folder for as long as the sweep lives."""
    out = Path(plan.output)
    out.mkdir(parents=True, exist_ok=True)
    try:
        _held_locks[plan.output] = lock_folder(out)
    except FolderBusy as e:
        raise SweepError(f"{e} (another sweep, or its collect)") from None


def collect(plan: Plan, quiet: bool = False) -> int:
    """Writes results.csv from the runs' results; returns the number of runs not done or
    failed."""
    results = [finished(plan, run) for run in plan.runs]
    out = Path(plan.output)
    out.mkdir(parents=True, exist_ok=True)
    write_atomically(out / TABLE, table_text(plan, results), _held_locks.get(plan.output))
    missing = sum(r is None for r in results)
    failures = sum(r is not None and failed(r) for r in results)
    if not quiet:
        print(f"{printable(out / TABLE)}: {len(results)} runs, {failures} failed"
              + (f", {missing} not done yet" if missing else ""))
    return missing + failures
