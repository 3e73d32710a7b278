"""The files of a mission and of a run, read by the readers the programs use."""

from __future__ import annotations

import os
from typing import Any, Union

import numpy as np
import numpy.typing as npt

from tavorin import _core

PathLike = Union[str, "os.PathLike[str]"]


def read_observer(path: PathLike) -> tuple[_core.Settings, _core.Map]:
    """The settings and the map of an observer.txt."""
    return _core.read_observer(os.fspath(path))


def read_truth(path: PathLike) -> npt.NDArray[np.float64]:
    """A truth.txt, shape (samples, 4): time, x, y, heading."""
    return _core.read_truth(os.fspath(path))


def read_estimates(path: PathLike) -> dict[str, Any]:
    """The steps of an info.txt, or of a table of estimates (tavorin --csv or --smooth):
    localised_row, dynamic, boxes (steps, 3, 2) and lost."""
    return _core.read_estimates(os.fspath(path))
