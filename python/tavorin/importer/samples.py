"""The rows of a table as samples of data.txt: each value the double nearest to what the
text says in Tavorin's units, the time going forward, and data.txt's text of them; the
propulsion that gives the driver a logged speed."""

from __future__ import annotations

import csv
import math
import re
from dataclasses import dataclass
from decimal import Decimal
from typing import Optional, Sequence

from tavorin.importer.description import DECIMAL_CONTEXT, QUANTITIES, Column, Description, PathLike
from tavorin.importer.errors import InputError

MISSING = {"", "nan", "na", "n/a", "null", "none"}
_NUMBER = re.compile(r"[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?\Z")


@dataclass(frozen=True)
class Sample:
    line: int                  # the table's line the row starts on
    values: dict[str, float]   # by quantity, in Tavorin's units


def _value(text: str, column: Column, where: str) -> Decimal:
    stripped = text.strip()
    if stripped.lower() in MISSING:
        raise InputError(f"{where}: {column.column} has no value")
    if not _NUMBER.match(stripped):
        raise InputError(f"{where}: {column.column} is {stripped!r}, not a finite number")
    return Decimal(stripped)


def _tavorin_value(number: Decimal, column: Column) -> float:
    return float(DECIMAL_CONTEXT.multiply(number, column.factor))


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
