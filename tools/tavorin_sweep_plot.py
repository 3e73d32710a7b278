"""Pictures of a sweep's results table (tavorin-sweep) against one of its settings.

Three panels share the setting as abscissa, one line per mission name (the seeds of a
scenario together): the median width of the chosen coordinate, averaged over the runs of
that point, with a bar from the smallest to the largest (on a log scale: a lost run's boxes
are wide); the share of logged steps whose box holds the true pose, over those runs
together; and the share of the runs that lost the estimate. Only runs that ended count.
"""

import csv
import os
from collections import defaultdict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib import ticker  # noqa: E402

from tavorin_runs import InputError  # noqa: E402


def _number(text):
    value = float(text)
    return int(value) if value.is_integer() else value


def read_results(path):
    """The rows of a results table and the names of its setting columns."""
    try:
        with open(path, newline="", encoding="utf-8") as f:
            rows = list(csv.DictReader(f))
    except (UnicodeDecodeError, csv.Error):
        rows = []
    columns = list(rows[0]) if rows else []
    if not rows or "seed" not in columns or "status" not in columns:
        raise InputError(f"{path}: not a results table of tavorin-sweep")
    return rows, columns[columns.index("seed") + 1:columns.index("status")]


def sweep_figure(rows, x, width="x", title=""):
    """The three panels of a sweep's rows against setting x."""
    widths = defaultdict(lambda: defaultdict(list))
    contained = defaultdict(lambda: defaultdict(lambda: [0, 0]))
    lost = defaultdict(lambda: defaultdict(int))
    for row in rows:
        if row["status"] != "ok" or row[x] == "":
            continue
        mission, at = row["mission"], _number(row[x])
        widths[mission][at].append(float(row[f"median_width_{width}"]))
        if row["contained_steps"] != "":
            contained[mission][at][0] += int(row["contained_steps"])
            contained[mission][at][1] += int(row["steps"])
        lost[mission][at] += row["lost"] == "yes"
    if not widths:
        raise InputError("no run of the sweep ended")

    figure, (left, right, losses) = plt.subplots(1, 3, figsize=(14, 4.2),
                                                 constrained_layout=True)
    styles = [dict(marker=m, linestyle=l) for m, l in zip("os^Dv<>p", ["-", "--", ":", "-."] * 2)]
    for n, mission in enumerate(sorted(widths)):
        style = styles[n % len(styles)]
        points = sorted(widths[mission])
        means = [sum(widths[mission][p]) / len(widths[mission][p]) for p in points]
        low = [m - min(widths[mission][p]) for m, p in zip(means, points)]
        high = [max(widths[mission][p]) - m for m, p in zip(means, points)]
        runs = sum(len(v) for v in widths[mission].values())
        left.errorbar(points, means, yerr=[low, high], capsize=3, **style,
                      label=f"{mission} ({runs} runs)")
        losses.plot(points, [100 * lost[mission][p] / len(widths[mission][p]) for p in points],
                    label=mission, **style)
        if contained[mission]:
            shown = sorted(contained[mission])
            share = [100 * contained[mission][p][0] / max(contained[mission][p][1], 1)
                     for p in shown]
            right.plot(shown, share, label=mission, **style)
    unit = "rad" if width == "heading" else "map units"
    left.set_xlabel(x)
    left.set_ylabel(f"median width of {width} ({unit})")
    left.set_yscale("log")
    left.yaxis.set_major_locator(ticker.LogLocator(subs=(1, 2, 5)))
    left.yaxis.set_major_formatter(ticker.FormatStrFormatter("%.3g"))
    left.yaxis.set_minor_formatter(ticker.NullFormatter())
    left.legend(fontsize="small", title="mean of runs, bar: min to max",
                title_fontsize="small")
    left.grid(True, alpha=0.3)
    right.set_xlabel(x)
    right.set_ylabel("logged steps whose box holds the true pose (%)")
    right.set_ylim(-5, 105)
    right.grid(True, alpha=0.3)
    if right.lines:
        right.legend(fontsize="small")
    losses.set_xlabel(x)
    losses.set_ylabel("runs that lost the estimate (%)")
    losses.set_ylim(-5, 105)
    losses.grid(True, alpha=0.3)
    losses.legend(fontsize="small")
    figure.suptitle(title)
    return figure


def add_command(commands, save):
    """The sweep command of tavorin-plot; save writes a figure in the formats asked for."""
    sweep = commands.add_parser(
        "sweep", help="a sweep's results table against one of its settings",
        description="Draws the median width, the share of steps holding the truth and the "
        "share of lost runs against one setting, a line per mission, into RESULTS.png and "
        "RESULTS.svg beside the table.")
    sweep.add_argument("table", metavar="RESULTS", help="the results.csv of tavorin-sweep")
    sweep.add_argument("--x", metavar="SETTING",
                       help="the setting on the abscissa (default: the table's only one)")
    sweep.add_argument("--width", choices=("x", "y", "heading"), default="x")
    sweep.add_argument("-o", "--output", metavar="PREFIX",
                       help="files PREFIX.png and PREFIX.svg (default: RESULTS without .csv)")
    sweep.add_argument("--format", default="svg",
                       help="formats besides PNG, comma-separated: svg, pdf (default: svg)")
    sweep.add_argument("--title", help="default: the sweep's folder and the setting")

    def run(args):
        rows, settings = read_results(args.table)
        x = args.x or (settings[0] if len(settings) == 1 else None)
        if x not in settings:
            raise InputError(f"{args.table}: give --x, one of the settings "
                             + ", ".join(settings or ["(none)"]))
        folder = os.path.basename(os.path.dirname(os.path.abspath(args.table)))
        title = args.title or f"Sweep {folder}: the estimate against {x}"
        out = args.output or args.table.rsplit(".", 1)[0]
        formats = ["png"] + [f for f in args.format.split(",") if f and f != "png"]
        for written in save(sweep_figure(rows, x, args.width, title), out, formats):
            print(written)

    sweep.set_defaults(handler=run)
