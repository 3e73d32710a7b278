"""A mission replayed one sample at a time, with the paving of a step on request."""

from __future__ import annotations

from dataclasses import dataclass
from typing import Iterator, Optional

import numpy as np
import numpy.typing as npt

from tavorin import _core
from tavorin.mission import Mission


@dataclass(frozen=True)
class Step:
    """One step: the row it logs (box, of shape (3, 2), for data_row at time), the box it
    localised at its own sample before predicting (localised), whether the paving kept
    nothing and the state restarted (reset), and with paving=True its kept pieces, shape
    (pieces, 3, 2), none before the window is full."""

    step: int
    dynamic: bool
    localised_row: int
    data_row: int
    time: float
    box: npt.NDArray[np.float64]
    localised: npt.NDArray[np.float64]
    lost: bool
    reset: bool
    paved: bool
    pieces: Optional[npt.NDArray[np.float64]] = None


class Estimator:
    """Steps through a mission as the replay does; the steps together log what
    tavorin.replay logs."""

    def __init__(self, mission: Mission, threads: int = 1, guaranteed: bool = False,
                 sound_window: Optional[bool] = None) -> None:
        self._session = _core.EstimatorSession(mission._input, threads, guaranteed,
                                               sound_window)

    def step(self, paving: bool = False) -> Optional[Step]:
        """Localises the next sample; None once the mission is over (every sample it
        localises done, or the estimate lost)."""
        d = self._session.step(paving)
        return None if d is None else Step(**d)

    def __iter__(self) -> Iterator[Step]:
        while (s := self.step()) is not None:
            yield s

    @property
    def finished(self) -> bool:
        return self._session.finished

    @property
    def state(self) -> npt.NDArray[np.float64]:
        """The state box now, shape (3, 2): predicted to the next sample once the window is
        full."""
        return self._session.state

    @property
    def log(self) -> bytes:
        """The log so far, as info.txt holds it."""
        return self._session.log

    @property
    def table_text(self) -> str:
        return self._session.table
