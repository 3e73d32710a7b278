"""Sweeps: many missions replayed over a grid or a list of observer settings, into one
results table (tavorin-sweep, python3 -m tavorin.sweep).

The sweep file is TOML (examples/sweep/README.md describes it). Every run replays one
mission with one combination of settings into a folder of its own, OUT/runs/MISSION/SETTINGS,
which receives info.txt, estimates.csv, observer.effective.txt and, last, result.json, its
row of the results table, put in place once the run is over. A sweep started again skips
the runs whose result.json is there. At the end OUT/results.csv holds one row per run, in
the order of the sweep file. The runs go to a pool of local processes (tavorin.sweep.pool)
or to one Slurm job array (tavorin.sweep.slurm); each replay runs in a process group of its
own and ends with the sweep, however the sweep ends.

    >>> from tavorin.sweep import read_sweep, table_text
    >>> plan = read_sweep("examples/sweep/window-sizes.toml")
    >>> len(plan.runs), plan.setting_names
    (90, ['window_size'])
"""

from tavorin.sweep.errors import Stopped, SweepError
from tavorin.sweep.plan import Mission, Plan, Run, read_sweep, safe_name
from tavorin.sweep.results import collect, table_text
from tavorin.sweep.run import do_run, finished

__all__ = ["Mission", "Plan", "Run", "Stopped", "SweepError", "collect", "do_run", "finished",
           "read_sweep", "safe_name", "table_text"]
