"""What stops a sweep: a sweep file or command line that cannot be used, and a stop signal."""

from __future__ import annotations

import signal


class SweepError(Exception):
    """A sweep file or a command line that cannot be used; exit status 2."""


class Stopped(Exception):
    """A stop signal came (SIGINT, SIGTERM or SIGHUP): the sweep ends with 128 + signum."""

    def __init__(self, signum: int) -> None:
        super().__init__(signal.Signals(signum).name)
        self.signum = signum
