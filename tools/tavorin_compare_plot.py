"""Pictures of one or several runs against the truth: the consistency of the boxes (the
truth less each box's centre against plus and minus half its width, per coordinate over
time, the set-membership reading of an error against its 3 sigma), and several runs side by
side (the default window against the guaranteed one, a window of 10 against one of 20),
each in a colour of its own with its legend. Where the truth leaves a box, a cross marks it.
"""

import os

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

from tavorin_runs import (InputError, holds, load_run, read_observer,  # noqa: E402
                          true_heading_near)

COORDINATES = (("x", "map units"), ("y", "map units"), ("heading", "rad"))
COLOURS = ("tab:blue", "tab:orange", "tab:green", "tab:purple", "tab:brown", "tab:pink")


def full_window_steps(observer, steps):
    """The steps with a full window whose box is not empty: the boxes before the window
    fills are the initial box narrowed by the heading readings alone. A table that says
    which steps paved says it; else the window's size does."""
    def full(s):
        if "paved" in s:
            return s["paved"]
        return s["localised_row"] >= observer["window_size"] - 1
    return [s for s in steps if full(s) and s["x"] and s["y"] and s["heading"]]


def consistency(steps, truth, name):
    """For one coordinate: (times, errors, half-widths, outside) over the steps whose truth
    is known, the error being the truth less the box's centre (a heading brought within a
    whole turn of the box first) and outside whether the truth leaves the interval."""
    column = {"x": 1, "y": 2, "heading": 3}[name]
    times, errors, halves, outside = [], [], [], []
    for s in steps:
        if s["data_row"] >= len(truth):
            continue
        lo, hi = s[name]
        value = truth[s["data_row"]][column]
        if name == "heading":
            value = true_heading_near(value, s[name])
        times.append(s["time"])
        errors.append(value - (lo + hi) / 2)
        halves.append((hi - lo) / 2)
        outside.append(not lo <= value <= hi)
    return times, errors, halves, outside


def _misses(steps, truth):
    pairs = [(s, truth[s["data_row"]]) for s in steps if s["data_row"] < len(truth)]
    return sum(not holds(s, p) for s, p in pairs), len(pairs)


def consistency_figure(runs, title=""):
    """runs: a list of (label, observer, steps, truth). Three panels, x, y and heading
    over time: each run's band of plus and minus half the width, its error as a line and a
    cross wherever the truth leaves the box."""
    fig, axes = plt.subplots(3, 1, figsize=(13, 8.5), sharex=True, layout="constrained")
    for n, (label, observer, steps, truth) in enumerate(runs):
        colour = COLOURS[n % len(COLOURS)]
        full = full_window_steps(observer, steps)
        missed, paired = _misses(full, truth)
        for ax, (name, unit) in zip(axes, COORDINATES):
            times, errors, halves, outside = consistency(full, truth, name)
            ax.fill_between(times, [-h for h in halves], halves, color=colour, alpha=0.2,
                            linewidth=0, label=f"{label}: ± half-width")
            ax.plot(times, errors, color=colour, linewidth=0.9,
                    label=f"{label}: truth − centre")
            out = [(t, e) for t, e, o in zip(times, errors, outside) if o]
            ax.plot([t for t, _ in out], [e for _, e in out], "x", color="tab:red",
                    markersize=6, markeredgewidth=1.5,
                    label=f"{label}: truth outside the box ({len(out)} steps)")
            ax.set_ylabel(f"{name}: truth − centre ({unit})")
        axes[0].plot([], [], " ", label=f"{label}: the truth in {paired - missed} of {paired} "
                     "boxes with a full window")
    for ax in axes:
        ax.axhline(0, color="black", linewidth=0.5)
        ax.grid(True, linewidth=0.3)
        ax.legend(loc="upper right", fontsize=7, framealpha=0.85, ncol=len(runs))
    axes[-1].set_xlabel("mission time (time units of data.txt)")
    fig.suptitle(title or "Consistency of " + ", ".join(label for label, *_ in runs) +
                 ": the truth less each box's centre against ± half its width, steps with a "
                 "full window", fontsize=12)
    return fig


def comparison_figure(runs, title=""):
    """runs: a list of (label, observer, steps, truth). x, y and heading over time as each
    run's box less the truth, one colour a run: the truth lies in a box where its band
    covers 0, and a cross marks where it does not (at the bound it missed); then the widths
    of every run on a log scale."""
    fig, axes = plt.subplots(4, 1, figsize=(13, 10), sharex=True, layout="constrained")
    for n, (label, observer, steps, truth) in enumerate(runs):
        colour = COLOURS[n % len(COLOURS)]
        full = full_window_steps(observer, steps)
        missed, paired = _misses(full, truth)
        for ax, (name, unit) in zip(axes, COORDINATES):
            times, errors, halves, outside = consistency(full, truth, name)
            # The box less the truth: from -(error + half-width) to half-width - error.
            lo = [-e - h for e, h in zip(errors, halves)]
            hi = [h - e for e, h in zip(errors, halves)]
            ax.fill_between(times, lo, hi, color=colour, alpha=0.3, linewidth=0,
                            label=f"{label}: the truth in {paired - missed} of {paired} boxes"
                            if name == "x" else label)
            out = [(t, l if l > 0 else h) for t, l, h, o in zip(times, lo, hi, outside) if o]
            ax.plot([t for t, _ in out], [v for _, v in out], "x", color=colour,
                    markeredgecolor="tab:red", markersize=6, markeredgewidth=1.5,
                    label=f"{label}: truth outside ({len(out)})")
            ax.set_ylabel(f"{name}: box − truth ({unit})")
        for name, style in (("x", "-"), ("y", "--"), ("heading", ":")):
            axes[3].plot([s["time"] for s in full], [s[name][1] - s[name][0] for s in full],
                         linestyle=style, color=colour, linewidth=0.9, label=f"{label}: {name}")
    for ax in axes[:3]:
        ax.axhline(0, color="black", linewidth=0.8)
    axes[3].set_yscale("log")
    axes[3].set_ylabel("width (map units, rad)")
    axes[3].set_xlabel("mission time (time units of data.txt)")
    for ax in axes:
        ax.grid(True, linewidth=0.3, which="both")
        ax.legend(loc="best", fontsize=7, framealpha=0.85, ncol=len(runs))
    fig.suptitle(title or "Runs compared, steps with a full window: each box less the truth, "
                 "and the widths (" + ", ".join(label for label, *_ in runs) + ")", fontsize=12)
    return fig


def _load(args):
    if args.label and len(args.label) != len(args.folders):
        raise InputError(f"{len(args.label)} labels for {len(args.folders)} runs: give one "
                         "--label per run, or none")
    runs = []
    for k, folder in enumerate(args.folders):
        observer, steps, truth = load_run(folder, args.mission)
        # A run made with --set ran on the observer.txt it wrote beside its log.
        effective = os.path.join(folder, "observer.effective.txt")
        if os.path.exists(effective):
            observer = read_observer(effective)
        if not steps:
            raise InputError(f"{folder}: the run holds no logged estimate")
        if not truth:
            raise InputError(f"{args.mission or folder}: no truth.txt to compare the run with")
        label = args.label[k] if args.label else os.path.basename(os.path.normpath(folder))
        runs.append((label, observer, steps, truth))
    return runs


def add_commands(commands, save):
    """The consistency and compare commands of tavorin-plot; save writes a figure in the
    formats asked for."""
    for command, figure, what in (
            ("consistency", consistency_figure,
             "the truth less each box's centre against plus and minus half its width, per "
             "coordinate over time"),
            ("compare", comparison_figure,
             "x, y and heading as bands over time and the widths, of several runs in one "
             "figure")):
        parser = commands.add_parser(
            command, help=what,
            description=f"Draws {what}, one colour and one legend a run, with a cross where "
            "the truth leaves a box, into PREFIX.png and PREFIX.svg (default: the first "
            f"FOLDER/{command}).")
        parser.add_argument("folders", metavar="FOLDER", nargs="+",
                            help="run folders: estimates.csv or info.txt each")
        parser.add_argument("--mission", metavar="DIR",
                            help="the folder with observer.txt, data.txt and truth.txt of every "
                            "run (default: each run's own folder)")
        parser.add_argument("--label", action="append", metavar="NAME",
                            help="the name of a run in the legend, once per FOLDER in order "
                            "(default: the folders' names)")
        parser.add_argument("-o", "--output", metavar="PREFIX")
        parser.add_argument("--format", default="svg",
                            help="formats besides PNG, comma-separated: svg, pdf (default: svg)")
        parser.add_argument("--title")

        def run(args, figure=figure, command=command):
            runs = _load(args)
            out = args.output or os.path.join(args.folders[0], command)
            directory = os.path.dirname(out)
            if directory:
                os.makedirs(directory, exist_ok=True)
            formats = ["png"] + [f for f in args.format.split(",") if f and f != "png"]
            for written in save(figure(runs, args.title or ""), out, formats):
                print(written)

        parser.set_defaults(handler=run)
