"""The sweep file (TOML, examples/sweep/README.md) and the plan it makes: the missions
(folders, scenarios, maps and paths of one's own, with their seeds), the settings of every
run (a grid and a list of cases), each run's folder, checked whole before the first run."""

from __future__ import annotations

import itertools
import math
import re
import tomllib
from dataclasses import dataclass, field
from pathlib import Path
from typing import Any, Optional, Sequence, Union

from tavorin import _core
from tavorin.commands import printable
from tavorin.sweep.errors import SweepError

# A plan of more runs than this is refused before it is built.
MAX_RUNS = 1_000_000
TOP_KEYS = {"output", "threads", "draw", "smooth", "missions", "grid", "cases"}
MISSION_KEYS = {"folder", "scenario", "map", "observer", "path", "seeds", "samples", "set", "name",
                "drift", "drift_hold", "clearance", "still", "period", "outliers"}
# The files of a mission of one's own map, passed to tavorin-simulate: key and option.
SIMULATOR_FILES = [("map", "--map"), ("observer", "--observer"), ("path", "--path")]
# The simulator's options a scenario entry may give: key, option, whether a whole number.
SIMULATOR_OPTIONS = [("drift", "--drift", False), ("drift_hold", "--drift-hold", True),
                     ("clearance", "--clearance", False), ("still", "--still", True),
                     ("period", "--period", False), ("outliers", "--outliers", False)]
# How a run is replayed, swept beside the settings of observer.txt: name, value, options.
RUN_OPTIONS: dict[str, dict[str, list[str]]] = {
    "window": {"plain": ["--no-sound-window"], "sound": ["--sound-window"]},
    "rounding": {"nearest": [], "outward": ["--guaranteed"]},
}


@dataclass(frozen=True)
class Mission:
    """One mission of the sweep: a folder, or one seed of a simulated mission (a scenario,
    or a map and a path of one's own) with what tavorin-simulate is given."""

    label: str  # the first part of its runs' names: the mission, and the seed
    mission: str  # the name shared by its seeds
    folder: Optional[str] = None
    scenario: Optional[str] = None
    seed: Optional[int] = None
    samples: Optional[int] = None
    simulator_set: Optional[list[str]] = None
    simulator_options: list[str] = field(default_factory=list)


@dataclass(frozen=True)
class Run(Mission):
    """One run: a mission with one combination of settings (NAME: value text), in the
    folder OUT/runs/RUN."""

    run: str = ""
    settings: dict[str, str] = field(default_factory=dict)

    def describe(self) -> dict[str, Any]:
        """What the run is, as its result.json keeps it: a result belongs to the run that
        describes itself the same way."""
        described = {"run": self.run, "mission": self.mission, "folder": self.folder,
                     "scenario": self.scenario, "seed": self.seed, "samples": self.samples,
                     "simulator_set": self.simulator_set, "settings": self.settings}
        # Only when there are any, so that the results of sweeps without them still belong.
        if self.simulator_options:
            described["simulator_options"] = self.simulator_options
        return described


@dataclass(frozen=True)
class Plan:
    """A sweep's output folder, its options and its runs in the order of the file."""

    output: str
    threads: int
    draw: bool
    smooth: bool
    setting_names: list[str]
    runs: list[Run]


def safe_name(text: str) -> str:
    """A name that stays one folder inside the runs' folder: every character but letters,
    digits and . , = + - _ becomes _, and so does a leading dot."""
    name = re.sub(r"[^A-Za-z0-9.,=+_-]", "_", text)
    return "_" + name[1:] if name.startswith(".") else name or "_"


def check_mission_folder(folder: Path, where: str) -> None:
    """Refuses a mission folder that is missing or lacks its files, before any run."""
    if not folder.is_dir():
        raise SweepError(f"{where}: the mission folder {printable(folder)} is missing")
    for name in ("observer.txt", "data.txt"):
        if not (folder / name).is_file():
            raise SweepError(f"{where}: the mission folder {printable(folder)} holds no {name}")


def check_plan_size(count: int, what: str, where: str) -> None:
    if count > MAX_RUNS:
        raise SweepError(f"{where}: {what} make {count} runs, more than the {MAX_RUNS} a sweep "
                         "may hold; split it into several sweeps")


def confined_run_folder(out: Union[str, Path], name: str, where: str) -> Path:
    """The run's folder, OUT/runs/NAME, checked to lie inside OUT/runs once resolved."""
    runs = (Path(out) / "runs").resolve()
    folder = (runs / name).resolve()
    if not folder.is_relative_to(runs) or folder == runs:
        raise SweepError(f"{where}: the run {printable(name)} would lie outside {runs}")
    return folder


def setting_text(value: object, where: str) -> str:
    """A setting's value as --set takes it."""
    if isinstance(value, bool) or not isinstance(value, (int, float, str)):
        raise SweepError(f"{where}: a setting takes a number, not {value!r}")
    return repr(value) if isinstance(value, float) else str(value)


def seed_list(seeds: object, where: str) -> list[int]:
    """A list of seeds, or { first = N, count = M }."""
    if isinstance(seeds, list) and seeds and all(
        isinstance(s, int) and not isinstance(s, bool) and s >= 0 for s in seeds
    ):
        return seeds
    if isinstance(seeds, dict) and set(seeds) == {"first", "count"}:
        first, count = seeds["first"], seeds["count"]
        if all(isinstance(v, int) and not isinstance(v, bool) for v in (first, count)):
            if count > MAX_RUNS:
                raise SweepError(f"{where}: seeds count = {count} is more than the {MAX_RUNS} "
                                 "runs a sweep may hold; split it into several sweeps")
            if first >= 0 and count >= 1:
                return list(range(first, first + count))
    raise SweepError(
        f"{where}: seeds is a list of whole numbers of 0 or more, or "
        "{ first = N, count = M }"
    )


def _simulator_options(entry: dict[str, Any], base: Path, at: str) -> list[str]:
    """The options of tavorin-simulate that a mission entry gives: its files, then the
    options of SIMULATOR_OPTIONS."""
    options = []
    for key, option in SIMULATOR_FILES:
        if key in entry:
            if not isinstance(entry[key], str):
                raise SweepError(f"{at}: {key} is a file, relative to the sweep file")
            options += [option, str((base / entry[key]).resolve())]
    for key, option, whole in SIMULATOR_OPTIONS:
        if key not in entry:
            continue
        value = entry[key]
        if (isinstance(value, bool) or not isinstance(value, (int, float))
                or (whole and not isinstance(value, int)) or value < 0):
            kind = "a whole number" if whole else "a number"
            raise SweepError(f"{at}: {key} is {kind} of 0 or more, not {value!r}")
        options += [option, str(value)]
    return options


def _simulated(entry: dict[str, Any], base: Path, at: str, where: str,
               count: int) -> list[Mission]:
    """The seeds of a simulated mission entry; count is the missions before it."""
    if "scenario" not in entry and not ("map" in entry or "observer" in entry):
        raise SweepError(f"{at}: a path of one's own needs a map (map or observer)")
    scenario = entry.get("scenario")
    seeds = seed_list(entry.get("seeds", [0]), at)
    samples = entry.get("samples")
    if samples is not None and (not isinstance(samples, int) or samples < 1):
        raise SweepError(f"{at}: samples is a whole number of 1 or more")
    simulated = entry.get("set", {})
    if not isinstance(simulated, dict):
        raise SweepError(f"{at}: set is a table of settings, {{ window_size = 20 }}")
    sim_set = [f"{k}={setting_text(v, at)}" for k, v in simulated.items()]
    sim_options = _simulator_options(entry, base, at)
    own = entry.get("map", entry.get("observer", ""))
    name = safe_name(str(entry.get("name", scenario or Path(own).stem)))
    check_plan_size(count + len(seeds), "the missions and their seeds", where)
    return [Mission(label=f"{name}-seed{seed}", mission=name, scenario=scenario, seed=seed,
                    samples=samples, simulator_set=sim_set, simulator_options=sim_options)
            for seed in seeds]


def read_missions(entries: object, base: Path, where: str) -> list[Mission]:
    """The [[missions]] entries, each seed of a simulated one a mission of its own."""
    if not isinstance(entries, list) or not entries:
        raise SweepError(f"{where}: needs at least one [[missions]] entry")
    missions: list[Mission] = []
    for n, entry in enumerate(entries, 1):
        at = f"{where}: missions entry {n}"
        unknown = set(entry) - MISSION_KEYS
        if unknown:
            raise SweepError(f"{at}: unknown key {sorted(unknown)[0]!r}; the keys are "
                             + ", ".join(sorted(MISSION_KEYS)))
        simulated = "scenario" in entry or "path" in entry
        if ("folder" in entry) == simulated:
            raise SweepError(f"{at}: give either folder or scenario, or map and path")
        if "folder" not in entry:
            missions += _simulated(entry, base, at, where, len(missions))
            continue
        if set(entry) - {"folder", "name"}:
            raise SweepError(f"{at}: a folder takes no seeds, samples, set or simulator "
                             "options")
        folder = (base / entry["folder"]).resolve()
        check_mission_folder(folder, at)
        name = safe_name(str(entry.get("name", Path(entry["folder"]).name)))
        missions.append(Mission(label=name, mission=name, folder=str(folder)))
    labels = [m.label for m in missions]
    for label in labels:
        if labels.count(label) > 1:
            raise SweepError(f"{where}: two missions are named {label!r}; give one a name = ...")
    return missions


def read_combinations(doc: dict[str, Any], where: str) -> list[dict[str, str]]:
    """The settings of every run: each grid point (the last name changing fastest) merged
    with each case, in file order."""
    grid = doc.get("grid", {})
    if not isinstance(grid, dict):
        raise SweepError(f"{where}: [grid] is a table of lists, window_size = [10, 20]")
    axes = []
    for name, values in grid.items():
        if not isinstance(values, list) or not values:
            raise SweepError(f"{where}: grid.{name} is a list of one value or more")
        axes.append([(name, setting_text(v, f"{where}: grid.{name}")) for v in values])
    cases = doc.get("cases", [{}])
    if not isinstance(cases, list) or not all(isinstance(c, dict) for c in cases):
        raise SweepError(f"{where}: [[cases]] are tables of settings")
    check_plan_size(math.prod(len(a) for a in axes) * len(cases), "the grid and the cases",
                    where)
    combinations = []
    for point in itertools.product(*axes):
        for n, case in enumerate(cases, 1):
            merged = dict(point)
            for name, value in case.items():
                merged[name] = setting_text(value, f"{where}: cases entry {n}, {name}")
            combinations.append(merged)
    return combinations


def check_names(combinations: Sequence[dict[str, str]], where: str) -> None:
    """Every name a setting of observer.txt (as --set knows them) or a run option."""
    known = _core.Settings.names()
    for combination in combinations:
        for name, value in combination.items():
            if name in RUN_OPTIONS:
                if value not in RUN_OPTIONS[name]:
                    raise SweepError(f"{where}: {name} is one of "
                                     + ", ".join(repr(v) for v in RUN_OPTIONS[name])
                                     + f", not {value!r}")
            elif name not in known:
                raise SweepError(f"{where}: unknown setting {name!r}; the settings are "
                                 + ", ".join(known) + ", and the run options "
                                 + ", ".join(RUN_OPTIONS))


def settings_label(settings: dict[str, str]) -> str:
    """The second part of a run's name: its settings, as a folder's name."""
    if not settings:
        return "as-in-observer.txt"
    return safe_name(",".join(f"{k}={v}" for k, v in settings.items()))


def _options(doc: dict[str, Any], where: str) -> tuple[int, bool, bool]:
    threads = doc.get("threads", 1)
    if isinstance(threads, bool) or not isinstance(threads, int) or threads < 0:
        raise SweepError(f"{where}: threads is a whole number of 0 or more")
    draw = doc.get("draw", False)
    if not isinstance(draw, bool):
        raise SweepError(f"{where}: draw is true or false")
    smooth = doc.get("smooth", False)
    if not isinstance(smooth, bool):
        raise SweepError(f"{where}: smooth is true or false")
    return threads, draw, smooth


def read_document(path: Path) -> dict[str, Any]:
    """The sweep file's TOML, its top-level keys checked."""
    where = str(path)
    try:
        with open(path, "rb") as f:
            doc = tomllib.load(f)
    except OSError as e:
        raise SweepError(f"{where}: cannot be read ({e.strerror})")
    except UnicodeDecodeError as e:
        raise SweepError(f"{where}: is not UTF-8 text (byte {e.start}), as TOML must be")
    except tomllib.TOMLDecodeError as e:
        raise SweepError(f"{where}: {e}")
    unknown = set(doc) - TOP_KEYS
    if unknown:
        raise SweepError(f"{where}: unknown key {sorted(unknown)[0]!r}; the keys are "
                         + ", ".join(sorted(TOP_KEYS)))
    return doc


def read_sweep(path: Union[str, Path], output: Optional[Union[str, Path]] = None) -> Plan:
    """The plan of a sweep: its output folder (output, else the file's, else the file's name
    with .sweep beside it), its options and its runs in order. Raises SweepError naming the
    file and what is wrong."""
    path = Path(path)
    where = str(path)
    doc = read_document(path)
    base = path.resolve().parent
    threads, draw, smooth = _options(doc, where)
    missions = read_missions(doc.get("missions"), base, where)
    combinations = read_combinations(doc, where)
    check_names(combinations, where)
    out = Path(output) if output else base / doc.get("output", path.stem + ".sweep")
    setting_names = list(dict.fromkeys(k for c in combinations for k in c))
    check_plan_size(len(missions) * len(combinations), "the missions and the settings", where)
    runs, names = [], set()
    for m in missions:
        for settings in combinations:
            name = f"{m.label}/{settings_label(settings)}"
            if name in names:
                raise SweepError(f"{where}: the run {name} comes twice; the cases and the "
                                 "grid give the same settings (or names that differ only in "
                                 "characters a folder name cannot hold)")
            names.add(name)
            confined_run_folder(out, name, where)
            runs.append(Run(**vars(m), run=name, settings=settings))
    return Plan(output=str(out.resolve()), threads=threads, draw=draw, smooth=smooth,
                setting_names=setting_names, runs=runs)
