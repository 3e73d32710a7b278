"""The command line of tavorin-plot (python3 -m tavorin.plot): a sub-command per picture,
each reading its files, drawing its figure and writing it as a run writes its files. Bad
input exits with 2 and a message naming the file."""

from __future__ import annotations

import argparse
import os
import sys
from typing import Optional, Sequence

from tavorin.commands import printable, version_line
from tavorin.files import read_estimates, read_observer, read_paving
from tavorin.plot.compare import comparison_figure, consistency_figure
from tavorin.plot.output import PlotError, formats, save
from tavorin.plot.paving import paving_figure
from tavorin.plot.run_figure import mission_name, run_figure
from tavorin.plot.sweep_figure import read_results, sweep_figure
from tavorin.runs import RunFiles, load_run

PROGRAM = "tavorin-plot"


def _print(written: list[str]) -> None:
    for name in written:
        print(printable(name))


def run_command(args: argparse.Namespace) -> None:
    run = load_run(args.folder, args.mission, args.log, args.csv, args.truth)
    steps = run.estimates
    if not len(steps):
        raise PlotError(f"{printable(args.folder)}: the run holds no logged estimate")
    smoothed_table = args.smoothed
    if smoothed_table is None and os.path.exists(os.path.join(args.folder, "smoothed.csv")):
        smoothed_table = os.path.join(args.folder, "smoothed.csv")
    smoothed = read_estimates(smoothed_table) if smoothed_table else None
    if smoothed is not None and len(smoothed) != len(steps):
        raise PlotError(f"{printable(smoothed_table)}: {len(smoothed)} rows, against "
                        f"{len(steps)} estimates in the run")
    if smoothed is not None and smoothed.time is None:
        raise PlotError(f"{printable(smoothed_table)}: expected the columns step, data_row and "
                        "time of tavorin's smoothed table")
    name = args.title or mission_name(args.mission or args.folder, run.title)
    out = args.output or os.path.join(args.folder, "plot")
    figure = run_figure(run.settings, run.map, steps, run.truth, name, smoothed)
    _print(save(figure, out, formats(args.format)))


def _compared_runs(args: argparse.Namespace) -> list[tuple[str, RunFiles]]:
    if args.label and len(args.label) != len(args.folders):
        raise PlotError(f"{len(args.label)} labels for {len(args.folders)} runs: give one "
                        "--label per run, or none")
    runs = []
    for k, folder in enumerate(args.folders):
        # A run made with --set ran on the observer.txt it wrote beside its log.
        effective = os.path.join(folder, "observer.effective.txt")
        run = load_run(folder, args.mission,
                       observer=effective if os.path.exists(effective) else None)
        if not len(run.estimates):
            raise PlotError(f"{printable(folder)}: the run holds no logged estimate")
        if run.truth is None:
            raise PlotError(f"{printable(args.mission or folder)}: no truth.txt to compare the "
                            "run with")
        label = args.label[k] if args.label else os.path.basename(os.path.normpath(folder))
        runs.append((label, run))
    return runs


def compare_command(args: argparse.Namespace) -> None:
    runs = _compared_runs(args)
    out = args.output or os.path.join(args.folders[0], args.command)
    directory = os.path.dirname(out)
    if directory:
        os.makedirs(directory, exist_ok=True)
    figure = (consistency_figure if args.command == "consistency" else comparison_figure)
    _print(save(figure(runs, args.title or ""), out, formats(args.format)))


def paving_command(args: argparse.Namespace) -> None:
    pavings = read_paving(args.table)
    if args.step not in pavings:
        raise PlotError(f"{printable(args.table)}: no piece of step {args.step}; the table "
                        f"holds {len(pavings)} steps" +
                        (f", from {min(pavings)} to {max(pavings)}" if pavings else ""))
    map = read_observer(os.path.join(args.mission, "observer.txt"))[1] if args.mission else None
    out = args.output or os.path.join(os.path.dirname(args.table) or ".", f"paving-{args.step}")
    figure = paving_figure(pavings[args.step], args.step, map, args.title or "")
    _print(save(figure, out, formats(args.format)))


def sweep_command(args: argparse.Namespace) -> None:
    results = read_results(args.table)
    settings = results.settings
    x = args.x or (settings[0] if len(settings) == 1 else None)
    if x not in settings:
        raise PlotError(f"{printable(args.table)}: give --x, one of the settings "
                        + ", ".join(settings or ["(none)"]))
    folder = os.path.basename(os.path.dirname(os.path.abspath(args.table)))
    title = args.title or f"Sweep {folder}: the estimate against {x}"
    out = args.output or args.table.rsplit(".", 1)[0]
    figure = sweep_figure(results.rows, x, args.width, title, settings)
    _print(save(figure, out, formats(args.format)))


def _output_options(parser: argparse.ArgumentParser, default: str) -> None:
    parser.add_argument("-o", "--output", metavar="PREFIX",
                        help=f"files PREFIX.png and PREFIX.svg (default: {default})")
    parser.add_argument("--format", default="svg",
                        help="formats besides PNG, comma-separated: svg, pdf (default: svg)")


def _add_run(commands: argparse._SubParsersAction[argparse.ArgumentParser]) -> None:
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
    _output_options(run, "FOLDER/plot")
    run.add_argument("--title", help="the mission's name in the title (default: its folder)")
    run.set_defaults(handler=run_command)


def _add_compare(commands: argparse._SubParsersAction[argparse.ArgumentParser]) -> None:
    for command, what in (
            ("consistency", "the truth less each box's centre against plus and minus half its "
             "width, per coordinate over time"),
            ("compare", "x, y and heading as bands over time and the widths, of several runs "
             "in one figure")):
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
        _output_options(parser, f"the first FOLDER/{command}")
        parser.add_argument("--title")
        parser.set_defaults(handler=compare_command)


def _add_paving(commands: argparse._SubParsersAction[argparse.ArgumentParser]) -> None:
    parser = commands.add_parser(
        "paving", help="the kept pieces of one step of the table of tavorin --paving",
        description="Draws the kept pieces of one step's paving in x and y, and in x and "
        "heading, with their hull, into PREFIX.png and PREFIX.svg (default: beside the "
        "table, paving-STEP).")
    parser.add_argument("table", metavar="PAVING", help="the table of tavorin --paving")
    parser.add_argument("--step", type=int, required=True, help="the step to draw")
    parser.add_argument("--mission", metavar="DIR", help="the mission, for its walls")
    _output_options(parser, "beside the table, paving-STEP")
    parser.add_argument("--title")
    parser.set_defaults(handler=paving_command)


def _add_sweep(commands: argparse._SubParsersAction[argparse.ArgumentParser]) -> None:
    sweep = commands.add_parser(
        "sweep", help="a sweep's results table against one of its settings",
        description="Draws the median width, the share of steps holding the truth and the "
        "share of lost runs against one setting, a line per mission and per value of the "
        "sweep's other settings, into RESULTS.png and RESULTS.svg beside the table.")
    sweep.add_argument("table", metavar="RESULTS", help="the results.csv of tavorin-sweep")
    sweep.add_argument("--x", metavar="SETTING",
                       help="the setting on the abscissa (default: the table's only one)")
    sweep.add_argument("--width", choices=("x", "y", "heading"), default="x")
    _output_options(sweep, "RESULTS without .csv")
    sweep.add_argument("--title", help="default: the sweep's folder and the setting")
    sweep.set_defaults(handler=sweep_command)


def parser() -> argparse.ArgumentParser:
    """The parser of tavorin-plot and its sub-commands."""
    top = argparse.ArgumentParser(
        prog=PROGRAM, description="Draws the pictures of a replayed mission or of a sweep.")
    top.add_argument("--version", action="version", version=version_line(PROGRAM))
    commands = top.add_subparsers(dest="command", metavar="COMMAND", required=True)
    for add in (_add_run, _add_compare, _add_paving, _add_sweep):
        add(commands)
    return top


def main(argv: Optional[Sequence[str]] = None) -> int:
    """Runs tavorin-plot with the arguments (default: the command line's); the exit status:
    0 when the pictures are written, 2 for a bad command line or input."""
    args = parser().parse_args(argv)
    try:
        args.handler(args)
    except (ValueError, OSError) as e:
        print(f"{PROGRAM}: {printable(e)}", file=sys.stderr)
        return 2
    return 0
