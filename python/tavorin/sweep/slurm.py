"""Slurm: the runs still to do written to OUT/slurm/plan.json and submitted as one job array
(OUT/slurm/sweep.sbatch), a task per run or per chunk of runs, each task running its runs
with the code of the local pool (python3 -m tavorin.sweep task OUT TASK); --wait waits
for the array and writes the table."""

from __future__ import annotations

import argparse
import json
import os
import shlex
import shutil
import signal
import subprocess
import sys
import time
from dataclasses import asdict
from pathlib import Path
from typing import Any

import tavorin
from tavorin.sweep.children import Children
from tavorin.sweep.errors import Stopped, SweepError
from tavorin.sweep.files import write_atomically
from tavorin.sweep.plan import Plan, Run
from tavorin.sweep.pool import PROGRAM, STOP_SIGNALS, Progress, pending_runs
from tavorin.sweep.results import collect
from tavorin.sweep.run import do_run, finished, last_line


def _slurm_folder(output: str) -> Path:
    return Path(output) / "slurm"


def read_task_plan(output: str) -> tuple[Plan, dict[str, Any]]:
    """The plan of a submitted array and what its tasks need: tools, chunk and pending."""
    with open(_slurm_folder(output) / "plan.json") as f:
        saved = json.load(f)
    task = {k: saved.pop(k) for k in ("tools", "chunk", "pending")}
    task["pending"] = [Run(**r) for r in task["pending"]]
    saved["runs"] = [Run(**r) for r in saved["runs"]]
    return Plan(**saved), task


def run_task(output: str, task: int) -> int:
    """One task of a job array: its chunk of the runs, one after the other."""
    plan, submitted = read_task_plan(output)
    chunk = submitted["chunk"]
    children = Children()
    for s in STOP_SIGNALS:
        signal.signal(s, lambda s, _f: children.stop(s))
    threads = plan.threads or int(os.environ.get("SLURM_CPUS_PER_TASK", "1"))
    for run in submitted["pending"][task * chunk:(task + 1) * chunk]:
        if finished(plan, run) is None:
            try:
                do_run(plan, run, submitted["tools"], children, threads)
            except Stopped as e:
                return 128 + e.signum
    return 0


def _script(plan: Plan, args: argparse.Namespace, tasks: int, slurm: Path) -> str:
    """The job array's script: each task runs tavorin.sweep's task on this package."""
    package = Path(tavorin.__file__).resolve().parent.parent
    script = [
        "#!/bin/sh",
        f"#SBATCH --job-name=\"{args.job_name}\"",
        f"#SBATCH --array=0-{tasks - 1}",
        f"#SBATCH --output=\"{slurm}/task-%A_%a.log\"",
        f"#SBATCH --cpus-per-task={args.cpus_per_task}",
    ]
    for option in ("partition", "time", "mem"):
        value = getattr(args, option)
        if value:
            script.append(f"#SBATCH --{option}={value}")
    script.append(f"export PYTHONPATH={shlex.quote(str(package))}")
    script.append(f"exec /usr/bin/python3 -P -m tavorin.sweep task {shlex.quote(plan.output)} "
                  "\"$SLURM_ARRAY_TASK_ID\"")
    return "\n".join(script) + "\n"


def submit(plan: Plan, tools: dict[str, str], args: argparse.Namespace) -> int:
    """Submits the runs still to do as a job array; with --wait, waits for it and writes the
    table. The exit status."""
    pending = pending_runs(plan, args.retry_failed)
    total = len(plan.runs)
    print(f"{total} runs, {total - len(pending)} already done, {len(pending)} to submit",
          flush=True)
    if not pending:
        return 1 if collect(plan) else 0
    sbatch = shutil.which("sbatch")
    if not sbatch:
        raise SweepError("--slurm needs sbatch, which is not on PATH")
    chunk = args.chunk or max(1, -(-len(pending) // 1000))
    tasks = -(-len(pending) // chunk)
    slurm = _slurm_folder(plan.output)
    slurm.mkdir(parents=True, exist_ok=True)
    saved = {**asdict(plan), "tools": tools, "chunk": chunk,
             "pending": [asdict(r) for r in pending]}
    write_atomically(slurm / "plan.json", json.dumps(saved, indent=1) + "\n")
    write_atomically(slurm / "sweep.sbatch", _script(plan, args, tasks, slurm))
    command = [sbatch, "--parsable"] + args.sbatch_arg
    if not args.wait:
        submitted = subprocess.run(command + [str(slurm / "sweep.sbatch")], capture_output=True,
                                   text=True)
        if submitted.returncode != 0:
            raise SweepError("sbatch: " + last_line(submitted.stderr))
        job = submitted.stdout.strip().split(";")[0]
        print(f"submitted job array {job}: {tasks} tasks of up to {chunk} runs; once it is "
              f"done, {PROGRAM} collect {args.sweep_file}" + (f" -o {args.output}"
                                                              if args.output else ""))
        return 0
    waiting = subprocess.Popen(command + ["--wait", str(slurm / "sweep.sbatch")],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    progress = Progress(total, total - len(pending))
    try:
        while waiting.poll() is None:
            time.sleep(0.5)
            progress.done = sum(finished(plan, run) is not None for run in plan.runs)
            progress.draw()
    finally:
        progress.finish()
    if waiting.returncode != 0:
        assert waiting.stderr is not None
        print(f"{PROGRAM}: sbatch --wait: {last_line(waiting.stderr.read())} (exit status "
              f"{waiting.returncode})", file=sys.stderr)
    return 1 if collect(plan) else 0
