"""A tool's files put in place as a run of tavorin puts its own, by the replay's own code
(files/staged_output.h through tavorin._core): the folder's lock taken first, each file
created afresh (never through a name or a link that is there) in a private folder of the
folder, and all of them moved in together at the commit, under an intent record that the
next writer into the folder makes good when a kill cut the commit short.

    with StagedOutput(folder) as staged:
        staged.create("plot.svg", "w").write(text)
        staged.commit()
"""

from __future__ import annotations

import os
import signal
import threading
from types import TracebackType
from typing import IO, Any, Optional, Union

from tavorin import _core
from tavorin._core import FolderBusy, FolderLock

Folder = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

__all__ = ["FolderBusy", "FolderLock", "StagedOutput", "lock_folder"]

STOP_SIGNALS = {signal.SIGINT, signal.SIGTERM, signal.SIGHUP}


def lock_folder(folder: Folder, exclusive: bool = True) -> FolderLock:
    """The folder's lock, held until its close(); FolderBusy (an OSError) when another run
    or tool holds it."""
    return FolderLock(os.fsencode(folder) or b".", exclusive)


class StagedOutput:
    """Files for one folder, created with create() and moved in together by commit();
    whatever is not committed is removed by close(), which the context manager calls.
    held_lock is the folder's lock when the caller holds it already and keeps it."""

    def __init__(self, folder: Folder, held_lock: Optional[FolderLock] = None) -> None:
        self._staged = _core.StagedOutput(os.fsencode(folder) or b".", held_lock)
        self._files: list[IO[Any]] = []

    def __enter__(self) -> StagedOutput:
        return self

    def __exit__(self, kind: Optional[type[BaseException]], error: Optional[BaseException],
                 traceback: Optional[TracebackType]) -> None:
        self.close()

    def create(self, name: Folder, mode: str = "wb") -> IO[Any]:
        """A new empty file that is to take name in the folder, text (UTF-8) or binary by
        mode; OSError for a name already staged or the name of a folder."""
        fd = self._staged.create(os.fsencode(name))
        f: IO[Any] = (os.fdopen(fd, mode, closefd=False) if "b" in mode
                      else os.fdopen(fd, mode, encoding="utf-8", closefd=False))
        self._files.append(f)
        return f

    def commit(self) -> None:
        """Writes out the files and moves them in, in the order they were created. A stop
        signal (SIGINT, SIGTERM, SIGHUP) waits for the moves to end, as in the replay."""
        while self._files:
            self._files.pop(0).close()
        held = threading.current_thread() is threading.main_thread()
        before = signal.pthread_sigmask(signal.SIG_BLOCK, STOP_SIGNALS) if held else None
        try:
            self._staged.commit()
        finally:
            if before is not None:
                signal.pthread_sigmask(signal.SIG_SETMASK, before)

    def close(self) -> None:
        """Removes what is not committed and lets the folder go."""
        for f in self._files:
            try:
                f.close()
            except OSError:
                pass
        self._files = []
        self._staged.close()
