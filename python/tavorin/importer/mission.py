"""A mission folder from a table and its description: data.txt from the samples,
observer.txt through tavorin-map, both put in place together."""

from __future__ import annotations

import subprocess
from pathlib import Path
from typing import Sequence

from tavorin.commands import find_program, program_folders, version_line
from tavorin.importer.description import SPEED, PathLike, read_description
from tavorin.importer.errors import InputError
from tavorin.importer.samples import Sample, data_text, read_samples, speeds_to_propulsion
from tavorin.staged_output import StagedOutput

PROGRAM = "tavorin-import"


def find_tool(name: str) -> str:
    """Beside this package (a build's tools/, an installation's bin/), then on PATH."""
    found = find_program(name)
    if found is None:
        raise InputError(f"{name} was found neither beside {program_folders()[0].parent} nor "
                         "on PATH")
    return found


def observer_text(map_arguments: Sequence[str]) -> str:
    """observer.txt as tavorin-map writes it from its arguments (--observer, --map and the
    map options, --set)."""
    done = subprocess.run([find_tool("tavorin-map"), "-q"] + list(map_arguments),
                          capture_output=True, text=True, errors="replace")
    if done.returncode != 0:
        said = done.stderr.strip().removeprefix("tavorin-map: ")
        raise InputError(said or f"tavorin-map exited with {done.returncode}")
    return done.stdout


def window_size_of(observer: str) -> int:
    """The first record of an observer.txt's text."""
    for line in observer.splitlines():
        if not line.startswith("%"):
            return int(line.split()[0])
    raise InputError("tavorin-map wrote no settings")


def _write(folder: Path, files: Sequence[tuple[str, str]]) -> None:
    """The files put in place together, as a replay puts its files: the folder's lock, each
    file afresh, never through a link, moved in at the end."""
    with StagedOutput(folder) as staged:
        for name, text in files:
            staged.create(name, "w").write(text)
        staged.commit()


def import_mission(table: PathLike, description_file: PathLike, folder: PathLike,
                   map_arguments: Sequence[str]) -> tuple[list[Sample], list[str]]:
    """Writes FOLDER/observer.txt and FOLDER/data.txt; returns the samples and the notes
    worth telling (motion in the static phase)."""
    description = read_description(description_file)
    samples = read_samples(table, description)
    observer = observer_text(map_arguments)
    window = window_size_of(observer)
    if SPEED in description.columns:
        times = [s.values["time"] for s in samples]
        speeds = [s.values[SPEED] for s in samples]
        for s, p in zip(samples, speeds_to_propulsion(times, speeds, window)):
            s.values["propulsion"] = p
    notes = []
    moving = [s for s in samples[:window]
              if s.values["turn_rate"] != 0 or s.values.get(SPEED, 0) != 0]
    if moving:
        notes.append(f"the first {window} samples make the static phase, in which the replay "
                     f"takes the vehicle to hold still; {len(moving)} of them hold a turn rate "
                     f"or speed, from line {moving[0].line}")
    title = f"imported by {version_line(PROGRAM)} from {table} with {description_file}"
    _write(Path(folder), [("observer.txt", observer), ("data.txt", data_text(samples, title))])
    return samples, notes
