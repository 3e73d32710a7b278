"""A mission folder from a recorded log: a table with named columns (CSV) and a small TOML
description of its columns and units make data.txt; tavorin-map makes observer.txt from an
observer.txt and, when given, a GIS or CAD map.

Each value of data.txt is the double nearest to what the table's text says in Tavorin's
units (seconds, radians, radians per second, the map's unit), computed in decimal to 60
digits from the text itself, and written in its shortest round-trip form, so the replay
reads exactly that double. Nothing is resampled or filled in: a time that does not go
forward, a step longer than the description's max_gap, a missing value or a text that is no
number stops the import, naming the file and the line.

The functions are meant to be imported; main() is the command line of tavorin-import
(python3 -m tavorin.importer).
"""

from __future__ import annotations

import argparse
import csv
import decimal
import math
import os
import re
import subprocess
import sys
import tomllib
from dataclasses import dataclass
from decimal import Decimal
from pathlib import Path
from typing import Any, Optional, Sequence, Union

from tavorin.commands import find_program, printable, program_folders, version_line
from tavorin.staged_output import StagedOutput

PROGRAM = "tavorin-import"
PathLike = Union[str, "os.PathLike[str]"]

# Enough digits that rounding the product to a double is the rounding of the exact value.
_CONTEXT = decimal.Context(prec=60)
_PI = Decimal("3.14159265358979323846264338327950288419716939937510582097494459230781640629")
_DEGREE = _CONTEXT.divide(_PI, Decimal(180))

# The quantities of data.txt in its column order, with the units each may be given in and
# the factor that brings each to Tavorin's.
QUANTITIES: dict[str, Optional[dict[str, Decimal]]] = {
    "time": {"s": Decimal(1), "ms": Decimal("0.001"), "us": Decimal("1e-6"),
             "ns": Decimal("1e-9")},
    "depth": None,
    "beam": {"rad": Decimal(1), "deg": _DEGREE},
    "range": None,
    "heading": {"rad": Decimal(1), "deg": _DEGREE},
    "turn_rate": {"rad/s": Decimal(1), "deg/s": _DEGREE},
    "propulsion": None,
    "extra": None,
}
# A speed column stands in for the propulsion.
SPEED = "speed"
REQUIRED = ["time", "range", "beam", "heading", "turn_rate"]
OPTIONAL_ZERO = ["depth", "extra"]
KEYS = {"column", "value", "unit", "scale", "max_gap"}
MISSING = {"", "nan", "na", "n/a", "null", "none"}
_NUMBER = re.compile(r"[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?\Z")


class InputError(Exception):
    """A table or description that cannot be imported; the message names the file and line."""


@dataclass(frozen=True)
class Column:
    """How one quantity of data.txt is read: from a column of the table or as a constant,
    with the factor of its unit and its scale."""
    name: str                  # the quantity: time, beam, ...
    column: Optional[str]      # the table's column, or None for a constant
    value: Optional[Decimal]   # the constant
    factor: Decimal            # unit factor times scale
    unit: str
    max_gap: Optional[Decimal]  # time only: the longest step, in the column's unit


@dataclass(frozen=True)
class Description:
    columns: dict[str, Column]  # by quantity; "speed" in place of "propulsion" for a speed
    delimiter: str


@dataclass(frozen=True)
class Sample:
    line: int                  # the table's line the row starts on
    values: dict[str, float]   # by quantity, in Tavorin's units


def _number(value: object, where: str) -> Decimal:
    if isinstance(value, bool) or not isinstance(value, (int, Decimal)):
        raise InputError(f"{where} is a number, not {value!r}")
    return Decimal(value)


def _column(path: PathLike, quantity: str, entry: object) -> Column:
    where = f"{path}: [{quantity}]"
    if not isinstance(entry, dict):
        raise InputError(f"{where} is a table: column = \"NAME\" or value = NUMBER")
    unknown = set(entry) - KEYS
    if unknown:
        raise InputError(f"{where}: unknown key {sorted(unknown)[0]!r}; the keys are "
                         + ", ".join(sorted(KEYS)))
    if ("column" in entry) == ("value" in entry):
        raise InputError(f"{where}: give either column = \"NAME\" or value = NUMBER")
    if "column" in entry and not isinstance(entry["column"], str):
        raise InputError(f"{where}: column is the name of a column, a text")
    units = QUANTITIES.get(quantity) if quantity != SPEED else None
    unit = entry.get("unit")
    if units is None and unit is not None:
        raise InputError(f"{where}: takes no unit (its values are in the map's unit, or have "
                         "none); give scale = NUMBER to multiply them")
    if units is not None:
        if unit is None:
            raise InputError(f"{where}: needs its unit, one of " + ", ".join(units))
        if unit not in units:
            raise InputError(f"{where}: unit is one of " + ", ".join(units) + f", not {unit!r}")
    if "max_gap" in entry and quantity != "time":
        raise InputError(f"{where}: max_gap belongs to [time]")
    scale = _number(entry.get("scale", 1), f"{where} scale")
    if quantity == "time" and scale <= 0:
        raise InputError(f"{where}: scale must be above 0 for the time")
    max_gap = None
    if "max_gap" in entry:
        max_gap = _number(entry["max_gap"], f"{where} max_gap")
        if max_gap <= 0:
            raise InputError(f"{where}: max_gap must be above 0")
    factor = _CONTEXT.multiply(units[unit] if units and unit is not None else Decimal(1), scale)
    value = _number(entry["value"], f"{where} value") if "value" in entry else None
    return Column(quantity, entry.get("column"), value, factor, unit or "", max_gap)


def read_description(path: PathLike) -> Description:
    """The description of a table's columns (TOML), checked whole."""
    try:
        with open(path, "rb") as f:
            doc = tomllib.load(f, parse_float=Decimal)
    except OSError as e:
        raise InputError(f"{path}: cannot be read ({e.strerror})")
    except tomllib.TOMLDecodeError as e:
        raise InputError(f"{path}: {e}")
    known = set(QUANTITIES) | {SPEED, "table"}
    unknown = set(doc) - known
    if unknown:
        raise InputError(f"{path}: unknown table [{sorted(unknown)[0]}]; the tables are "
                         + ", ".join(f"[{k}]" for k in QUANTITIES) + f", [{SPEED}], [table]")
    for quantity in REQUIRED:
        if quantity not in doc:
            raise InputError(f"{path}: lacks [{quantity}]")
    if ("propulsion" in doc) == (SPEED in doc):
        raise InputError(f"{path}: give either [propulsion] or [{SPEED}]")
    table = doc.get("table", {})
    if not isinstance(table, dict) or set(table) - {"delimiter"}:
        raise InputError(f"{path}: [table] takes only delimiter = \",\"")
    delimiter = table.get("delimiter", ",")
    if not isinstance(delimiter, str) or len(delimiter) != 1:
        raise InputError(f"{path}: [table] delimiter is one character")
    columns = {q: _column(path, q, doc[q]) for q in doc if q != "table"}
    for quantity in OPTIONAL_ZERO:
        columns.setdefault(quantity, Column(quantity, None, Decimal(0), Decimal(1), "", None))
    return Description(columns, delimiter)


def _value(text: str, column: Column, where: str) -> Decimal:
    stripped = text.strip()
    if stripped.lower() in MISSING:
        raise InputError(f"{where}: {column.column} has no value")
    if not _NUMBER.match(stripped):
        raise InputError(f"{where}: {column.column} is {stripped!r}, not a finite number")
    return Decimal(stripped)


def _tavorin_value(number: Decimal, column: Column) -> float:
    return float(_CONTEXT.multiply(number, column.factor))


def _in_units(numbers: dict[str, Decimal], row: Sequence[str], index: dict[str, int],
              description: Description, where: str) -> dict[str, float]:
    """A row's numbers in Tavorin's units; refuses one too large for a double there."""
    values = {}
    for quantity, column in description.columns.items():
        values[quantity] = _tavorin_value(numbers[quantity], column)
        if not math.isfinite(values[quantity]):
            shown = (f"{column.column} is {row[index[quantity]].strip()!r}"
                     if column.column is not None else f"[{quantity}] value = {numbers[quantity]}")
            raise InputError(f"{where}: {shown}, too large for a double once in Tavorin's units")
    return values


def read_samples(table: PathLike, description: Description) -> list[Sample]:
    """The rows of the table as samples in Tavorin's units, in table order; raises
    InputError naming the line of the first row at fault."""
    try:
        f = open(table, newline="", encoding="utf-8-sig")
    except OSError as e:
        raise InputError(f"{table}: cannot be read ({e.strerror})")
    with f:
        reader = csv.reader(f, delimiter=description.delimiter, strict=True)
        try:
            header = next(reader, None)
            if header is None:
                raise InputError(f"{table}: is empty; its first line names the columns")
            names = [h.strip() for h in header]
            index: dict[str, int] = {}
            for c in description.columns.values():
                if c.column is None:
                    continue
                if names.count(c.column) != 1:
                    found = "twice" if c.column in names else "nowhere"
                    raise InputError(f"{table}:1: the column {c.column!r} of [{c.name}] is named "
                                     f"{found} in the header; its columns are " + ", ".join(names))
                index[c.name] = names.index(c.column)
            samples, previous = [], None
            start = reader.line_num + 1
            for row in reader:
                line, start = start, reader.line_num + 1
                where = f"{table}:{line}"
                if len(row) != len(names):
                    raise InputError(f"{where}: holds {len(row)} fields; the header names "
                                     f"{len(names)}")
                numbers: dict[str, Decimal] = {}
                for c in description.columns.values():
                    if c.column is None:
                        assert c.value is not None  # a constant's
                        numbers[c.name] = c.value
                    else:
                        numbers[c.name] = _value(row[index[c.name]], c, where)
                previous = _check_time(numbers["time"], previous, description.columns["time"],
                                       where)
                samples.append(Sample(line, _in_units(numbers, row, index, description, where)))
        except csv.Error as e:
            raise InputError(f"{table}:{reader.line_num}: {e}")
    if not samples:
        raise InputError(f"{table}: holds a header and no rows")
    return samples


def _check_time(time: Decimal, previous: Optional[Decimal], column: Column,
                where: str) -> Decimal:
    """Refuses a time that does not go forward, or goes forward by more than max_gap."""
    if previous is not None:
        unit = f" {column.unit}" if column.unit else ""
        if time < previous:
            raise InputError(f"{where}: {column.column} is {time}{unit}, before the previous "
                             f"row's {previous}{unit}: the time goes backwards")
        if time == previous:
            raise InputError(f"{where}: {column.column} is {time}{unit}, as in the previous "
                             "row: the time stands still")
        if column.max_gap is not None and time - previous > column.max_gap:
            raise InputError(f"{where}: {column.column} is {time}{unit}, "
                             f"{time - previous}{unit} after the previous row, more than "
                             f"max_gap = {column.max_gap}{unit}")
    return time


def speeds_to_propulsion(times: Sequence[float], speeds: Sequence[float],
                         window_size: int) -> list[float]:
    """The propulsion readings that make the replay's speed the given one: the mission driver
    filters its speed from the propulsion, s <- s + dt 0.5 (p / 12 - s), from 0 at the first
    dynamic sample (window_size), so each dynamic sample's reading is solved for the speed
    given there, with the driver's own arithmetic; the others read 12 times the speed."""
    propulsion = [12 * v for v in speeds]
    s = 0.0
    for k in range(window_size, len(speeds) - 1):
        dt = times[k + 1] - times[k]
        p = (s + (speeds[k] - s) / (dt * 0.5)) / (0.5 / 6.0)
        propulsion[k] = p
        s = s + dt * 0.5 * ((0.5 / 6.0) * p - s)
    return propulsion


def data_text(samples: Sequence[Sample], title: str) -> str:
    """data.txt: its column names and the title as comments, then a sample a line, every
    value in its shortest round-trip form."""
    lines = ["% time depth beam range heading turn_rate propulsion extra", f"% {title}"]
    for s in samples:
        lines.append(" ".join(repr(s.values[q]) for q in QUANTITIES))
    return "\n".join(lines) + "\n"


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


def parser() -> argparse.ArgumentParser:
    """The parser of tavorin-import."""
    parser = argparse.ArgumentParser(
        prog=PROGRAM,
        description="Makes a mission folder (observer.txt, data.txt) from a table with named "
        "columns and a TOML description of them.")
    parser.add_argument("--version", action="version", version=version_line(PROGRAM))
    parser.add_argument("table", metavar="TABLE", help="the log, CSV with a header line")
    parser.add_argument("description", metavar="DESCRIPTION",
                        help="the TOML description of its columns and units")
    parser.add_argument("-o", "--output", required=True, metavar="FOLDER",
                        help="the mission folder to write (made when missing)")
    parser.add_argument("--observer", metavar="FILE",
                        help="an observer.txt whose settings (and map, unless --map) are taken")
    parser.add_argument("--map", metavar="FILE",
                        help="the map: GeoJSON, GeoPackage, Shapefile, DXF or an observer.txt")
    parser.add_argument("--map-scale", metavar="S",
                        help="a GIS or CAD map's coordinates are multiplied by this")
    parser.add_argument("--map-offset", metavar="X,Y", help="then added to them")
    parser.add_argument("--map-layer", metavar="NAME", action="append", default=[],
                        help="read only this layer of the map (repeatable)")
    parser.add_argument("--radius-field", metavar="NAME",
                        help="the attribute whose number makes a point a circle (radius)")
    parser.add_argument("--set", metavar="NAME=VALUE", action="append", default=[],
                        help="override a setting (repeatable)")
    parser.add_argument("-q", "--quiet", action="store_true", help="print nothing on success")
    return parser


def map_arguments(args: argparse.Namespace) -> list[str]:
    """The arguments of tavorin-map that the command line gives."""
    out = []
    for option in ("observer", "map", "map_scale", "map_offset", "radius_field"):
        value = getattr(args, option)
        if value is not None:
            out += [f"--{option.replace('_', '-')}", value]
    for layer in args.map_layer:
        out += ["--map-layer", layer]
    for assignment in args.set:
        out += ["--set", assignment]
    return out


def main(argv: Optional[Sequence[str]] = None) -> int:
    """Runs tavorin-import with the arguments (default: the command line's); 0 when the
    mission is written, 2 on bad input or a bad command line."""
    args = parser().parse_args(argv)
    if args.observer is None and args.map is None:
        print("tavorin-import: give --observer FILE (the settings), --map FILE or both",
              file=sys.stderr)
        return 2
    try:
        samples, notes = import_mission(args.table, args.description, args.output,
                                        map_arguments(args))
    except (InputError, OSError) as e:
        print(f"{PROGRAM}: {printable(e)}", file=sys.stderr)
        return 2
    for note in notes:
        print(f"tavorin-import: note: {note}", file=sys.stderr)
    if not args.quiet:
        times = [s.values["time"] for s in samples]
        gap = max((b - a for a, b in zip(times, times[1:])), default=0)
        print(f"{len(samples)} samples over {times[-1] - times[0]:.6g} s, the longest step "
              f"{gap:.6g} s, written to {args.output}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
