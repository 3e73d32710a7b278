"""Pictures of a replayed mission: the estimate of x, y and heading as bands over time with
the true trajectory, the boxes and the true path on the map, and the widths over time.

The drawing functions are meant to be imported (a figure of one's own, a sweep over
settings), with the readers of tavorin_runs, which this module passes on; main() is the
command line of tavorin-plot.
"""

import argparse
import math
import os
import sys
import textwrap

import matplotlib

matplotlib.use("Agg")
# Text stays text in an SVG, so that a paper's fonts and edits apply to it.
matplotlib.rcParams["svg.fonttype"] = "none"
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.collections import PatchCollection  # noqa: E402
from matplotlib.patches import Circle, Rectangle  # noqa: E402

from tavorin_runs import (  # noqa: F401  (passed on to importers)
    InputError, holds, load_run, read_log, read_observer, read_paving, read_table, read_times,
    read_truth, true_heading_near)
import tavorin_compare_plot  # noqa: E402
import tavorin_paving_plot  # noqa: E402
import tavorin_sweep_plot  # noqa: E402
from tavorin_staged_output import StagedOutput, printable  # noqa: E402

VERSION = "@PROJECT_VERSION@"
COMMIT = "@TAVORIN_COMMIT@"


def _bounds(steps, name):
    lo = [s[name][0] if s[name] else math.nan for s in steps]
    hi = [s[name][1] if s[name] else math.nan for s in steps]
    return lo, hi


def _truth_at(steps, truth):
    return [truth[s["data_row"]] if s["data_row"] < len(truth) else None for s in steps]


def _mark_phases(ax, steps):
    static = [s["time"] for s in steps if not s["dynamic"]]
    if static:
        ax.axvspan(min(static), max(static), color="0.92", zorder=0,
                   label="static phase")
    for s in steps:
        if s["lost"]:
            ax.axvline(s["time"], color="tab:red", linestyle="--", label="No solution")


def plot_band(ax, steps, name, truth=None, unit="", colour="tab:blue", smoothed=None):
    """One coordinate (x, y or heading) as a band over time, the truth as a line; with the
    steps of a smoothed table, its narrower band over the filtered one."""
    times = [s["time"] for s in steps]
    lo, hi = _bounds(steps, name)
    _mark_phases(ax, steps)
    ax.fill_between(times, lo, hi, color=colour, alpha=0.2 if smoothed else 0.35, linewidth=0,
                    label=f"filtered {name}" if smoothed else f"estimated {name}")
    ax.plot(times, lo, color=colour, linewidth=0.6)
    ax.plot(times, hi, color=colour, linewidth=0.6)
    if smoothed:
        lo, hi = _bounds(smoothed, name)
        ax.fill_between([s["time"] for s in smoothed], lo, hi, color=colour, alpha=0.55,
                        linewidth=0, label=f"smoothed {name}")
    if truth:
        column = {"x": 1, "y": 2, "heading": 3}[name]
        values = []
        for s, pose in zip(steps, _truth_at(steps, truth)):
            if pose is None:
                values.append(math.nan)
            elif name == "heading":
                values.append(true_heading_near(pose[3], s["heading"]))
            else:
                values.append(pose[column])
        # A heading brought back by a whole turn would draw a line across the pane.
        for k in range(1, len(values)):
            if name == "heading" and abs(values[k] - values[k - 1]) > math.pi:
                values[k - 1] = math.nan
        ax.plot(times, values, color="black", linewidth=1.0, label=f"true {name}")
        # A band is a few pixels wide at full range: where the truth leaves it, a cross.
        out = [(t, v) for t, v, s in zip(times, values, steps)
               if s[name] and not math.isnan(v) and not s[name][0] <= v <= s[name][1]]
        if out:
            ax.plot([t for t, _ in out], [v for _, v in out], "x", color="tab:red",
                    markersize=6, label=f"truth outside the box ({len(out)})")
    ax.set_ylabel(f"{name} ({unit})" if unit else name)
    ax.grid(True, linewidth=0.3)


def map_limits(observer, margin=0.05):
    """World ranges that hold the whole map (walls and circles) with a small margin."""
    xs, ys = [], []
    for x1, y1, x2, y2 in observer["segments"]:
        xs += [x1, x2]
        ys += [y1, y2]
    for x, y, r in observer["circles"]:
        xs += [x - r, x + r]
        ys += [y - r, y + r]
    if not xs:
        xs = [observer["x_min"], observer["x_max"]]
        ys = [observer["y_min"], observer["y_max"]]
    pad = margin * max(max(xs) - min(xs), max(ys) - min(ys), 1e-9)
    return (min(xs) - pad, max(xs) + pad), (min(ys) - pad, max(ys) + pad)


def plot_map(ax, observer, steps, truth=None):
    """The walls and circles, the boxes of the steps with a full window and the true path."""
    full = [s for s in steps if s["localised_row"] >= observer["window_size"] - 1
            and s["x"] and s["y"]]
    boxes = [Rectangle((s["x"][0], s["y"][0]), s["x"][1] - s["x"][0], s["y"][1] - s["y"][0])
             for s in full]
    ax.add_collection(PatchCollection(boxes, facecolor="tab:blue", edgecolor="tab:blue",
                                      alpha=0.25, linewidth=0.4))
    ax.plot([], [], color="tab:blue", alpha=0.5, linewidth=6,
            label=f"estimated boxes ({len(full)} with a full window)")
    for k, (x1, y1, x2, y2) in enumerate(observer["segments"]):
        ax.plot([x1, x2], [y1, y2], color="0.2", linewidth=2, solid_capstyle="round",
                label="walls" if k == 0 else None)
    for k, (x, y, r) in enumerate(observer["circles"]):
        ax.add_patch(Circle((x, y), r, facecolor="0.6", edgecolor="0.2", linewidth=1.5,
                            label="pillars" if k == 0 else None))
    if truth:
        rows = [s["data_row"] for s in steps if s["data_row"] < len(truth)]
        if rows:
            path = truth[min(rows): max(rows) + 1]
            ax.plot([p[1] for p in path], [p[2] for p in path], color="black", linewidth=1.0,
                    label="true path")
            ax.plot(path[0][1], path[0][2], "o", color="black", markersize=4, label="start")
    (x0, x1), (y0, y1) = map_limits(observer)
    ax.set_xlim(x0, x1)
    ax.set_ylim(y0, y1)
    ax.set_aspect("equal")
    ax.set_xlabel("x (map units)")
    ax.set_ylabel("y (map units)")
    ax.grid(True, linewidth=0.3)


def plot_widths(ax, steps, smoothed=None):
    """The widths of x, y and heading over time; those of a smoothed table dashed."""
    times = [s["time"] for s in steps]
    _mark_phases(ax, steps)
    for name, colour in (("x", "tab:blue"), ("y", "tab:orange"), ("heading", "tab:green")):
        lo, hi = _bounds(steps, name)
        ax.plot(times, [h - l for l, h in zip(lo, hi)], color=colour, linewidth=1.0,
                label=f"{name} width" + (" (rad)" if name == "heading" else ""))
        if smoothed:
            lo, hi = _bounds(smoothed, name)
            ax.plot([s["time"] for s in smoothed], [h - l for l, h in zip(lo, hi)],
                    color=colour, linewidth=1.0, linestyle="--", label=f"{name} smoothed")
    ax.set_yscale("log")
    ax.set_ylabel("width (map units, rad)")
    ax.grid(True, linewidth=0.3, which="both")


def mission_name(folder, observer):
    name = printable(os.path.basename(os.path.normpath(os.path.abspath(folder))))
    title = observer.get("title", "")
    if title.startswith("scenario "):
        title = title.split(":", 1)[-1].strip()
    return f"{name}: {title}" if title else name


def run_figure(observer, steps, truth=None, name="mission", smoothed=None):
    """The whole picture of one run: the map on the left, the bands and widths on the
    right; with the steps of a smoothed table, its bands and widths beside the filtered
    ones."""
    fig = plt.figure(figsize=(14, 8.5), layout="constrained")
    grid = fig.add_gridspec(4, 2, width_ratios=[1.15, 1])
    ax_map = fig.add_subplot(grid[:, 0])
    ax_x = fig.add_subplot(grid[0, 1])
    ax_y = fig.add_subplot(grid[1, 1], sharex=ax_x)
    ax_h = fig.add_subplot(grid[2, 1], sharex=ax_x)
    ax_w = fig.add_subplot(grid[3, 1], sharex=ax_x)
    plot_map(ax_map, observer, steps, truth)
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
    if truth:
        pairs = [(s, p) for s, p in zip(steps, _truth_at(steps, truth)) if p is not None]
        held = sum(holds(s, p) for s, p in pairs)
        summary += f", the true pose in {held} of {len(pairs)} boxes"
        if smoothed:
            pairs = [(s, p) for s, p in zip(smoothed, _truth_at(smoothed, truth))
                     if p is not None]
            summary += f" ({sum(holds(s, p) for s, p in pairs)} of {len(pairs)} smoothed)"
    if any(s["lost"] for s in steps):
        summary += ", lost (No solution)"
    # A scenario's description can be longer than the figure is wide.
    title = textwrap.fill(f"Mission {name}", 130)
    fig.suptitle(f"{title}\n{summary}", fontsize=12)
    return fig


def save(fig, prefix, formats=("png", "svg")):
    """Writes the figure as prefix.png, prefix.svg (or the formats given), put in place
    together as a replay puts its files (tavorin_staged_output: the folder's lock, each file
    afresh, never through a link, moved in at the end, none when one fails); returns the
    files."""
    folder, base = os.path.split(str(prefix))
    files = []
    try:
        with StagedOutput(folder or ".") as staged:
            for fmt in formats:
                fig.savefig(staged.create(f"{base}.{fmt}"), format=fmt,
                            dpi=110 if fmt == "png" else None)
                files.append(f"{prefix}.{fmt}")
            staged.commit()
    finally:
        plt.close(fig)
    return files


def _run_command(args):
    observer, steps, truth = load_run(args.folder, args.mission, args.log, args.csv,
                                      args.truth)
    if not steps:
        raise InputError(f"{args.folder}: the run holds no logged estimate")
    smoothed_table = args.smoothed
    if smoothed_table is None and os.path.exists(os.path.join(args.folder, "smoothed.csv")):
        smoothed_table = os.path.join(args.folder, "smoothed.csv")
    smoothed = read_table(smoothed_table) if smoothed_table else None
    if smoothed is not None and len(smoothed) != len(steps):
        raise InputError(f"{smoothed_table}: {len(smoothed)} rows, against {len(steps)} "
                         "estimates in the run")
    name = args.title or mission_name(args.mission or args.folder, observer)
    out = args.output or os.path.join(args.folder, "plot")
    formats = ["png"] + [f for f in args.format.split(",") if f and f != "png"]
    for name_written in save(run_figure(observer, steps, truth, name, smoothed), out, formats):
        print(printable(name_written))


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="tavorin-plot", description="Draws the pictures of a replayed mission or of a sweep.")
    parser.add_argument("--version", action="version", version=f"tavorin-plot {VERSION} (commit {COMMIT})")
    commands = parser.add_subparsers(dest="command", metavar="COMMAND", required=True)
    run = commands.add_parser(
        "run", help="the estimate against the truth for one run folder",
        description="Draws x, y and heading as bands over time with the true trajectory, the "
        "boxes and the true path on the map, and the widths over time, into "
        "FOLDER/plot.png and FOLDER/plot.svg.")
    run.add_argument("folder", metavar="FOLDER",
                     help="the run folder: info.txt or estimates.csv, and the mission's files "
                     "unless --mission says where they are")
    run.add_argument("--mission", metavar="DIR",
                     help="folder with observer.txt, data.txt and truth.txt (default: FOLDER)")
    source = run.add_mutually_exclusive_group()
    source.add_argument("--log", metavar="FILE", help="the log to draw (default: FOLDER/info.txt)")
    source.add_argument("--csv", metavar="FILE",
                        help="the table of tavorin --csv to draw (default: FOLDER/estimates.csv "
                        "when there is one)")
    run.add_argument("--truth", metavar="FILE", help="default: MISSION/truth.txt when there is one")
    run.add_argument("--smoothed", metavar="FILE",
                     help="the table of tavorin --smooth, drawn beside the filtered estimates "
                     "(default: FOLDER/smoothed.csv when there is one)")
    run.add_argument("-o", "--output", metavar="PREFIX",
                     help="files PREFIX.png and PREFIX.svg (default: FOLDER/plot)")
    run.add_argument("--format", default="svg",
                     help="formats besides PNG, comma-separated: svg, pdf (default: svg)")
    run.add_argument("--title", help="the mission's name in the title (default: its folder)")
    run.set_defaults(handler=_run_command)
    tavorin_compare_plot.add_commands(commands, save)
    tavorin_paving_plot.add_command(commands, save)
    tavorin_sweep_plot.add_command(commands, save)
    args = parser.parse_args(argv)
    try:
        args.handler(args)
    except (InputError, OSError, UnicodeError) as e:
        print(f"tavorin-plot: {printable(e)}", file=sys.stderr)
        return 2
    return 0
