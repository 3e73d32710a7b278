"""What the plotting commands share: a figure written in its formats as a run writes its
files, and the error of a command's input."""

from __future__ import annotations

import os
from typing import Sequence

import matplotlib
from matplotlib.figure import Figure

from tavorin.files import PathLike
from tavorin.staged_output import StagedOutput


class PlotError(ValueError):
    """Input that the command cannot draw; exit status 2."""


def formats(option: str) -> list[str]:
    """PNG, then the formats of a --format option (comma-separated, such as svg,pdf)."""
    return ["png"] + [f for f in option.split(",") if f and f != "png"]


def save(fig: Figure, prefix: PathLike, formats: Sequence[str] = ("png", "svg")) -> list[str]:
    """Writes the figure as prefix.png, prefix.svg (or the formats given), put in place
    together as a replay puts its files (tavorin.staged_output: the folder's lock, each file
    afresh, never through a link, moved in at the end, none when one fails); returns the
    files. Text stays text in an SVG, so that a paper's fonts and edits apply to it."""
    folder, base = os.path.split(os.fsdecode(prefix))
    written = []
    with StagedOutput(folder or ".") as staged:
        with matplotlib.rc_context({"svg.fonttype": "none"}):
            for fmt in formats:
                fig.savefig(staged.create(f"{base}.{fmt}"), format=fmt,
                            dpi=110 if fmt == "png" else None)
                written.append(f"{os.fsdecode(prefix)}.{fmt}")
        staged.commit()
    return written
