"""The programs a sweep's runs call: tavorin, tavorin-simulate and tavorin-sweep-measure."""

from __future__ import annotations

from tavorin.commands import find_program, program_folders
from tavorin.sweep.errors import SweepError

PROGRAMS = ("tavorin", "tavorin-simulate", "tavorin-sweep-measure")


def find_tool(name: str) -> str:
    """The program beside the package (the build tree's tools/ and app/, or an
    installation's bin/), then on PATH."""
    found = find_program(name)
    if found is None:
        raise SweepError(f"{name} was found neither beside {program_folders()[0].parent} nor "
                         "on PATH")
    return found


def find_tools() -> dict[str, str]:
    """Each program of PROGRAMS by its name."""
    return {name: find_tool(name) for name in PROGRAMS}
