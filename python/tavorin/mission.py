"""A mission: the observer's settings, the map and the recorded samples, read from a mission
folder or built from arrays, and checked as a replay checks its files."""

from __future__ import annotations

import os
from typing import Union

import numpy as np
import numpy.typing as npt

from tavorin import _core

PathLike = Union[str, "os.PathLike[str]"]

# The columns of data.txt, in order.
SAMPLE_COLUMNS = ("time", "depth", "beam", "range", "heading", "turn_rate", "propulsion",
                  "extra")


class Mission:
    """A mission ready to replay. Settings and map are copies: change them through
    with_settings(), which holds the result to the limits of observer.txt."""

    def __init__(self, checked: _core.MissionInput) -> None:
        self._input = checked

    @classmethod
    def load(cls, folder: PathLike, **overrides: Union[int, float]) -> Mission:
        """Reads folder/observer.txt and folder/data.txt; overrides replace settings by name,
        as tavorin --set does. Raises InputError (a ValueError) naming the file and the line
        of bad input, ValueError for an override that does not apply."""
        assignments = [f"{name}={_setting_text(value)}" for name, value in overrides.items()]
        return cls(_core.MissionInput.load(os.fspath(folder), assignments))

    @classmethod
    def from_arrays(cls, settings: _core.Settings, map: _core.Map,
                    samples: npt.ArrayLike, name: str = "<arrays>") -> Mission:
        """A mission from an array of shape (n, 8) in the columns of data.txt (SAMPLE_COLUMNS);
        name stands for the data file in messages, which count its rows from 1."""
        return cls(_core.MissionInput.from_arrays(settings, map, np.asarray(samples, float),
                                                  name))

    def with_settings(self, **changes: Union[int, float]) -> Mission:
        """The same map and samples with some settings changed by name."""
        settings = self.settings
        for name, value in changes.items():
            settings.assign(f"{name}={_setting_text(value)}")
        return Mission.from_arrays(settings, self.map, self.samples, str(self.source))

    @property
    def settings(self) -> _core.Settings:
        return self._input.settings

    @property
    def map(self) -> _core.Map:
        return self._input.map

    @property
    def samples(self) -> npt.NDArray[np.float64]:
        """The samples, shape (n, 8), in the columns of data.txt."""
        return self._input.samples

    @property
    def source(self) -> str:
        """The data file, or what the samples came from."""
        return str(self._input.source)

    @property
    def warnings(self) -> list[str]:
        """The lines of data.txt that the reading repaired, as tavorin warns of them."""
        return self._input.warnings

    def __repr__(self) -> str:
        return f"<Mission {self.source}: {len(self.samples)} samples>"


def _setting_text(value: Union[int, float]) -> str:
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise ValueError(f"a setting takes a number, not {value!r}")
    return repr(value) if isinstance(value, float) else str(value)
