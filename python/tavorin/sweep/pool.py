"""The local pool: the runs still to do on a pool of local processes, a number at once, with
a progress bar on a terminal; a stop signal stops the replays under way, which leave no
result, and the sweep ends with 128 + the signal."""

from __future__ import annotations

import signal
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor
from types import FrameType
from typing import Optional

from tavorin.commands import printable
from tavorin.sweep.children import Children
from tavorin.sweep.errors import Stopped
from tavorin.sweep.plan import Plan, Run
from tavorin.sweep.results import collect
from tavorin.sweep.run import Result, do_run, failed, finished

PROGRAM = "tavorin-sweep"
STOP_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


class Progress:
    """The bar of runs done and failed and the time taken, on standard error when it is a
    terminal."""

    def __init__(self, total: int, done: int) -> None:
        self.total, self.done, self.failed = total, done, 0
        self.start = time.monotonic()
        self.visible = sys.stderr.isatty()
        self.lock = threading.Lock()
        self.draw()

    def add(self, result: Result) -> None:
        with self.lock:
            self.done += 1
            self.failed += failed(result)
            self.draw()

    def draw(self) -> None:
        if not self.visible:
            return
        width = 30
        filled = self.done * width // max(self.total, 1)
        elapsed = int(time.monotonic() - self.start)
        sys.stderr.write(f"\r\x1b[K[{'#' * filled}{'.' * (width - filled)}] {self.done} of "
                         f"{self.total} runs, {self.failed} failed, {elapsed // 60}:"
                         f"{elapsed % 60:02d}")
        sys.stderr.flush()

    def finish(self) -> None:
        if self.visible:
            sys.stderr.write("\r\x1b[K")
            sys.stderr.flush()


def pending_runs(plan: Plan, retry_failed: bool) -> list[Run]:
    """The runs without a result that belongs to them, and with retry_failed those that
    failed."""
    pending = []
    for run in plan.runs:
        result = finished(plan, run)
        if result is None or (retry_failed and failed(result)):
            pending.append(run)
    return pending


def run_locally(plan: Plan, tools: dict[str, str], jobs: int, retry_failed: bool) -> int:
    """Does the runs still to do, jobs at once, then writes the table; the exit status."""
    pending = pending_runs(plan, retry_failed)
    done_before = len(plan.runs) - len(pending)
    print(f"{len(plan.runs)} runs, {done_before} already done, {len(pending)} to do "
          f"on {jobs} processes", flush=True)
    children = Children()

    def on_signal(signum: int, _frame: Optional[FrameType]) -> None:
        children.stop(signum)

    previous = {s: signal.signal(s, on_signal) for s in STOP_SIGNALS}
    progress = Progress(len(plan.runs), done_before)
    stopped: Optional[Stopped] = None
    try:
        with ThreadPoolExecutor(max_workers=jobs) as pool:
            futures = [pool.submit(do_run, plan, run, tools, children, plan.threads)
                       for run in pending]
            for future in futures:
                try:
                    progress.add(future.result())
                except Stopped as e:
                    stopped = stopped or e
                except OSError as e:
                    # A result that cannot be written: the run stays to do.
                    progress.finish()
                    print(f"{PROGRAM}: {printable(e)}", file=sys.stderr)
    finally:
        progress.finish()
        for s, handler in previous.items():
            signal.signal(s, handler)
    signum = children.stopping or (stopped.signum if stopped else None)
    if signum:
        left = len(pending_runs(plan, False))
        print(f"{PROGRAM}: stopped by {signal.Signals(signum).name}; {left} runs left to do, "
              "which the same command does", file=sys.stderr)
        return 128 + signum
    return 1 if collect(plan) else 0
