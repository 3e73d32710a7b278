"""The command line of tavorin-sweep (python3 -m tavorin.sweep):

    tavorin-sweep [run] SWEEP_FILE [-o OUT] [--jobs N] [--draw] [--retry-failed]
    tavorin-sweep [run] SWEEP_FILE --slurm [--wait] [--partition P] [--time T] [--mem M]
                        [--cpus-per-task C] [--chunk K] [--sbatch-arg ARG ...]
    tavorin-sweep collect SWEEP_FILE [-o OUT]
    tavorin-sweep task OUT TASK       (a task of a Slurm job array)

Exit status: 0 when every run has its row and none failed, 1 when a run failed or runs are
left to do, 2 on a bad sweep file or command line, 128 + the signal when stopped by SIGINT,
SIGTERM or SIGHUP."""

from __future__ import annotations

import argparse
import os
import sys
from dataclasses import replace
from typing import Optional, Sequence

from tavorin.commands import printable, version_line
from tavorin.sweep.errors import SweepError
from tavorin.sweep.plan import read_sweep
from tavorin.sweep.pool import PROGRAM, run_locally
from tavorin.sweep.programs import find_tools
from tavorin.sweep.results import collect, lock_output
from tavorin.sweep.slurm import run_task, submit

COMMANDS = ("run", "collect", "task")


def run_command(args: argparse.Namespace) -> int:
    tools = find_tools()
    plan = read_sweep(args.sweep_file, args.output)
    lock_output(plan)
    if args.jobs < 1 or args.chunk < 0 or args.cpus_per_task < 1:
        raise SweepError("--jobs and --cpus-per-task take 1 or more, --chunk 0 or more")
    if args.draw:
        plan = replace(plan, draw=True)
    if args.slurm:
        return submit(plan, tools, args)
    return run_locally(plan, tools, args.jobs, args.retry_failed)


def collect_command(args: argparse.Namespace) -> int:
    find_tools()
    plan = read_sweep(args.sweep_file, args.output)
    lock_output(plan)
    return 1 if collect(plan) else 0


def task_command(args: argparse.Namespace) -> int:
    return run_task(args.output, args.task)


def _sweep_file(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("--version", action="version", version=version_line(PROGRAM))
    parser.add_argument("sweep_file", metavar="SWEEP_FILE", help="the sweep (TOML)")
    parser.add_argument("-o", "--output", help="folder of the runs and the table (default: "
                        "the sweep file's output, else SWEEP_FILE's name with .sweep)")


def _add_run(
        commands: argparse._SubParsersAction[argparse.ArgumentParser]) -> argparse.ArgumentParser:
    run = commands.add_parser(
        "run", prog=PROGRAM, help="replay the runs still to do (the default command)",
        description="Replays missions over settings and collects one results table.",
        epilog=f"{PROGRAM} collect SWEEP_FILE [-o OUT] writes the table from the runs' "
        "results, once a Slurm array is done.")
    _sweep_file(run)
    run.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1,
                     help="local processes at once (default: the cores)")
    run.add_argument("--draw", action="store_true", help="the nine bitmaps of every run")
    run.add_argument("--retry-failed", action="store_true",
                     help="run again the runs that failed")
    slurm = run.add_argument_group("Slurm")
    slurm.add_argument("--slurm", action="store_true",
                       help="submit the runs as a job array (sbatch --array)")
    slurm.add_argument("--wait", action="store_true",
                       help="wait for the array, then write the table")
    slurm.add_argument("--partition")
    slurm.add_argument("--time", help="time limit of a task, as sbatch takes it")
    slurm.add_argument("--mem", help="memory of a task, as sbatch takes it")
    slurm.add_argument("--cpus-per-task", type=int, default=1,
                       help="also the threads of each replay when threads is 0")
    slurm.add_argument("--chunk", type=int, default=0,
                       help="runs per task (default: one, or enough for 1000 tasks)")
    slurm.add_argument("--job-name", default="tavorin-sweep")
    slurm.add_argument("--sbatch-arg", action="append", default=[],
                       help="one more argument for sbatch (repeatable)")
    run.set_defaults(handler=run_command)
    return run


def parser() -> tuple[argparse.ArgumentParser, dict[str, argparse.ArgumentParser]]:
    """The parser of tavorin-sweep, and those of its sub-commands by name."""
    top = argparse.ArgumentParser(
        prog=PROGRAM, description="Replays missions over settings and collects one results "
        f"table. Without a command, {PROGRAM} SWEEP_FILE runs the sweep.")
    top.add_argument("--version", action="version", version=version_line(PROGRAM))
    commands = top.add_subparsers(dest="command", metavar="COMMAND", required=True)
    run = _add_run(commands)
    collecting = commands.add_parser(
        "collect", prog=PROGRAM + " collect", help="write the table from the runs' results",
        description="Writes the results table from the runs' results, once a Slurm array is "
        "done.")
    _sweep_file(collecting)
    collecting.set_defaults(handler=collect_command)
    task = commands.add_parser("task", prog=PROGRAM + " task",
                               help="one task of a Slurm job array (its script calls it)")
    task.add_argument("output", metavar="OUT", help="the sweep's output folder")
    task.add_argument("task", metavar="TASK", type=int, help="the task's index in the array")
    task.set_defaults(handler=task_command)
    return top, {"run": run, "collect": collecting, "task": task}


def main(argv: Optional[Sequence[str]] = None) -> int:
    """Runs tavorin-sweep with the arguments (default: the command line's), the run command
    when they name none; returns the exit status."""
    arguments = list(sys.argv[1:] if argv is None else argv)
    if arguments[:1] != ["--version"] and (not arguments or arguments[0] not in COMMANDS):
        arguments.insert(0, "run")
    top, commands = parser()
    args, unknown = top.parse_known_args(arguments)
    if unknown:
        commands[args.command].error("unrecognized arguments: " + " ".join(unknown))
    try:
        return int(args.handler(args))
    except (SweepError, OSError) as e:
        print(f"{PROGRAM}: {printable(e)}", file=sys.stderr)
        return 2
    except KeyboardInterrupt:
        # Before the runs started, or while a Slurm array was waited for (which goes on).
        return 130
