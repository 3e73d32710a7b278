"""Pictures of a replayed mission: the estimate of x, y and heading as bands over time with
the true trajectory, the boxes and the true path on the map, and the widths over time.

The readers and the drawing functions are meant to be imported (a figure of one's own, a
sweep over settings); main() is the command line of tavorin-plot. Everything reads the
files Tavorin writes: observer.txt (settings and map), data.txt (for the time stamps),
info.txt or the table of tavorin --csv, and truth.txt when there is one.
"""

import argparse
import csv
import math
import os
import sys

import matplotlib

matplotlib.use("Agg")
# Text stays text in an SVG, so that a paper's fonts and edits apply to it.
matplotlib.rcParams["svg.fonttype"] = "none"
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.collections import PatchCollection  # noqa: E402
from matplotlib.patches import Circle, Rectangle  # noqa: E402

TWO_PI = 2 * math.pi
VERSION = "@PROJECT_VERSION@"

SETTING_RECORDS = [
    ["window_size"],
    ["outlier_count"],
    ["static_bisections"],
    ["dynamic_bisections"],
    ["x_min", "x_max", "y_min", "y_max"],
    ["heading_offset"],
    ["heading_min", "heading_max"],
    ["range_error", "heading_error"],
    ["x_noise", "y_noise", "heading_noise"],
    ["area_x", "area_y", "area_radius"],
]


class InputError(Exception):
    """Bad input: the message names the file and the line."""


def _leading_numbers(text, count):
    """The first count numbers of a line, as the C library's scanf would read them."""
    values = []
    for word in text.split():
        if len(values) == count:
            break
        try:
            values.append(float(word))
        except ValueError:
            break
    return values


def _records(path):
    """(line number, text) of every line that is not a comment."""
    with open(path, encoding="latin-1") as f:
        for number, line in enumerate(f, 1):
            if not line.startswith("%"):
                yield number, line


def _first_comment(path):
    with open(path, encoding="latin-1") as f:
        for line in f:
            if line.startswith("%"):
                return line[1:].strip()
            return ""
    return ""


def read_observer(path):
    """Settings and map of an observer.txt: a dict with the settings by name, "segments"
    as (x1, y1, x2, y2), "circles" as (x, y, radius) and "title", its first comment."""
    records = _records(path)
    result = {"segments": [], "circles": [], "title": _first_comment(path)}

    def take(names):
        try:
            number, line = next(records)
        except StopIteration:
            raise InputError(f"{path}: ends before {' '.join(names)}") from None
        values = _leading_numbers(line, len(names))
        if len(values) < len(names):
            raise InputError(f"{path}:{number}: expected {' '.join(names)}")
        return values

    for names in SETTING_RECORDS:
        result.update(zip(names, take(names)))
    result["window_size"] = int(result["window_size"])
    for _ in range(int(take(["circle count"])[0])):
        result["circles"].append(tuple(take(["cx", "cy", "r"])))
    for _ in range(int(take(["segment count"])[0])):
        result["segments"].append(tuple(take(["x1", "y1", "x2", "y2"])))
    return result


def read_times(path):
    """The time stamp of every sample of a data.txt (column 1), shorter lines keeping the
    previous value as the replay reads them."""
    times = []
    for _, line in _records(path):
        values = _leading_numbers(line, 1)
        times.append(values[0] if values else (times[-1] if times else 0.0))
    return times


def read_truth(path):
    """truth.txt: a list of (time, x, y, heading), one per sample of data.txt."""
    poses = []
    for number, line in _records(path):
        if not line.strip():
            continue
        values = _leading_numbers(line, 4)
        if len(values) < 4:
            raise InputError(f"{path}:{number}: expected time x y heading")
        poses.append(tuple(values))
    return poses


def _interval(text):
    """One coordinate of info.txt: EmptyInterval, a lone number, or [lo, hi]."""
    text = text.strip()
    if text == "EmptyInterval":
        return None
    if text.startswith("["):
        lo, hi = text.strip("[] ").split(",")
        return float(lo), float(hi)
    return float(text), float(text)


def read_log(path, window_size, times=None):
    """info.txt as steps (see read_table), with the data row each box bounds: the sample
    localised while the window fills, the next one from the step that fills it on. times,
    the data file's time stamps, give each step its mission time; without them the data
    row stands in."""
    steps, lost, static_count = [], False, 0
    with open(path, encoding="latin-1") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.startswith("No solution"):
                lost = True
                continue
            if not (line.startswith("xhat=") or line.startswith("i=")):
                continue
            dynamic = line.startswith("i=")
            if dynamic:
                sample = int(line[2 : line.index("xhat=")])
            else:
                sample, static_count = static_count, static_count + 1
            try:
                rest = line[line.index("xhat=") + 5 :]
                x_text, rest = rest.split(",  yhat=")
                y_text, h_text = rest.split(",  thetahat=")
                box = [_interval(x_text), _interval(y_text), _interval(h_text)]
            except ValueError:
                raise InputError(f"{path}:{number}: expected an estimate line") from None
            row = sample + 1 if sample >= window_size - 1 else sample
            time = times[row] - times[0] if times and row < len(times) else float(row)
            steps.append(_step(len(steps), dynamic, sample, row, time, box))
    if lost and steps:
        steps[-1]["lost"] = True
    return steps


def _step(number, dynamic, sample, row, time, box):
    return {"step": number, "dynamic": dynamic, "localised_row": sample, "data_row": row,
            "time": time, "x": box[0], "y": box[1], "heading": box[2], "lost": False}


def read_table(path):
    """The table of tavorin --csv as a list of steps: dicts with step, dynamic,
    localised_row, data_row, time, x, y, heading ((lo, hi) or None) and lost."""
    steps = []
    with open(path, newline="") as f:
        for number, row in enumerate(csv.DictReader(f), 2):
            try:
                box = []
                for name in ("x", "y", "heading"):
                    lo, hi = row[name + "_inf"], row[name + "_sup"]
                    box.append((float(lo), float(hi)) if lo and hi else None)
                step = _step(int(row["step"]), row["phase"] == "dynamic",
                             int(row["localised_row"]), int(row["data_row"]),
                             float(row["time"]), box)
                step["lost"] = row["lost"] == "1"
            except (KeyError, ValueError, TypeError):
                raise InputError(f"{path}:{number}: expected a row of tavorin's table") from None
            steps.append(step)
    return steps


def true_heading_near(heading, interval):
    """The true heading shifted by whole turns to lie as near the interval as it can."""
    if interval is None:
        return heading
    centre = (interval[0] + interval[1]) / 2
    return heading - TWO_PI * round((heading - centre) / TWO_PI)


def holds(step, pose):
    """Whether the step's box holds the pose (time, x, y, heading), the heading up to whole
    turns."""
    if step["x"] is None or step["y"] is None or step["heading"] is None:
        return False
    h = true_heading_near(pose[3], step["heading"])
    return all(lo <= v <= hi for (lo, hi), v in
               ((step["x"], pose[1]), (step["y"], pose[2]), (step["heading"], h)))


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


def plot_band(ax, steps, name, truth=None, unit="", colour="tab:blue"):
    """One coordinate (x, y or heading) as a band over time, the truth as a line."""
    times = [s["time"] for s in steps]
    lo, hi = _bounds(steps, name)
    _mark_phases(ax, steps)
    ax.fill_between(times, lo, hi, color=colour, alpha=0.35, linewidth=0,
                    label=f"estimated {name}")
    ax.plot(times, lo, color=colour, linewidth=0.6)
    ax.plot(times, hi, color=colour, linewidth=0.6)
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


def plot_widths(ax, steps):
    """The widths of x, y and heading over time."""
    times = [s["time"] for s in steps]
    _mark_phases(ax, steps)
    for name, colour in (("x", "tab:blue"), ("y", "tab:orange"), ("heading", "tab:green")):
        lo, hi = _bounds(steps, name)
        ax.plot(times, [h - l for l, h in zip(lo, hi)], color=colour, linewidth=1.0,
                label=f"{name} width" + (" (rad)" if name == "heading" else ""))
    ax.set_yscale("log")
    ax.set_ylabel("width (map units, rad)")
    ax.grid(True, linewidth=0.3, which="both")


def mission_name(folder, observer):
    name = os.path.basename(os.path.normpath(os.path.abspath(folder)))
    title = observer.get("title", "")
    if title.startswith("scenario "):
        title = title.split(":", 1)[-1].strip()
    return f"{name}: {title}" if title else name


def run_figure(observer, steps, truth=None, name="mission"):
    """The whole picture of one run: the map on the left, the bands and widths on the
    right."""
    fig = plt.figure(figsize=(14, 8.5), layout="constrained")
    grid = fig.add_gridspec(4, 2, width_ratios=[1.15, 1])
    ax_map = fig.add_subplot(grid[:, 0])
    ax_x = fig.add_subplot(grid[0, 1])
    ax_y = fig.add_subplot(grid[1, 1], sharex=ax_x)
    ax_h = fig.add_subplot(grid[2, 1], sharex=ax_x)
    ax_w = fig.add_subplot(grid[3, 1], sharex=ax_x)
    plot_map(ax_map, observer, steps, truth)
    plot_band(ax_x, steps, "x", truth, "map units", "tab:blue")
    plot_band(ax_y, steps, "y", truth, "map units", "tab:orange")
    plot_band(ax_h, steps, "heading", truth, "rad", "tab:green")
    plot_widths(ax_w, steps)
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
    if any(s["lost"] for s in steps):
        summary += ", lost (No solution)"
    fig.suptitle(f"Mission {name}\n{summary}", fontsize=12)
    return fig


def load_run(folder, mission=None, log=None, table=None, truth=None):
    """Reads a run: observer.txt, data.txt and truth.txt from the mission folder (default:
    the run folder), the estimates from table, else log, else the run folder's estimates.csv
    when there is one, else its info.txt. Returns (observer, steps, truth or None)."""
    mission = mission or folder
    observer = read_observer(os.path.join(mission, "observer.txt"))
    if table is None and log is None:
        candidate = os.path.join(folder, "estimates.csv")
        if os.path.exists(candidate):
            table = candidate
        else:
            log = os.path.join(folder, "info.txt")
    if table is not None:
        steps = read_table(table)
    else:
        data = os.path.join(mission, "data.txt")
        times = read_times(data) if os.path.exists(data) else None
        steps = read_log(log, observer["window_size"], times)
    truth_path = truth or os.path.join(mission, "truth.txt")
    poses = read_truth(truth_path) if os.path.exists(truth_path) else None
    return observer, steps, poses


def save(fig, prefix, formats=("png", "svg")):
    """Writes the figure as prefix.png, prefix.svg (or the formats given); returns the
    files."""
    files = []
    for fmt in formats:
        name = f"{prefix}.{fmt}"
        fig.savefig(name, dpi=110 if fmt == "png" else None)
        files.append(name)
    plt.close(fig)
    return files


def _run_command(args):
    observer, steps, truth = load_run(args.folder, args.mission, args.log, args.csv,
                                      args.truth)
    if not steps:
        raise InputError(f"{args.folder}: the run holds no logged estimate")
    name = args.title or mission_name(args.mission or args.folder, observer)
    out = args.output or os.path.join(args.folder, "plot")
    directory = os.path.dirname(out)
    if directory:
        os.makedirs(directory, exist_ok=True)
    formats = ["png"] + [f for f in args.format.split(",") if f and f != "png"]
    for name_written in save(run_figure(observer, steps, truth, name), out, formats):
        print(name_written)


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="tavorin-plot", description="Draws the pictures of a replayed mission.")
    parser.add_argument("--version", action="version", version=f"tavorin-plot {VERSION}")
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
    run.add_argument("-o", "--output", metavar="PREFIX",
                     help="files PREFIX.png and PREFIX.svg (default: FOLDER/plot)")
    run.add_argument("--format", default="svg",
                     help="formats besides PNG, comma-separated: svg, pdf (default: svg)")
    run.add_argument("--title", help="the mission's name in the title (default: its folder)")
    run.set_defaults(handler=_run_command)
    args = parser.parse_args(argv)
    try:
        args.handler(args)
    except (InputError, OSError) as e:
        print(f"tavorin-plot: {e}", file=sys.stderr)
        return 2
    return 0
