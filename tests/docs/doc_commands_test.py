#!/usr/bin/python3
"""Runs the commands of README.md and examples/README.md exactly as written.

The runnable commands are those in fenced ```sh blocks; synopses stand in ```text blocks.
Each file runs in a fresh copy of the source tree's documents and examples, from its root,
with build/release standing for the build folder under test, block after block, each
block as one bash script that stops at the first failing command. The commands that
install packages, rebuild the tree or take minutes are left out by SKIPPED below, by name.
After examples/README.md the example missions must be as they were: rewriting them with
the commands given gives the same files byte for byte.

Usage: doc_commands_test.py SOURCE_DIR BUILD_DIR
"""
import filecmp
import os
import re
import shutil
import subprocess
import sys
import tempfile

# Commands the test does not run, and why.
SKIPPED = {
    "bash scripts/run-example.sh": "installs packages and builds the tree",
    "bash scripts/test.sh": "installs packages, builds and runs this very test",
    "cmake -S . -B build/release": "builds the tree the test runs on",
    "build/release/bench/": "benchmarks take minutes",
    "bash bench/replay_bench.sh": "benchmarks take minutes",
}

COPIED = ["README.md", "examples", "docs"]


def sh_blocks(path):
    """The fenced ```sh blocks of a markdown file, as (first line number, text)."""
    blocks, current, start = [], None, 0
    with open(path) as f:
        for number, line in enumerate(f, 1):
            if current is None and re.match(r"^```sh\s*$", line):
                current, start = [], number + 1
            elif current is not None and line.startswith("```"):
                blocks.append((start, "".join(current)))
                current = None
            elif current is not None:
                current.append(line)
    return blocks


def commands(block):
    """The block's commands, a line ending in a backslash joined with the next."""
    joined, pending = [], ""
    for line in block.splitlines():
        pending += line + "\n"
        if not line.rstrip().endswith("\\"):
            joined.append(pending)
            pending = ""
    if pending:
        joined.append(pending)
    return [c for c in joined if c.strip() and not c.lstrip().startswith("#")]


def skipped(command):
    for prefix, reason in SKIPPED.items():
        if command.lstrip().startswith(prefix):
            return reason
    return None


def run_file(source, build, document):
    failures = 0
    with tempfile.TemporaryDirectory(prefix="tavorin-doc-") as root:
        for name in COPIED:
            path = os.path.join(source, name)
            if os.path.isdir(path):
                shutil.copytree(path, os.path.join(root, name), symlinks=True)
            elif os.path.exists(path):
                shutil.copy2(path, os.path.join(root, name))
        os.makedirs(os.path.join(root, "build"))
        os.symlink(os.path.abspath(build), os.path.join(root, "build", "release"))
        blocks = sh_blocks(os.path.join(source, document))
        if not blocks:
            print(f"{document}: no ```sh block")
            return 1
        for start, block in blocks:
            script = []
            for command in commands(block):
                reason = skipped(command)
                if reason:
                    print(f"{document}:{start}: skipped ({reason}): {command.strip()}")
                else:
                    script.append(command)
            if not script:
                continue
            text = "set -euo pipefail\n" + "".join(script)
            print(f"{document}:{start}: running\n{''.join(script)}", flush=True)
            result = subprocess.run(["bash", "-c", text], cwd=root, capture_output=True,
                                    text=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
            if result.returncode != 0:
                failures += 1
                print(f"{document}:{start}: FAILED with exit code {result.returncode}\n"
                      f"--- stdout\n{result.stdout}--- stderr\n{result.stderr}")
        if document == os.path.join("examples", "README.md"):
            failures += compare_examples(os.path.join(source, "examples"),
                                         os.path.join(root, "examples"))
    return failures


def compare_examples(original, rewritten):
    """Every file of the examples as it was, and nothing added to them."""
    failures = 0
    comparison = filecmp.dircmp(original, rewritten)
    stack = [("", comparison)]
    while stack:
        prefix, c = stack.pop()
        _, mismatch, errors = filecmp.cmpfiles(c.left, c.right, c.common_files, shallow=False)
        for name in mismatch + errors + c.left_only + c.right_only:
            print(f"examples/{prefix}{name}: differs after the commands of examples/README.md")
            failures += 1
        stack += [(prefix + name + "/", sub) for name, sub in c.subdirs.items()]
    return failures


def main():
    source, build = sys.argv[1], sys.argv[2]
    failures = 0
    for document in ("README.md", os.path.join("examples", "README.md")):
        failures += run_file(source, build, document)
    print("all commands succeeded" if failures == 0 else f"{failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
