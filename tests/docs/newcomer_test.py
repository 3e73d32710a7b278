#!/usr/bin/python3
"""A newcomer's path, from a fresh copy of the tree: `bash scripts/run-example.sh`, then every
command of the README's next steps, as written.

The copy holds the tracked files of the source tree as they stand (what a clone holds, with
any edit not yet committed) and nothing else: no build folder, no file left by hand. The
README's first ```sh block must hold `bash scripts/run-example.sh`, which is run first; the
other ```sh blocks are then run in order, each as one bash script that stops at the first
failing command, on the programs that script built. Nothing is installed: apt-get, sudo and
locale-gen are stand-ins that fail, so a package that scripts/install-deps.sh would still
have to install fails the test instead.

Usage: newcomer_test.py SOURCE_DIR
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from doc_commands_test import commands, fenced_blocks  # noqa: E402

FIRST = "bash scripts/run-example.sh"
# Commands of the README that a newcomer's path leaves out, and why.
LEFT_OUT = {"bash scripts/test.sh": "builds and tests three times; CI runs it"}

STAND_IN = """#!/bin/sh
echo "newcomer test: $(basename "$0") $* was called: something is not installed yet" >&2
exit 1
"""


def tracked_copy(source, root):
    """The tracked files of source, as the working tree holds them, copied into root."""
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z"], check=True,
                            capture_output=True).stdout.decode().split("\0")
    for name in filter(None, listed):
        origin = os.path.join(source, name)
        if not os.path.lexists(origin):
            continue  # deleted in the working tree
        target = os.path.join(root, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(origin, target, follow_symlinks=False)


def stand_ins(folder):
    os.makedirs(folder)
    for tool in ("apt-get", "sudo", "locale-gen"):
        path = os.path.join(folder, tool)
        with open(path, "w") as f:
            f.write(STAND_IN)
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)


def run(script, root, env, what):
    start = time.monotonic()
    result = subprocess.run(["bash", "-c", "set -euo pipefail\n" + script], cwd=root, env=env,
                            capture_output=True, text=True)
    seconds = time.monotonic() - start
    if result.returncode != 0:
        print(f"{what}: FAILED with exit code {result.returncode} after {seconds:.0f} s\n"
              f"--- stdout\n{result.stdout}--- stderr\n{result.stderr}")
        return False
    print(f"{what}: ok ({seconds:.0f} s)", flush=True)
    return True


def main():
    source = os.path.abspath(sys.argv[1])
    blocks = [(start, commands(text)) for kind, start, text in
              fenced_blocks(os.path.join(source, "README.md")) if kind == "sh"]
    if not blocks or not any(c.strip().startswith(FIRST) for c in blocks[0][1]):
        print(f"README.md: the first ```sh block does not hold {FIRST}")
        return 1
    with tempfile.TemporaryDirectory(prefix="tavorin-newcomer-") as scratch:
        root = os.path.join(scratch, "tavorin")
        tracked_copy(source, root)
        stand_ins(os.path.join(scratch, "stand-ins"))
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
                   PATH=os.path.join(scratch, "stand-ins") + os.pathsep + os.environ["PATH"])
        if not run(FIRST, root, env, f"README.md:{blocks[0][0]}: {FIRST}"):
            return 1
        if not os.path.isfile(os.path.join(root, "out", "example", "info.txt")):
            print(f"{FIRST} left no out/example/info.txt")
            return 1
        failures = 0
        for start, block in blocks:
            script = []
            for command in block:
                text = command.strip()
                if text.startswith(FIRST):
                    continue
                reason = next((r for p, r in LEFT_OUT.items() if text.startswith(p)), None)
                if reason:
                    print(f"README.md:{start}: left out ({reason}): {text}")
                else:
                    script.append(command)
            if script and not run("".join(script), root, env, f"README.md:{start}"):
                failures += 1
        print("the newcomer's path holds" if failures == 0 else f"{failures} blocks failed")
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
