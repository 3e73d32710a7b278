"""The files of a tool, put in place as a run of tavorin puts its own (files/staged_output.h):
the folder's lock taken first, each file created afresh (never through a name or a link
that is there) in a private folder .tavorin-run-<pid>-XXXXXX of the folder, and all of them
moved in together at the commit, under an intent record that the next writer into the
folder makes good when a kill cut the commit short. The record's form and the recovery are
those of files/commit_record.h, so that the replay and the tools make good each other's.
"""

import errno
import fcntl
import os
import shutil
import signal
import tempfile
import threading

RUN_FOLDER_PREFIX = ".tavorin-run-"
RECORD_HEADER = b"tavorin-commit 1\n"


class FolderBusy(OSError):
    """Another run or tool holds the folder."""


def printable(text):
    """A path or message as it can be shown: bytes that are no UTF-8 as \\xNN."""
    if isinstance(text, bytes):
        return text.decode("utf-8", "backslashreplace")
    return str(text).encode("utf-8", "surrogateescape").decode("utf-8", "backslashreplace")


def lock_folder(folder, exclusive=True):
    """The folder's lock, as an open file descriptor to close; FolderBusy when another
    process holds it."""
    fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
    try:
        fcntl.flock(fd, (fcntl.LOCK_EX if exclusive else fcntl.LOCK_SH) | fcntl.LOCK_NB)
    except BlockingIOError:
        os.close(fd)
        raise FolderBusy(errno.EWOULDBLOCK, f"{printable(folder)}: another run (or a Tavorin "
                         "tool) is writing into this folder; try again once it has ended") from None
    except OSError:
        pass  # a file system that keeps no locks
    return fd


def _there(path):
    try:
        os.lstat(path)
        return True
    except FileNotFoundError:
        return False


def _read_record(path):
    """[(name, had_earlier)], or None when the file is no record."""
    try:
        with open(path, "rb") as f:
            text = f.read()
    except OSError:
        return None
    if not text.startswith(RECORD_HEADER):
        return None
    entries = []
    body = text[len(RECORD_HEADER):]
    if body and not body.endswith(b"\0"):
        return None
    for item in body.split(b"\0")[:-1] if body else []:
        name = item[1:]
        if item[:1] not in (b"+", b"-") or not name or name in (b".", b"..") or b"/" in name:
            return None
        entries.append((name, item[:1] == b"+"))
    return entries


def _move_in(run, folder, entries):
    earlier = os.path.join(run, b"earlier")
    os.makedirs(earlier, mode=0o700, exist_ok=True)
    for name, _ in entries:
        fresh, target = os.path.join(run, b"new", name), os.path.join(folder, name)
        aside = os.path.join(earlier, name)
        if not _there(fresh):
            continue
        if os.path.isdir(target) and not os.path.islink(target):
            raise IsADirectoryError(errno.EISDIR, f"{printable(target)}: is a folder, not a file")
        if _there(target) and not _there(aside):
            os.rename(target, aside)
        os.rename(fresh, target)


def _roll_back(run, folder, entries):
    try:
        os.rename(os.path.join(run, b"commit"), os.path.join(run, b"rollback"))
    except FileNotFoundError:
        pass
    for name, had_earlier in reversed(entries):
        target = os.path.join(folder, name)
        fresh = os.path.join(run, b"new", name)
        aside = os.path.join(run, b"earlier", name)
        try:
            if _there(aside):
                os.rename(aside, target)
            elif not had_earlier and not _there(fresh) and _there(target):
                os.rename(target, fresh)
        except OSError:
            pass


def _remove_record(run):
    for name in (b"commit", b"rollback"):
        try:
            os.unlink(os.path.join(run, name))
        except FileNotFoundError:
            pass


def _recover(run, folder):
    """Completes or rolls back the commit a run folder records; False when its record
    cannot be read, and the folder is to stay."""
    if _there(os.path.join(run, b"rollback")):
        entries = _read_record(os.path.join(run, b"rollback"))
        if entries is None:
            return False
        _roll_back(run, folder, entries)
    elif _there(os.path.join(run, b"commit")):
        entries = _read_record(os.path.join(run, b"commit"))
        if entries is None:
            return False
        try:
            _move_in(run, folder, entries)
        except OSError:
            _roll_back(run, folder, entries)
    _remove_record(run)
    return True


def _owner_may_live(name):
    digits = name[len(RUN_FOLDER_PREFIX):].split(b"-")[0]
    if not digits.isdigit() or int(digits) <= 0:
        return False
    try:
        os.kill(int(digits), 0)
        return True
    except PermissionError:
        return True
    except (ProcessLookupError, OverflowError):
        return False


def _remove_leftovers(folder):
    """Makes good and removes the run folders of runs that are gone: their lock free and
    their process gone."""
    for name in os.listdir(folder):
        if not name.startswith(RUN_FOLDER_PREFIX.encode()):
            continue
        path = os.path.join(folder, name)
        try:
            fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW)
        except OSError:
            continue
        try:
            try:
                fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                continue
            except OSError:
                pass
            if not _owner_may_live(name) and _recover(path, folder):
                shutil.rmtree(path, ignore_errors=True)
        finally:
            os.close(fd)


class StagedOutput:
    """Files for one folder, created with create() and moved in together by commit();
    whatever is not committed is removed. Use as a context manager:

        with StagedOutput(folder) as staged:
            staged.create("plot.svg").write(...)
            staged.commit()

    held_lock is the folder's lock when the caller holds it already."""

    def __init__(self, folder, held_lock=None):
        self.folder = os.fsencode(folder) if folder else b"."
        self.created_folder = False
        if not os.path.isdir(self.folder):
            os.makedirs(self.folder, exist_ok=True)
            self.created_folder = True
        self.lock = held_lock if held_lock is not None else lock_folder(self.folder)
        self.own_lock = held_lock is None
        self.files = []  # (name, file object)
        self.committed = False
        self.run = self.run_lock = None
        try:
            _remove_leftovers(self.folder)
            self.run = tempfile.mkdtemp(prefix=f"{RUN_FOLDER_PREFIX}{os.getpid()}-".encode(),
                                        dir=self.folder)
            self.run_lock = os.open(self.run, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
            fcntl.flock(self.run_lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            os.mkdir(os.path.join(self.run, b"new"), 0o700)
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def create(self, name, mode="wb"):
        """A new empty file that is to take name in the folder; text or binary by mode."""
        name = os.fsencode(name)
        target = os.path.join(self.folder, name)
        if os.path.isdir(target) and not os.path.islink(target):
            raise IsADirectoryError(errno.EISDIR, f"{printable(target)}: is a folder, not a file")
        if any(n == name for n, _ in self.files):
            raise FileExistsError(errno.EEXIST, f"{printable(target)}: is already one of the "
                                  "files")
        fd = os.open(os.path.join(self.run, b"new", name),
                     os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o666)
        f = os.fdopen(fd, mode) if "b" in mode else os.fdopen(fd, mode, encoding="utf-8")
        self.files.append((name, f))
        return f

    def commit(self):
        """Closes the files and moves them in, in the order they were created."""
        for _, f in self.files:
            f.close()
        names = [n for n, _ in self.files]
        entries = [(n, _there(os.path.join(self.folder, n))) for n in names]
        record = RECORD_HEADER + b"".join((b"+" if had else b"-") + n + b"\0"
                                          for n, had in entries)
        part = os.path.join(self.run, b"commit.part")
        fd = os.open(part, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, 0o600)
        try:
            os.write(fd, record)
            # On the disk before it takes its name and the first file moves.
            os.fdatasync(fd)
        finally:
            os.close(fd)
        # A stop signal waits for the moves to end, as in the replay.
        held = threading.current_thread() is threading.main_thread()
        stops = {signal.SIGINT, signal.SIGTERM, signal.SIGHUP}
        before = signal.pthread_sigmask(signal.SIG_BLOCK, stops) if held else None
        try:
            os.rename(part, os.path.join(self.run, b"commit"))
            try:
                _move_in(self.run, self.folder, entries)
            except OSError:
                _roll_back(self.run, self.folder, entries)
                _remove_record(self.run)
                raise
            _remove_record(self.run)
            self.committed = True
            self.close()
        finally:
            if held:
                signal.pthread_sigmask(signal.SIG_SETMASK, before)

    def close(self):
        for _, f in self.files:
            f.close()
        self.files = []
        if self.run:
            shutil.rmtree(self.run, ignore_errors=True)
            self.run = None
        if self.run_lock is not None:
            os.close(self.run_lock)
            self.run_lock = None
        if self.created_folder and not self.committed:
            try:
                os.rmdir(self.folder)
            except OSError:
                pass
            self.created_folder = False
        if self.own_lock and self.lock is not None:
            os.close(self.lock)
        self.lock = None
