"""Pictures of a sweep's results table (tavorin-sweep) against one of its settings.

Three panels share the setting as abscissa, one line per mission name (the seeds of a
scenario together) and, when the sweep has other settings, per value of those, so that no
setting is averaged over: the median width of the chosen coordinate, averaged over the seeds
of that point, with a bar from the smallest to the largest (on a log scale: a lost run's
boxes are wide); the share of logged steps whose box holds the true pose, over those runs
together; and the share of the runs that lost the estimate. Only runs that ended count.
"""

from __future__ import annotations

import csv
from collections import defaultdict
from dataclasses import dataclass
from typing import Any, Optional, Sequence, Union

import matplotlib
from matplotlib import ticker
from matplotlib.figure import Figure
from matplotlib.lines import Line2D

from tavorin.files import PathLike
from tavorin.plot.output import PlotError

Number = Union[int, float]


@dataclass(frozen=True)
class SweepResults:
    """The rows of a results table, each by its columns' names, and the names of its
    setting columns (those between seed and status)."""

    rows: list[dict[str, str]]
    settings: list[str]


def read_results(path: PathLike) -> SweepResults:
    """A sweep's results.csv; PlotError when the file is no results table."""
    try:
        with open(path, newline="", encoding="utf-8") as f:
            rows = list(csv.DictReader(f))
    except (UnicodeDecodeError, csv.Error):
        rows = []
    columns = list(rows[0]) if rows else []
    if not rows or "seed" not in columns or "status" not in columns:
        raise PlotError(f"{path!s}: not a results table of tavorin-sweep")
    return SweepResults(rows, columns[columns.index("seed") + 1:columns.index("status")])


def _number(text: str) -> Number:
    value = float(text)
    return int(value) if value.is_integer() else value


def _combination(row: dict[str, str], others: Sequence[str]) -> str:
    """The values of the settings besides the abscissa, as "name=value, ..."."""
    return ", ".join(f"{name}={row[name]}" for name in others if row.get(name, "") != "")


STYLES: list[dict[str, str]] = [dict(marker=m, linestyle=line)
                                for m, line in zip("os^Dv<>p", ["-", "--", ":", "-."] * 2)]


Line = tuple[str, str]  # a mission and the values of the other settings


@dataclass
class _Points:
    """What each line shows at each value of the abscissa: the median widths of its runs,
    its steps holding the truth and its steps, its lost runs."""

    widths: defaultdict[Line, defaultdict[Number, list[float]]]
    contained: defaultdict[Line, defaultdict[Number, list[int]]]
    lost: defaultdict[Line, defaultdict[Number, int]]


def _points(rows: Sequence[dict[str, str]], x: str, width: str, others: Sequence[str]) -> _Points:
    points = _Points(defaultdict(lambda: defaultdict(list)),
                     defaultdict(lambda: defaultdict(lambda: [0, 0])),
                     defaultdict(lambda: defaultdict(int)))
    for row in rows:
        if row["status"] != "ok" or row[x] == "":
            continue
        line, at = (row["mission"], _combination(row, others)), _number(row[x])
        points.widths[line][at].append(float(row[f"median_width_{width}"]))
        if row["contained_steps"] != "":
            points.contained[line][at][0] += int(row["contained_steps"])
            points.contained[line][at][1] += int(row["steps"])
        points.lost[line][at] += row["lost"] == "yes"
    if not points.widths:
        raise PlotError("no run of the sweep ended")
    return points


def _panels(missions: int, combinations: int, others: bool) -> tuple[Figure, list[Any], Any]:
    """The figure, its three panels and, when there are other settings, the axes of the
    legend under them."""
    if not others:
        figure = Figure(figsize=(14, 4.2), constrained_layout=True)
        return figure, list(figure.subplots(1, 3)), None
    # A row under the panels for the legend of colours and styles.
    legend_height = 0.25 * (missions + combinations) / 3
    figure = Figure(figsize=(14, 4.2 + legend_height), constrained_layout=True)
    grid = figure.add_gridspec(2, 3, height_ratios=[4.2, legend_height + 0.6])
    panels = [figure.add_subplot(grid[0, k]) for k in range(3)]
    key = figure.add_subplot(grid[1, :])
    key.axis("off")
    return figure, panels, key


def _label(panels: Sequence[Any], x: str, width: str) -> None:
    left, right, losses = panels
    unit = "rad" if width == "heading" else "map units"
    left.set_xlabel(x)
    left.set_ylabel(f"median width of {width} ({unit})")
    left.set_yscale("log")
    left.yaxis.set_major_locator(ticker.LogLocator(subs=(1, 2, 5)))
    left.yaxis.set_major_formatter(ticker.FormatStrFormatter("%.3g"))
    left.yaxis.set_minor_formatter(ticker.NullFormatter())
    left.grid(True, alpha=0.3)
    right.set_xlabel(x)
    right.set_ylabel("logged steps whose box holds the true pose (%)")
    right.set_ylim(-5, 105)
    right.grid(True, alpha=0.3)
    losses.set_xlabel(x)
    losses.set_ylabel("runs that lost the estimate (%)")
    losses.set_ylim(-5, 105)
    losses.grid(True, alpha=0.3)


def sweep_figure(rows: Sequence[dict[str, str]], x: str, width: str = "x", title: str = "",
                 settings: Optional[Sequence[str]] = None) -> Figure:
    """The three panels of a sweep's rows against setting x; a line per mission and per
    combination of the values of the other settings: each mission a colour of its own and
    each combination a style of its own when there are other settings."""
    others = [name for name in (settings or []) if name != x]
    points = _points(rows, x, width, others)
    widths, contained, lost = points.widths, points.contained, points.lost
    missions = sorted({mission for mission, _ in widths})
    combinations = sorted({combination for _, combination in widths})
    figure, panels, key = _panels(len(missions), len(combinations), bool(others))
    left, right, losses = panels
    colours = matplotlib.colormaps["tab20" if len(missions) > 10 else "tab10"]
    for line in sorted(widths):
        mission, combination = line
        style: dict[str, Any]
        if others:
            style = dict(STYLES[combinations.index(combination) % len(STYLES)],
                         color=colours(missions.index(mission) % colours.N))
            label = f"{mission}, {combination}"
        else:
            style = dict(STYLES[missions.index(mission) % len(STYLES)])
            runs = sum(len(v) for v in widths[line].values())
            label = f"{mission} ({runs} runs)"
        at = sorted(widths[line])
        means = [sum(widths[line][p]) / len(widths[line][p]) for p in at]
        low = [m - min(widths[line][p]) for m, p in zip(means, at)]
        high = [max(widths[line][p]) - m for m, p in zip(means, at)]
        left.errorbar(at, means, yerr=[low, high], capsize=3, label=label, **style)
        losses.plot(at, [100 * lost[line][p] / len(widths[line][p]) for p in at],
                    label=label, **style)
        if contained[line]:
            shown = sorted(contained[line])
            share = [100 * contained[line][p][0] / max(contained[line][p][1], 1) for p in shown]
            right.plot(shown, share, label=label, **style)
    _label(panels, x, width)
    if others:
        # Colours name the missions and styles the other settings' values, in one legend
        # under the panels.
        handles = [Line2D([], [], color=colours(k % colours.N), linewidth=3, label=m)
                   for k, m in enumerate(missions)]
        handles += [Line2D([], [], color="black", label=c, **STYLES[k % len(STYLES)])
                    for k, c in enumerate(combinations)]
        key.legend(handles=handles, loc="center", fontsize="small", ncol=3, frameon=False,
                   title="each line: a mission (colour) at one value of "
                   + ", ".join(others) + " (style); the mean of its seeds, bar: min to max",
                   title_fontsize="small")
    else:
        left.legend(fontsize="small", title="mean of the seeds, bar: min to max",
                    title_fontsize="small")
        if right.lines:
            right.legend(fontsize="small")
        losses.legend(fontsize="small")
    figure.suptitle(title)
    return figure
