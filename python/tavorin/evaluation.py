"""How well boxes hold a true trajectory, as tavorin-evaluate counts it: the heading up to
whole turns, widths over the steps with a full window."""

from __future__ import annotations

from dataclasses import dataclass

import numpy as np
import numpy.typing as npt

from tavorin import _core
from tavorin.files import Estimates


@dataclass(frozen=True)
class Widths:
    median: float
    p90: float
    max: float


@dataclass(frozen=True)
class Evaluation:
    steps: int
    contained: int
    x_contained: int
    y_contained: int
    heading_contained: int
    empty_steps: int
    first_miss: int  # the localised row of the first box that misses the truth, or -1
    measured_steps: int
    x: Widths
    y: Widths
    heading: Widths
    lost: bool

    @property
    def containment(self) -> float:
        """The share of the boxes that hold the true pose."""
        return self.contained / self.steps if self.steps else 0.0


def evaluate_rows(localised_row: npt.ArrayLike, dynamic: npt.ArrayLike, boxes: npt.ArrayLike,
                  lost: bool, truth: npt.ArrayLike, window_size: int) -> Evaluation:
    e = _core.evaluate([int(v) for v in np.asarray(localised_row)],
                       [bool(v) for v in np.asarray(dynamic)], np.asarray(boxes, float), lost,
                       np.asarray(truth, float), window_size)
    return Evaluation(
        steps=e.steps, contained=e.contained, x_contained=e.x_contained,
        y_contained=e.y_contained, heading_contained=e.heading_contained,
        empty_steps=e.empty_steps, first_miss=e.first_miss, measured_steps=e.measured_steps,
        x=Widths(e.x.median, e.x.p90, e.x.max), y=Widths(e.y.median, e.y.p90, e.y.max),
        heading=Widths(e.heading.median, e.heading.p90, e.heading.max), lost=e.lost)


def evaluate(estimates: Estimates, truth: npt.ArrayLike, window_size: int) -> Evaluation:
    """The evaluation of the steps read by read_estimates (a log or a table of estimates)."""
    return evaluate_rows(estimates.localised_row, estimates.dynamic, estimates.boxes,
                         estimates.lost, truth, window_size)
