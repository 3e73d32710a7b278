"""The files of a mission and of a run, read by the readers the programs use (tavorin._core):
observer.txt, data.txt, truth.txt, info.txt and the tables of estimates, the paving table.
Bad input raises InputError (a ValueError) naming the file and the line."""

from __future__ import annotations

import os
from dataclasses import dataclass, fields
from typing import Optional, Union

import numpy as np
import numpy.typing as npt

from tavorin import _core

PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
FloatArray = npt.NDArray[np.float64]
IntArray = npt.NDArray[np.int64]
BoolArray = npt.NDArray[np.bool_]


def read_observer(path: PathLike) -> tuple[_core.Settings, _core.Map]:
    """The settings and the map of an observer.txt."""
    return _core.read_observer(os.fsdecode(path))


def read_observer_title(path: PathLike) -> str:
    """The first comment of an observer.txt, without its "%" ("" when it opens with none):
    a simulated mission's description."""
    return _core.read_observer_title(os.fsdecode(path))


def read_samples(path: PathLike) -> FloatArray:
    """The samples of a data.txt as the replay reads them, shape (n, 8) in its columns
    (tavorin.mission.SAMPLE_COLUMNS): a line that lacks columns repeats the previous one's."""
    return _core.read_samples(os.fsdecode(path))


def read_truth(path: PathLike) -> FloatArray:
    """A truth.txt, shape (samples, 4): time, x, y, heading."""
    return _core.read_truth(os.fsdecode(path))


def read_paving(path: PathLike) -> dict[int, FloatArray]:
    """The table of tavorin --paving: each step that has rows, in the order of its first row,
    to its kept pieces in the order they were kept, shape (pieces, 3, 2)."""
    return _core.read_paving(os.fsdecode(path))


@dataclass(frozen=True)
class Estimates:
    """The steps of a log or of a table of estimates, one a row in file order.

    boxes has shape (steps, 3, 2): x, y and heading bounds, NaN for an empty interval.
    localised_row is the sample each step localised, data_row the sample its box bounds
    (the localised one while the window fills, the next one after: the box is then
    predicted), time that sample's mission time. A table gives data_row and time; for a log
    they come from the window's size and the data file's times, and are None without them.
    The columns of what each step did (paved ... reset, and wall_time with step times) are
    a table's that has them, else None; outliers holds the data rows each step left out."""

    step: IntArray
    dynamic: BoolArray
    localised_row: IntArray
    boxes: FloatArray
    lost: bool
    data_row: Optional[IntArray] = None
    time: Optional[FloatArray] = None
    paved: Optional[BoolArray] = None
    splits: Optional[IntArray] = None
    budget: Optional[IntArray] = None
    contractions: Optional[IntArray] = None
    pieces: Optional[IntArray] = None
    outliers: Optional[list[list[int]]] = None
    reset: Optional[BoolArray] = None
    wall_time: Optional[FloatArray] = None  # seconds

    def __len__(self) -> int:
        return len(self.step)

    def select(self, rows: Union[slice, npt.ArrayLike]) -> Estimates:
        """The steps that rows picks (a slice, a mask or indices), lost as the run's."""
        picked = np.arange(len(self))[rows if isinstance(rows, slice) else np.asarray(rows)]
        columns = {f.name: getattr(self, f.name) for f in fields(self)}
        for name, value in columns.items():
            if isinstance(value, np.ndarray):
                columns[name] = value[picked]
            elif isinstance(value, list):
                columns[name] = [value[k] for k in picked]
        return Estimates(**columns)


def read_estimates(path: PathLike, window_size: Optional[int] = None,
                   times: Optional[npt.ArrayLike] = None) -> Estimates:
    """The steps of an info.txt, or of a table of estimates (tavorin --csv or --smooth), told
    apart by the first line. For a log, window_size pairs each line with the sample its box
    bounds, and times (the data file's time column) give that sample's time, counted from
    the first sample's; without times the data row stands in for it."""
    d = _core.read_estimates(os.fsdecode(path))
    localised = np.asarray(d["localised_row"], dtype=np.int64)
    steps = len(localised)
    step = d["step"] if d["step"] is not None else np.arange(steps, dtype=np.int64)
    data_row, time = d["data_row"], d["time"]
    if data_row is None and window_size is not None:
        data_row = np.where(localised < window_size - 1, localised, localised + 1)
        time = data_row.astype(np.float64)
        sample_times = np.asarray(times if times is not None else [], dtype=np.float64)
        known = data_row < len(sample_times)
        if len(sample_times):
            time[known] = sample_times[data_row[known]] - sample_times[0]
    return Estimates(
        step=np.asarray(step, dtype=np.int64), dynamic=np.asarray(d["dynamic"], dtype=bool),
        localised_row=localised, boxes=d["boxes"], lost=d["lost"],
        data_row=None if data_row is None else np.asarray(data_row, dtype=np.int64),
        time=None if time is None else np.asarray(time, dtype=np.float64),
        paved=d["paved"], splits=d["splits"], budget=d["budget"],
        contractions=d["contractions"], pieces=d["pieces"], outliers=d["outliers"],
        reset=d["reset"], wall_time=d["wall_time"])
