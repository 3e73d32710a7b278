"""The simulator of tavorin-simulate: a built-in scenario, or a map and a path of one's own,
with its options, simulated into a mission and its true trajectory."""

from __future__ import annotations

import os
from dataclasses import dataclass
from typing import Optional, Sequence, Union

import numpy as np
import numpy.typing as npt

from tavorin import _core
from tavorin.mission import Mission, PathLike, _setting_text


def scenarios() -> dict[str, str]:
    """The built-in scenarios, by name, with their descriptions."""
    return dict(_core.scenarios())


@dataclass(frozen=True)
class Simulation:
    mission: Mission
    truth: npt.NDArray[np.float64]  # (samples, 4): time, x, y, heading
    _simulated: _core.Simulated

    def write(self, folder: PathLike) -> None:
        """Writes observer.txt, data.txt and truth.txt as tavorin-simulate does."""
        self._simulated.write(os.fspath(folder))


def simulate(scenario: str = "pool", seed: int = 1, samples: int = 0,
             map: Optional[_core.Map] = None, settings: Optional[_core.Settings] = None,
             path: Sequence[tuple[float, float]] = (), still: int = 0,
             period: Optional[float] = None, jitter: Optional[float] = None,
             range_noise: Optional[float] = None, heading_noise: Optional[float] = None,
             outliers: Optional[float] = None, drift: float = 0.0, drift_hold: int = 0,
             clearance: Optional[float] = None, **overrides: Union[int, float]) -> Simulation:
    """A simulated mission, as tavorin-simulate makes it. scenario names a built-in one (""
    for a map and a path of one's own, which map, settings and path then give); samples 0
    takes about 60 time units; still holds the vehicle still for so many samples (at least
    window_size); period and jitter set the sampling; range_noise and heading_noise the
    largest sensor errors; outliers the chance of a wrong range; drift moves the truth off
    the motion model by up to that share of the drift bounds (drift_hold: the sign held for
    so many samples); clearance the least distance to the map; overrides replace settings
    by name. Raises ValueError for an option out of its range, RuntimeError for a path the
    vehicle cannot follow."""
    changes = _core.ScenarioOptions()
    changes.assignments = [f"{name}={_setting_text(value)}" for name, value in overrides.items()]
    changes.still = still
    changes.drift, changes.drift_hold = drift, drift_hold
    for name, value in (("period", period), ("jitter", jitter), ("range_noise", range_noise),
                        ("heading_noise", heading_noise), ("outliers", outliers),
                        ("clearance", clearance)):
        if value is not None:
            setattr(changes, name, value)
    s = _core.simulate(scenario, seed, samples, map, settings, list(path), changes)
    return Simulation(Mission(s.mission), s.truth, s)
