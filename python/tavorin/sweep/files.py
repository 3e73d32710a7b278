"""A sweep's files: its texts put in place as a replay puts its files (the folder's lock,
each file afresh, never through a link, moved in at the end), and a run's result.json read
back, never opened for long when it is no plain file."""

from __future__ import annotations

import os
import stat
from pathlib import Path
from typing import Optional, Union

from tavorin.commands import printable
from tavorin.staged_output import FolderLock, StagedOutput
from tavorin.sweep.errors import SweepError


def write_files(folder: Path, texts: dict[str, Union[str, bytes]],
                held_lock: Optional[FolderLock] = None) -> None:
    """Puts the texts (name: text, in the order given) in folder together."""
    with StagedOutput(folder, held_lock) as staged:
        for name, text in texts.items():
            staged.create(name, "wb" if isinstance(text, bytes) else "w").write(text)
        staged.commit()


def write_atomically(path: Path, text: str, held_lock: Optional[FolderLock] = None) -> None:
    write_files(path.parent, {path.name: text}, held_lock)


def read_result(path: Path) -> Optional[str]:
    """The text of a run's result.json, None when there is none; a name that holds no plain
    file (a folder, a link, a FIFO, ...) is refused with a message, never opened for long."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC)
    except FileNotFoundError:
        return None
    except OSError as e:
        if os.path.islink(path) or os.path.isdir(path):
            kind = "a link" if os.path.islink(path) else "a folder"
            raise SweepError(f"{printable(path)}: is {kind}, not a run's result; remove it "
                             "and start the sweep again") from None
        raise SweepError(f"{printable(path)}: cannot be read ({e.strerror})") from None
    mode = os.fstat(fd).st_mode
    if not stat.S_ISREG(mode):
        os.close(fd)
        kind = "a folder" if stat.S_ISDIR(mode) else "not a plain file"
        raise SweepError(f"{printable(path)}: is {kind}, not a run's result; remove it and "
                         "start the sweep again")
    with os.fdopen(fd, "rb") as f:
        return f.read().decode("utf-8", "replace")
