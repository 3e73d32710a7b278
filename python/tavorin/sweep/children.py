"""The processes a sweep's runs start (tavorin, tavorin-simulate, tavorin-sweep-measure),
each in a process group of its own so that a terminal's Ctrl-C reaches the sweep alone,
which then stops them; each ends with the sweep, however the sweep ends."""

from __future__ import annotations

import ctypes
import os
import signal
import subprocess
import threading
from typing import Optional, Sequence

from tavorin.sweep.errors import Stopped

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_the_sweep() -> None:
    """In the child, before it runs the tool: SIGTERM when the thread that started it
    ends, the sweep killed outright among them (prctl(2)), and at once when it already
    has."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)
    if os.getppid() == 1:
        os._exit(143)


class Children:
    """The children of the runs under way, stopped together by stop()."""

    def __init__(self) -> None:
        self.lock = threading.Lock()
        self.running: set[subprocess.Popen[str]] = set()
        self.stopping: Optional[int] = None  # the stop signal, once one came

    def run(self, command: Sequence[str]) -> tuple[int, str, str]:
        """The exit status, stdout and stderr of command; a child ended by a signal the
        sweep did not send gives 128 + the signal and says so in stderr. Raises Stopped
        once the sweep is stopping."""
        with self.lock:
            if self.stopping:
                raise Stopped(self.stopping)
            child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     text=True, errors="replace", process_group=0,
                                     preexec_fn=_die_with_the_sweep)
            self.running.add(child)
        try:
            out, err = child.communicate()
        finally:
            with self.lock:
                self.running.discard(child)
        if self.stopping:
            raise Stopped(self.stopping)
        if child.returncode < 0:
            name = signal.Signals(-child.returncode).name
            return 128 - child.returncode, out, err + f"\nkilled by {name}, which the sweep " \
                "did not send\n"
        return child.returncode, out, err

    def stop(self, signum: int) -> None:
        """Stops every child under way (SIGTERM to its group) and those to come."""
        with self.lock:
            self.stopping = signum
            for child in self.running:
                try:
                    os.killpg(child.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
