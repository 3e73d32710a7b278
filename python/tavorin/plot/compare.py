"""Pictures of one or several runs against the truth: the consistency of the boxes (the
truth less each box's centre against plus and minus half its width, per coordinate over
time, the set-membership reading of an error against its 3 sigma), and several runs side by
side (the default window against the guaranteed one, a window of 10 against one of 20),
each in a colour of its own with its legend. Where the truth leaves a box, a cross marks it.
"""

from __future__ import annotations

from dataclasses import dataclass
from typing import Sequence

import numpy as np
from matplotlib.figure import Figure

from tavorin.files import BoolArray, FloatArray
from tavorin.plot.run_figure import COORDINATE, held_count
from tavorin.runs import RunFiles, true_heading_near, truth_at

COORDINATES = (("x", "map units"), ("y", "map units"), ("heading", "rad"))
COLOURS = ("tab:blue", "tab:orange", "tab:green", "tab:purple", "tab:brown", "tab:pink")


def full_window(run: RunFiles) -> BoolArray:
    """The steps with a full window whose box is not empty: the boxes before the window
    fills are the initial box narrowed by the heading readings alone. A table that says
    which steps paved says it; else the window's size does."""
    steps = run.estimates
    full = (steps.paved if steps.paved is not None
            else steps.localised_row >= run.settings.window_size - 1)
    return np.asarray(full & ~np.isnan(steps.boxes[:, :, 0]).any(axis=1), dtype=bool)


@dataclass(frozen=True)
class Consistency:
    """One coordinate of a run's steps with a full window and a known truth: their times,
    the truth less each box's centre (a heading brought within a whole turn of the box
    first), half each box's width, and whether the truth leaves the box."""

    time: FloatArray
    error: FloatArray
    half_width: FloatArray
    outside: BoolArray


def consistency(run: RunFiles, name: str) -> Consistency:
    """The consistency of one coordinate (x, y or heading) of a run that has its truth."""
    steps = run.estimates
    assert run.truth is not None and steps.time is not None
    time = steps.time
    poses, known = truth_at(steps, run.truth)
    chosen = full_window(run) & known
    k = COORDINATE[name]
    lo, hi = steps.boxes[chosen, k, 0], steps.boxes[chosen, k, 1]
    value = poses[chosen, k + 1]
    if name == "heading":
        value = true_heading_near(value, steps.boxes[chosen, 2])
    return Consistency(time[chosen], value - (lo + hi) / 2, (hi - lo) / 2,
                       ~((lo <= value) & (value <= hi)))


def _held(run: RunFiles) -> tuple[int, int]:
    """How many of the boxes with a full window hold the truth, of those paired with it."""
    assert run.truth is not None
    return held_count(run.estimates.select(full_window(run)), run.truth)


def consistency_figure(runs: Sequence[tuple[str, RunFiles]], title: str = "") -> Figure:
    """Three panels, x, y and heading over time: each run's band of plus and minus half the
    width, its error as a line and a cross wherever the truth leaves the box."""
    fig = Figure(figsize=(13, 8.5), layout="constrained")
    axes = fig.subplots(3, 1, sharex=True)
    for n, (label, run) in enumerate(runs):
        colour = COLOURS[n % len(COLOURS)]
        held, paired = _held(run)
        for ax, (name, unit) in zip(axes, COORDINATES):
            c = consistency(run, name)
            ax.fill_between(c.time, -c.half_width, c.half_width, color=colour, alpha=0.2,
                            linewidth=0, label=f"{label}: ± half-width")
            ax.plot(c.time, c.error, color=colour, linewidth=0.9,
                    label=f"{label}: truth − centre")
            ax.plot(c.time[c.outside], c.error[c.outside], "x", color="tab:red", markersize=6,
                    markeredgewidth=1.5,
                    label=f"{label}: truth outside the box ({int(c.outside.sum())} steps)")
            ax.set_ylabel(f"{name}: truth − centre ({unit})")
        axes[0].plot([], [], " ", label=f"{label}: the truth in {held} of {paired} boxes with "
                     "a full window")
    for ax in axes:
        ax.axhline(0, color="black", linewidth=0.5)
        ax.grid(True, linewidth=0.3)
        ax.legend(loc="upper right", fontsize=7, framealpha=0.85, ncol=len(runs))
    axes[-1].set_xlabel("mission time (time units of data.txt)")
    fig.suptitle(title or "Consistency of " + ", ".join(label for label, _ in runs) +
                 ": the truth less each box's centre against ± half its width, steps with a "
                 "full window", fontsize=12)
    return fig


def comparison_figure(runs: Sequence[tuple[str, RunFiles]], title: str = "") -> Figure:
    """x, y and heading over time as each run's box less the truth, one colour a run: the
    truth lies in a box where its band covers 0, and a cross marks where it does not (at the
    bound it missed); then the widths of every run on a log scale."""
    fig = Figure(figsize=(13, 10), layout="constrained")
    axes = fig.subplots(4, 1, sharex=True)
    for n, (label, run) in enumerate(runs):
        colour = COLOURS[n % len(COLOURS)]
        held, paired = _held(run)
        for ax, (name, unit) in zip(axes, COORDINATES):
            c = consistency(run, name)
            # The box less the truth: from -(error + half-width) to half-width - error.
            lo, hi = -c.error - c.half_width, c.half_width - c.error
            ax.fill_between(c.time, lo, hi, color=colour, alpha=0.3, linewidth=0,
                            label=f"{label}: the truth in {held} of {paired} boxes"
                            if name == "x" else label)
            missed = np.where(lo > 0, lo, hi)[c.outside]
            ax.plot(c.time[c.outside], missed, "x", color=colour, markeredgecolor="tab:red",
                    markersize=6, markeredgewidth=1.5,
                    label=f"{label}: truth outside ({int(c.outside.sum())})")
            ax.set_ylabel(f"{name}: box − truth ({unit})")
        full = run.estimates.select(full_window(run))
        assert full.time is not None
        for name, style in (("x", "-"), ("y", "--"), ("heading", ":")):
            k = COORDINATE[name]
            axes[3].plot(full.time, full.boxes[:, k, 1] - full.boxes[:, k, 0], linestyle=style,
                         color=colour, linewidth=0.9, label=f"{label}: {name}")
    for ax in axes[:3]:
        ax.axhline(0, color="black", linewidth=0.8)
    axes[3].set_yscale("log")
    axes[3].set_ylabel("width (map units, rad)")
    axes[3].set_xlabel("mission time (time units of data.txt)")
    for ax in axes:
        ax.grid(True, linewidth=0.3, which="both")
        ax.legend(loc="best", fontsize=7, framealpha=0.85, ncol=len(runs))
    fig.suptitle(title or "Runs compared, steps with a full window: each box less the truth, "
                 "and the widths (" + ", ".join(label for label, _ in runs) + ")", fontsize=12)
    return fig
