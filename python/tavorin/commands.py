"""What the package's command-line tools (tavorin.plot, tavorin.sweep, tavorin.importer)
share: the line of --version, the programs of the build or installation they run, and
paths and messages shown as text."""

from __future__ import annotations

import os
import shutil
from pathlib import Path
from typing import Optional

from tavorin import _core


def version_line(program: str) -> str:
    """PROGRAM VERSION (commit COMMIT), as every program's --version prints it."""
    return _core.version_line(program)


def printable(text: object) -> str:
    """A path or message as it can be shown: bytes that are no UTF-8 as \\xNN."""
    if isinstance(text, bytes):
        return text.decode("utf-8", "backslashreplace")
    return str(text).encode("utf-8", "surrogateescape").decode("utf-8", "backslashreplace")


def program_folders() -> list[Path]:
    """Where the programs lie beside this package: in a build tree, the package is
    BUILD/python/tavorin and the programs are in BUILD/tools and BUILD/app; installed, it is
    PREFIX/lib.../python3.X/dist-packages/tavorin and they are in PREFIX/bin."""
    package_root = Path(__file__).resolve().parent.parent
    folders = [package_root.parent / "tools", package_root.parent / "app"]
    folders += [ancestor / "bin" for ancestor in list(package_root.parents)[:4]]
    return folders


def find_program(name: str) -> Optional[str]:
    """The program beside this package (program_folders), else on PATH; None when there is
    none."""
    for folder in program_folders():
        candidate = folder / name
        if candidate.is_file() and os.access(candidate, os.X_OK):
            return str(candidate)
    return shutil.which(name)
