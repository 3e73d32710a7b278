"""The description of a table's columns (TOML): for each quantity of data.txt, the column
it is read from or its constant, its unit and its scale, checked whole."""

from __future__ import annotations

import decimal
import os
import tomllib
from dataclasses import dataclass
from decimal import Decimal
from typing import Optional, Union

from tavorin.importer.errors import InputError

PathLike = Union[str, "os.PathLike[str]"]

# Enough digits that rounding the product to a double is the rounding of the exact value.
DECIMAL_CONTEXT = decimal.Context(prec=60)
_PI = Decimal("3.14159265358979323846264338327950288419716939937510582097494459230781640629")
_DEGREE = DECIMAL_CONTEXT.divide(_PI, Decimal(180))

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
    factor = DECIMAL_CONTEXT.multiply(units[unit] if units and unit is not None else Decimal(1), scale)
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
