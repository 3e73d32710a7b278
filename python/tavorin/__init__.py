"""Tavorin from Python: replay a recorded mission of an underwater vehicle and localise it
with interval analysis, step by step or whole, and get the boxes as numpy arrays and the
tables as pandas DataFrames.

    >>> import tavorin
    >>> mission = tavorin.Mission.load("examples/pool")
    >>> run = tavorin.replay(mission)
    >>> truth = tavorin.read_truth("examples/pool/truth.txt")
    >>> run.evaluate(truth).containment
    1.0

The computation is the C++ core's (tavorin._core); these modules only convert. The
command-line tools are modules too: python3 -m tavorin.plot (tavorin-plot), python3 -m
tavorin.sweep (tavorin-sweep), python3 -m tavorin.importer (tavorin-import). Boxes are
arrays of shape (..., 3, 2): x, y and the heading, each a lower and an upper bound, NaN
bounds for an empty interval. Lengths are in the map's unit, angles in radians from the x
axis towards the y axis, times in the unit of data.txt's time column.
"""

from tavorin import _core
from tavorin._core import Box, Interval, InputError, Map, Settings, nearest, outward
from tavorin.evaluation import Evaluation, evaluate
from tavorin.estimator import Estimator, Step
from tavorin.files import (Estimates, read_estimates, read_observer, read_observer_title,
                           read_paving, read_samples, read_truth)
from tavorin.mission import Mission
from tavorin.run import Run, replay
from tavorin.simulation import Simulation, scenarios, simulate

__version__ = _core.__version__

__all__ = [
    "Box", "Estimates", "Estimator", "Evaluation", "InputError", "Interval", "Map", "Mission",
    "Run", "Settings", "Simulation", "Step", "evaluate", "nearest", "outward", "read_estimates",
    "read_observer", "read_observer_title", "read_paving", "read_samples", "read_truth",
    "replay", "scenarios", "simulate",
]
