"""The pictures of replayed runs and of sweeps, as matplotlib Figures made without pyplot
(importing the package chooses no backend): one run against its truth (run_figure), the
consistency of runs and runs side by side (consistency_figure, comparison_figure), one
step's paving (paving_figure), a sweep's results table (sweep_figure); save writes a figure
as a run writes its files. python3 -m tavorin.plot is the command line of tavorin-plot.

    >>> from tavorin.runs import load_run
    >>> from tavorin.plot import run_figure, save
    >>> run = load_run("runs/pool", mission="examples/pool")
    >>> fig = run_figure(run.settings, run.map, run.estimates, run.truth, "pool")
    >>> save(fig, "runs/pool/plot", ["png"])
    ['runs/pool/plot.png']
"""

from tavorin.plot.compare import comparison_figure, consistency, consistency_figure, full_window
from tavorin.plot.output import PlotError, save
from tavorin.plot.paving import paving_figure, plot_pieces
from tavorin.plot.run_figure import map_limits, plot_band, plot_map, plot_widths, run_figure
from tavorin.plot.sweep_figure import SweepResults, read_results, sweep_figure

__all__ = [
    "PlotError", "SweepResults", "comparison_figure", "consistency", "consistency_figure",
    "full_window", "map_limits", "paving_figure", "plot_band", "plot_map", "plot_pieces",
    "plot_widths", "read_results", "run_figure", "save", "sweep_figure",
]
