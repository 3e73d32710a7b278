"""The picture of one replayed run: the estimate of x, y and heading as bands over time with
the true trajectory, the boxes and the true path on the map, and the widths over time.

Figures are matplotlib Figures made without pyplot, so that no backend is chosen: save one
with tavorin.plot.save, or show it in a notebook."""

from __future__ import annotations

import math
import os
import textwrap
from typing import Any, Optional

import numpy as np
from matplotlib.collections import PatchCollection
from matplotlib.figure import Figure
from matplotlib.patches import Circle, Rectangle

from tavorin import _core
from tavorin.commands import printable
from tavorin.files import Estimates, FloatArray, PathLike
from tavorin.runs import holds, true_heading_near, truth_at

COORDINATE = {"x": 0, "y": 1, "heading": 2}
Axes = Any  # matplotlib's, which Debian ships without types


def _times(steps: Estimates) -> FloatArray:
    if steps.time is None:
        raise ValueError("the steps have no times: read a log with its window's size")
    return steps.time


def mark_phases(ax: Axes, steps: Estimates) -> None:
    """The static phase shaded, and the last step of a lost run marked."""
    times = _times(steps)
    static = times[~steps.dynamic]
    if len(static):
        ax.axvspan(static.min(), static.max(), color="0.92", zorder=0, label="static phase")
    if steps.lost and len(times):
        ax.axvline(times[-1], color="tab:red", linestyle="--", label="No solution")


def true_values(steps: Estimates, truth: FloatArray, name: str) -> FloatArray:
    """The truth of one coordinate at each step's data row (NaN where the truth ends), a
    heading brought within a whole turn of the box."""
    poses, _ = truth_at(steps, truth)
    k = COORDINATE[name]
    if name != "heading":
        return poses[:, k + 1]
    return true_heading_near(poses[:, 3], steps.boxes[:, 2])


def plot_band(ax: Axes, steps: Estimates, name: str, truth: Optional[FloatArray] = None,
              unit: str = "", colour: str = "tab:blue",
              smoothed: Optional[Estimates] = None) -> None:
    """One coordinate (x, y or heading) as a band over time, the truth as a line; with the
    steps of a smoothed table, its narrower band over the filtered one."""
    times = _times(steps)
    k = COORDINATE[name]
    lo, hi = steps.boxes[:, k, 0], steps.boxes[:, k, 1]
    mark_phases(ax, steps)
    beside = smoothed is not None
    ax.fill_between(times, lo, hi, color=colour, alpha=0.2 if beside else 0.35, linewidth=0,
                    label=f"filtered {name}" if beside else f"estimated {name}")
    ax.plot(times, lo, color=colour, linewidth=0.6)
    ax.plot(times, hi, color=colour, linewidth=0.6)
    if smoothed is not None:
        ax.fill_between(_times(smoothed), smoothed.boxes[:, k, 0], smoothed.boxes[:, k, 1],
                        color=colour, alpha=0.55, linewidth=0, label=f"smoothed {name}")
    if truth is not None:
        values = true_values(steps, truth, name)
        if name == "heading":
            # A heading brought back by a whole turn would draw a line across the pane.
            jumps = np.flatnonzero(np.abs(np.diff(values)) > math.pi)
            values[jumps] = np.nan
        ax.plot(times, values, color="black", linewidth=1.0, label=f"true {name}")
        # A band is a few pixels wide at full range: where the truth leaves it, a cross.
        with np.errstate(invalid="ignore"):
            out = ~np.isnan(lo) & ~np.isnan(values) & ~((lo <= values) & (values <= hi))
        if out.any():
            ax.plot(times[out], values[out], "x", color="tab:red", markersize=6,
                    label=f"truth outside the box ({int(out.sum())})")
    ax.set_ylabel(f"{name} ({unit})" if unit else name)
    ax.grid(True, linewidth=0.3)


def map_limits(settings: _core.Settings, map: _core.Map,
               margin: float = 0.05) -> tuple[tuple[float, float], tuple[float, float]]:
    """World ranges that hold the whole map (walls and circles) with a small margin; the
    initial box's when the map is empty."""
    segments, circles = map.segments, map.circles
    xs = np.concatenate([segments[:, 0], segments[:, 2], circles[:, 0] - circles[:, 2],
                         circles[:, 0] + circles[:, 2]])
    ys = np.concatenate([segments[:, 1], segments[:, 3], circles[:, 1] - circles[:, 2],
                         circles[:, 1] + circles[:, 2]])
    if not len(xs):
        xs = np.array([settings.x_min, settings.x_max])
        ys = np.array([settings.y_min, settings.y_max])
    pad = margin * max(float(xs.max() - xs.min()), float(ys.max() - ys.min()), 1e-9)
    return ((float(xs.min()) - pad, float(xs.max()) + pad),
            (float(ys.min()) - pad, float(ys.max()) + pad))


def plot_map(ax: Axes, settings: _core.Settings, map: _core.Map, steps: Estimates,
             truth: Optional[FloatArray] = None) -> None:
    """The walls and circles, the boxes of the steps with a full window and the true path."""
    b = steps.boxes
    full = ((steps.localised_row >= settings.window_size - 1) & ~np.isnan(b[:, 0, 0])
            & ~np.isnan(b[:, 1, 0]))
    boxes = [Rectangle((x[0], y[0]), x[1] - x[0], y[1] - y[0])
             for x, y in zip(b[full, 0], b[full, 1])]
    ax.add_collection(PatchCollection(boxes, facecolor="tab:blue", edgecolor="tab:blue",
                                      alpha=0.25, linewidth=0.4))
    ax.plot([], [], color="tab:blue", alpha=0.5, linewidth=6,
            label=f"estimated boxes ({int(full.sum())} with a full window)")
    for k, (x1, y1, x2, y2) in enumerate(map.segments):
        ax.plot([x1, x2], [y1, y2], color="0.2", linewidth=2, solid_capstyle="round",
                label="walls" if k == 0 else None)
    for k, (x, y, r) in enumerate(map.circles):
        ax.add_patch(Circle((x, y), r, facecolor="0.6", edgecolor="0.2", linewidth=1.5,
                            label="pillars" if k == 0 else None))
    if truth is not None:
        _, known = truth_at(steps, truth)
        rows = (steps.data_row if steps.data_row is not None else steps.localised_row)[known]
        if len(rows):
            path = truth[rows.min(): rows.max() + 1]
            ax.plot(path[:, 1], path[:, 2], color="black", linewidth=1.0, label="true path")
            ax.plot(path[0, 1], path[0, 2], "o", color="black", markersize=4, label="start")
    (x0, x1), (y0, y1) = map_limits(settings, map)
    ax.set_xlim(x0, x1)
    ax.set_ylim(y0, y1)
    ax.set_aspect("equal")
    ax.set_xlabel("x (map units)")
    ax.set_ylabel("y (map units)")
    ax.grid(True, linewidth=0.3)


def plot_widths(ax: Axes, steps: Estimates, smoothed: Optional[Estimates] = None) -> None:
    """The widths of x, y and heading over time; those of a smoothed table dashed."""
    mark_phases(ax, steps)
    for name, colour in (("x", "tab:blue"), ("y", "tab:orange"), ("heading", "tab:green")):
        k = COORDINATE[name]
        ax.plot(_times(steps), steps.boxes[:, k, 1] - steps.boxes[:, k, 0], color=colour,
                linewidth=1.0, label=f"{name} width" + (" (rad)" if name == "heading" else ""))
        if smoothed is not None:
            ax.plot(_times(smoothed), smoothed.boxes[:, k, 1] - smoothed.boxes[:, k, 0],
                    color=colour, linewidth=1.0, linestyle="--", label=f"{name} smoothed")
    ax.set_yscale("log")
    ax.set_ylabel("width (map units, rad)")
    ax.grid(True, linewidth=0.3, which="both")


def mission_name(folder: PathLike, title: str) -> str:
    """The mission's folder, with the description of observer.txt's first comment."""
    name = printable(os.path.basename(os.path.normpath(os.path.abspath(os.fsdecode(folder)))))
    if title.startswith("scenario "):
        title = title.split(":", 1)[-1].strip()
    return f"{name}: {title}" if title else name


def held_count(steps: Estimates, truth: FloatArray) -> tuple[int, int]:
    """How many boxes hold the truth, of those whose truth is known."""
    poses, known = truth_at(steps, truth)
    return int(holds(steps.boxes[known], poses[known]).sum()), int(known.sum())


def run_figure(settings: _core.Settings, map: _core.Map, steps: Estimates,
               truth: Optional[FloatArray] = None, name: str = "mission",
               smoothed: Optional[Estimates] = None) -> Figure:
    """The whole picture of one run: the map on the left, the bands and widths on the
    right; with the steps of a smoothed table, its bands and widths beside the filtered
    ones."""
    fig = Figure(figsize=(14, 8.5), layout="constrained")
    grid = fig.add_gridspec(4, 2, width_ratios=[1.15, 1])
    ax_map = fig.add_subplot(grid[:, 0])
    ax_x = fig.add_subplot(grid[0, 1])
    ax_y = fig.add_subplot(grid[1, 1], sharex=ax_x)
    ax_h = fig.add_subplot(grid[2, 1], sharex=ax_x)
    ax_w = fig.add_subplot(grid[3, 1], sharex=ax_x)
    plot_map(ax_map, settings, map, steps, truth)
    plot_band(ax_x, steps, "x", truth, "map units", "tab:blue", smoothed)
    plot_band(ax_y, steps, "y", truth, "map units", "tab:orange", smoothed)
    plot_band(ax_h, steps, "heading", truth, "rad", "tab:green", smoothed)
    plot_widths(ax_w, steps, smoothed)
    ax_w.set_xlabel("mission time (time units of data.txt)")
    for ax in (ax_x, ax_y, ax_h):
        ax.tick_params(labelbottom=False)
    for ax in (ax_map, ax_x, ax_y, ax_h, ax_w):
        ax.legend(loc="best", fontsize=7, framealpha=0.8)
    summary = f"{len(steps)} logged estimates"
    if truth is not None:
        held, paired = held_count(steps, truth)
        summary += f", the true pose in {held} of {paired} boxes"
        if smoothed is not None:
            held, paired = held_count(smoothed, truth)
            summary += f" ({held} of {paired} smoothed)"
    if steps.lost:
        summary += ", lost (No solution)"
    # A scenario's description can be longer than the figure is wide.
    title = textwrap.fill(f"Mission {name}", 130)
    fig.suptitle(f"{title}\n{summary}", fontsize=12)
    return fig
