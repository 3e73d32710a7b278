"""A whole replay, run in C++ with the GIL released, and what it gives back."""

from __future__ import annotations

import io
from dataclasses import dataclass
from typing import TYPE_CHECKING, Optional

import numpy as np
import numpy.typing as npt

from tavorin import _core
from tavorin.evaluation import Evaluation, evaluate_rows
from tavorin.mission import Mission

if TYPE_CHECKING:
    import pandas as pd


@dataclass(frozen=True)
class Run:
    """The estimates of a replay, one row per line of info.txt, in its order.

    boxes has shape (steps, 3, 2); data_row is the sample whose pose a box bounds (the
    localised row while the window fills, the next one after: the box is then predicted),
    time the mission time of data_row. smoothed_boxes, with smooth=True, holds every box
    narrowed by the samples after it."""

    log: bytes
    table_text: str
    step: npt.NDArray[np.int64]
    dynamic: npt.NDArray[np.bool_]
    localised_row: npt.NDArray[np.int64]
    data_row: npt.NDArray[np.int64]
    time: npt.NDArray[np.float64]
    boxes: npt.NDArray[np.float64]
    lost: bool
    reset: npt.NDArray[np.bool_]  # the step restarted from the initial box
    samples: int
    static_steps: int
    dynamic_steps: int
    warnings: list[str]
    window_size: int
    guaranteed: bool
    smoothed_boxes: Optional[npt.NDArray[np.float64]] = None
    smoothed_table_text: Optional[str] = None
    # What each step did: whether it paved, its splits against its budget, the calls of the
    # contraction, the pieces kept, and the data rows of the readings it left out.
    paved: Optional[npt.NDArray[np.bool_]] = None
    splits: Optional[npt.NDArray[np.int64]] = None
    budget: Optional[npt.NDArray[np.int64]] = None
    contractions: Optional[npt.NDArray[np.int64]] = None
    pieces: Optional[npt.NDArray[np.int64]] = None
    outliers: Optional[list[list[int]]] = None
    resets: int = 0

    def table(self) -> pd.DataFrame:
        """The table of estimates (tavorin --csv) as a DataFrame, its columns by name."""
        return _table(self.table_text)

    def smoothed_table(self) -> pd.DataFrame:
        """The table of tavorin --smooth; the run must have been replayed with smooth=True."""
        if self.smoothed_table_text is None:
            raise ValueError("the run was replayed without smooth=True")
        return _table(self.smoothed_table_text)

    def evaluate(self, truth: npt.ArrayLike, smoothed: bool = False) -> Evaluation:
        """How the boxes hold the true pose, truth an array (samples, 4): time x y heading."""
        boxes = self.boxes if not smoothed else self.smoothed_boxes
        if boxes is None:
            raise ValueError("the run was replayed without smooth=True")
        return evaluate_rows(self.localised_row, self.dynamic, boxes, self.lost, truth,
                             self.window_size)


def _table(text: str) -> pd.DataFrame:
    # pandas is imported when a table is asked for, not with the package: the command-line
    # tools never need it.
    import pandas as pd

    # Read back exactly: the table holds the shortest text of each double. The outliers are
    # text, data rows separated by ";", even where a step left out one reading only.
    table = pd.read_csv(io.StringIO(text), float_precision="round_trip",
                        dtype={"outliers": str})
    table["outliers"] = table["outliers"].fillna("")
    return table


def replay(mission: Mission, threads: int = 1, guaranteed: bool = False,
           sound_window: Optional[bool] = None, smooth: bool = False) -> Run:
    """Replays the whole mission as tavorin does: the same log and table byte for byte.
    threads share the pavings (0: the cores, up to 8), guaranteed rounds every bound
    outward, sound_window carries the drift bounds through the window (None: with
    guaranteed), smooth adds the smoothed boxes."""
    r = _core.replay(mission._input, threads, guaranteed, sound_window, smooth)
    rows = r.rows
    smoothed = r.smoothed_rows
    return Run(
        log=r.log, table_text=r.table, step=rows["step"], dynamic=rows["dynamic"],
        localised_row=rows["localised_row"], data_row=rows["data_row"], time=rows["time"],
        boxes=rows["boxes"], lost=r.summary.lost, reset=r.resets,
        samples=r.summary.samples, static_steps=r.summary.static_steps,
        dynamic_steps=r.summary.dynamic_steps, warnings=r.summary.warnings,
        window_size=mission.settings.window_size, guaranteed=guaranteed,
        smoothed_boxes=None if smoothed is None else smoothed["boxes"],
        smoothed_table_text=r.smoothed_table, paved=rows["paved"], splits=rows["splits"],
        budget=rows["budget"], contractions=rows["contractions"], pieces=rows["pieces"],
        outliers=rows["outliers"], resets=r.summary.resets)
