"""Pictures of the table of tavorin --paving: the kept pieces of one step's paving, in x
and y over the map, and in x and heading, with their hull, as the paving pane draws them
(each kept piece filled red, the hull outlined in green), at the scale of the pieces.
"""

from __future__ import annotations

from typing import Any, Optional

import numpy as np
from matplotlib.collections import PatchCollection
from matplotlib.figure import Figure
from matplotlib.patches import Rectangle

from tavorin import _core
from tavorin.files import FloatArray

Axes = Any  # matplotlib's, which Debian ships without types


def _hull(pieces: FloatArray, k: int) -> tuple[float, float]:
    return float(pieces[:, k, 0].min()), float(pieces[:, k, 1].max())


def plot_pieces(ax: Axes, pieces: FloatArray, across: int, up: int,
                map: Optional[_core.Map] = None) -> None:
    """The pieces' (pieces, 3, 2) projections on coordinates across and up (0 x, 1 y,
    2 heading), filled red and edged in blue, their hull outlined in green; the map's walls
    when given."""
    rectangles = [Rectangle((p[across, 0], p[up, 0]), p[across, 1] - p[across, 0],
                            p[up, 1] - p[up, 0]) for p in pieces]
    ax.add_collection(PatchCollection(rectangles, facecolor="red", edgecolor="blue",
                                      linewidth=0.4))
    (x0, x1), (y0, y1) = _hull(pieces, across), _hull(pieces, up)
    ax.add_patch(Rectangle((x0, y0), x1 - x0, y1 - y0, fill=False, edgecolor="green",
                           linewidth=1.5, label="hull"))
    if map is not None:
        for x_a, y_a, x_b, y_b in map.segments:
            ax.plot([x_a, x_b], [y_a, y_b], color="0.2", linewidth=2)
    pad_x, pad_y = 0.15 * (x1 - x0) or 0.01, 0.15 * (y1 - y0) or 0.01
    ax.set_xlim(x0 - pad_x, x1 + pad_x)
    ax.set_ylim(y0 - pad_y, y1 + pad_y)
    ax.grid(True, linewidth=0.3)


def paving_figure(pieces: FloatArray, step: int, map: Optional[_core.Map] = None,
                  title: str = "") -> Figure:
    """The kept pieces (pieces, 3, 2) of one step in x and y (over the map's walls when
    given) and in x and heading."""
    pieces = np.asarray(pieces, dtype=np.float64)
    fig = Figure(figsize=(12, 5), layout="constrained")
    xy, xh = fig.subplots(1, 2)
    plot_pieces(xy, pieces, 0, 1, map)
    xy.set_xlabel("x (map units)")
    xy.set_ylabel("y (map units)")
    plot_pieces(xh, pieces, 0, 2)
    xh.set_xlabel("x (map units)")
    xh.set_ylabel("heading (rad)")
    xy.legend(loc="upper right", fontsize=8)
    (x0, x1), (y0, y1), (h0, h1) = (_hull(pieces, k) for k in range(3))
    fig.suptitle(title or f"Step {step}: {len(pieces)} kept pieces, hull x [{x0:.6g}, {x1:.6g}], "
                 f"y [{y0:.6g}, {y1:.6g}], heading [{h0:.6g}, {h1:.6g}]", fontsize=11)
    return fig
