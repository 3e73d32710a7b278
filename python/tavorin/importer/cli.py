"""The command line of tavorin-import (python3 -m tavorin.importer)."""

from __future__ import annotations

import argparse
import sys
from typing import Optional, Sequence

from tavorin.commands import printable, version_line
from tavorin.importer.errors import InputError
from tavorin.importer.mission import PROGRAM, import_mission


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
