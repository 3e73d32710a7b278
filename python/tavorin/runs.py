"""A replayed run read back from its folder, for figures: the mission's settings, map and
description, the estimates of the log or of the table, and the truth when there is one;
and the boxes held against the truth, the heading up to whole turns."""

from __future__ import annotations

import math
import os
from dataclasses import dataclass
from typing import Optional

import numpy as np
import numpy.typing as npt

from tavorin import _core
from tavorin.files import (BoolArray, Estimates, FloatArray, PathLike, read_estimates,
                           read_observer, read_observer_title, read_samples, read_truth)


@dataclass(frozen=True)
class RunFiles:
    """A run as its files hold it. truth has shape (samples, 4): time, x, y, heading."""

    settings: _core.Settings
    map: _core.Map
    title: str  # the first comment of observer.txt
    estimates: Estimates
    truth: Optional[FloatArray] = None


def _join(folder: PathLike, name: str) -> str:
    return os.path.join(os.fsdecode(folder), name)


def load_run(folder: PathLike, mission: Optional[PathLike] = None,
             log: Optional[PathLike] = None, table: Optional[PathLike] = None,
             truth: Optional[PathLike] = None, observer: Optional[PathLike] = None) -> RunFiles:
    """Reads a run: observer.txt (or observer), data.txt and truth.txt from the mission
    folder (default: the run folder), the estimates from table, else log, else the run
    folder's estimates.csv when there is one, else its info.txt. A log's lines (and the rows
    of a table without data_row and time) are paired with the samples of data.txt by the
    window's size."""
    mission = mission if mission is not None else folder
    observer = observer if observer is not None else _join(mission, "observer.txt")
    settings, map = read_observer(observer)
    if table is None and log is None:
        candidate = _join(folder, "estimates.csv")
        if os.path.exists(candidate):
            table = candidate
        else:
            log = _join(folder, "info.txt")
    data = _join(mission, "data.txt")
    times = read_samples(data)[:, 0] if os.path.exists(data) else None
    source = table if table is not None else log
    assert source is not None
    estimates = read_estimates(source, settings.window_size, times)
    truth_path = truth if truth is not None else _join(mission, "truth.txt")
    poses = read_truth(truth_path) if os.path.exists(truth_path) else None
    return RunFiles(settings, map, read_observer_title(observer), estimates, poses)


def true_heading_near(heading: npt.ArrayLike, interval: npt.ArrayLike) -> FloatArray:
    """The true heading shifted by whole turns to lie as near the interval (lo, hi along
    the last axis) as it can; an empty interval (NaN) leaves it as it is."""
    h = np.asarray(heading, dtype=np.float64)
    bounds = np.asarray(interval, dtype=np.float64)
    centre = (bounds[..., 0] + bounds[..., 1]) / 2
    turns = np.round((h - centre) / (2 * math.pi))
    return np.where(np.isnan(centre), h, h - 2 * math.pi * np.nan_to_num(turns))


def truth_at(estimates: Estimates, truth: npt.ArrayLike) -> tuple[FloatArray, BoolArray]:
    """The true pose at each step's data row, shape (steps, 4), and whether the truth holds
    that row (NaN rows where it does not)."""
    poses = np.asarray(truth, dtype=np.float64)
    rows = estimates.data_row if estimates.data_row is not None else estimates.localised_row
    known = rows < len(poses)
    at = np.full((len(rows), 4), np.nan)
    at[known] = poses[rows[known]]
    return at, known


def holds(boxes: npt.ArrayLike, poses: npt.ArrayLike) -> BoolArray:
    """Whether each box (steps, 3, 2) holds its pose (steps, 4: time, x, y, heading), the
    heading up to whole turns; an empty box holds nothing."""
    b = np.asarray(boxes, dtype=np.float64)
    p = np.asarray(poses, dtype=np.float64)
    values = np.stack([p[:, 1], p[:, 2], true_heading_near(p[:, 3], b[:, 2])], axis=1)
    with np.errstate(invalid="ignore"):
        inside = (b[:, :, 0] <= values) & (values <= b[:, :, 1])
    return np.asarray(inside.all(axis=1), dtype=bool)
