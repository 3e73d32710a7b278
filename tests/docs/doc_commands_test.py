#!/usr/bin/python3
"""Runs the commands of every page of the documentation exactly as written, and checks the
pages' links and the tests they name.

The pages are README.md, docs/*.md, examples/README.md and examples/sweep/README.md. The
runnable commands are those in fenced ```sh blocks; synopses stand in ```text blocks. Each
page runs in a fresh copy of the source tree's documents and examples, from its root, with
build/release standing for the build folder under test, block after block, each block as
one bash script that stops at the first failing command. The commands that install
packages, build the tree or take minutes are left out by SKIPPED below, by name; in a build
without the Python package, so are its commands and the Python tools' (tavorin-plot,
tavorin-sweep, tavorin-import), and the commands after them in their block. After
examples/README.md the example missions must be as they were: rewriting them with the
commands given gives the same files byte for byte.

Besides the commands, on every page: each fence is of a known kind (so that no command
hides in a ```bash block), each relative link and picture points to a file that exists
(and to a heading that exists, for a link into a page), each GoogleTest name written as
`Suite.Test` is a test of the tree, and docs/README.md links every page of docs/.

Usage: doc_commands_test.py SOURCE_DIR BUILD_DIR
"""
import filecmp
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

# Commands the test does not run, and why.
SKIPPED = {
    "bash scripts/run-example.sh": "installs packages and builds the tree (the newcomer test runs it)",
    "bash scripts/test.sh": "installs packages, builds and runs this very test",
    "cmake -S": "configures and builds the tree the test runs on",
    "build/release/bench/": "benchmarks take minutes",
    "bash bench/": "benchmarks take minutes",
}

COPIED = ["README.md", "examples", "docs"]

# The kinds of fenced block a page may hold; only sh is run.
FENCES = {"sh", "text", "toml", "csv", "json", ""}


def pages(source):
    """Every page of the documentation, relative to the source tree."""
    found = ["README.md"]
    found += sorted(os.path.relpath(p, source) for p in glob.glob(os.path.join(source, "docs", "*.md")))
    found += [os.path.join("examples", "README.md"), os.path.join("examples", "sweep", "README.md")]
    return [p for p in found if os.path.isfile(os.path.join(source, p))]


def fenced_blocks(path):
    """The fenced blocks of a markdown file, as (kind, first line number, text)."""
    blocks, kind, current, start = [], None, None, 0
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if current is None:
                opening = re.match(r"^```(\S*)\s*$", line)
                if opening:
                    kind, current, start = opening.group(1), [], number + 1
            elif line.startswith("```"):
                blocks.append((kind, start, "".join(current)))
                current = None
            else:
                current.append(line)
    return blocks


def prose(path):
    """The page without its fenced blocks and inline code, as (line number, text) pairs."""
    lines, fenced = [], False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if re.match(r"^```", line):
                fenced = not fenced
                continue
            if not fenced:
                lines.append((number, line))
    return lines


def commands(block):
    """The block's commands, a line ending in a backslash joined with the next, and a here
    document (<<'END' ... END) kept with the command it feeds."""
    joined, pending, until = [], "", None
    for line in block.splitlines():
        pending += line + "\n"
        if until is not None:
            if line.strip() == until:
                until = None
            else:
                continue
        else:
            here = re.search(r"<<-?\s*'?\"?(\w+)'?\"?\s*$", line)
            if here:
                until = here.group(1)
                continue
        if not line.rstrip().endswith("\\"):
            joined.append(pending)
            pending = ""
    if pending:
        joined.append(pending)
    return [c for c in joined if c.strip() and not c.lstrip().startswith("#")]


# The Python tools are modules of the package, behind these launchers.
PYTHON_TOOLS = re.compile(r"\btavorin-(plot|sweep|import)\b")


def has_package(build):
    return os.path.isdir(os.path.join(build, "python", "tavorin"))


def skipped(command, build):
    for prefix, reason in SKIPPED.items():
        if command.lstrip().startswith(prefix):
            return reason
    # A build without the Python package (the sanitizers' build) cannot run its commands,
    # nor the Python tools.
    if not has_package(build) and (
            "build/release/python" in command or "dist-packages" in command
            or PYTHON_TOOLS.search(command)):
        return "the build has no Python package"
    return None


def run_page(source, build, page):
    """Runs the page's ```sh blocks; returns (failures, report)."""
    failures, report = 0, []
    with tempfile.TemporaryDirectory(prefix="tavorin-doc-") as root:
        for name in COPIED:
            path = os.path.join(source, name)
            if os.path.isdir(path):
                shutil.copytree(path, os.path.join(root, name), symlinks=True)
            elif os.path.exists(path):
                shutil.copy2(path, os.path.join(root, name))
        os.makedirs(os.path.join(root, "build"))
        os.symlink(os.path.abspath(build), os.path.join(root, "build", "release"))
        if not has_package(build):
            # What the Python tools' commands, skipped, would have made for those after.
            os.makedirs(os.path.join(root, "runs"))
        for kind, start, block in fenced_blocks(os.path.join(source, page)):
            if kind != "sh":
                continue
            script, without_package = [], False
            for command in commands(block):
                reason = skipped(command, build)
                # The commands after one the build cannot run may read what it writes.
                if without_package and not reason:
                    reason = "after a command the build has no Python package for"
                without_package = without_package or reason == "the build has no Python package"
                if reason:
                    report.append(f"{page}:{start}: skipped ({reason}): {command.strip()}")
                else:
                    script.append(command)
            if not script:
                continue
            text = "set -euo pipefail\n" + "".join(script)
            report.append(f"{page}:{start}: running\n{''.join(script)}".rstrip())
            result = subprocess.run(["bash", "-c", text], cwd=root, capture_output=True,
                                    text=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
            if result.returncode != 0:
                failures += 1
                report.append(f"{page}:{start}: FAILED with exit code {result.returncode}\n"
                              f"--- stdout\n{result.stdout}--- stderr\n{result.stderr}")
        if page == os.path.join("examples", "README.md"):
            f, lines = compare_examples(os.path.join(source, "examples"),
                                        os.path.join(root, "examples"))
            failures += f
            report += lines
    return failures, report


def compare_examples(original, rewritten):
    """Every file of the examples as it was, and nothing added to them."""
    failures, report = 0, []
    comparison = filecmp.dircmp(original, rewritten)
    stack = [("", comparison)]
    while stack:
        prefix, c = stack.pop()
        _, mismatch, errors = filecmp.cmpfiles(c.left, c.right, c.common_files, shallow=False)
        for name in mismatch + errors + c.left_only + c.right_only:
            report.append(f"examples/{prefix}{name}: differs after the commands of examples/README.md")
            failures += 1
        stack += [(prefix + name + "/", sub) for name, sub in c.subdirs.items()]
    return failures, report


def heading_anchors(path):
    """The anchors GitHub gives the headings of a page: lower case, punctuation but hyphens
    and underscores dropped, spaces as hyphens, a repeated one numbered."""
    anchors, seen = set(), {}
    for _, line in prose(path):
        heading = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
        if not heading:
            continue
        slug = re.sub(r"[^\w\- ]", "", heading.group(1).lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        anchors.add(slug if count == 0 else f"{slug}-{count}")
    return anchors


def check_links(source, page):
    """Every relative link and picture of the page points to a file, or a heading, that is
    there."""
    problems = []
    folder = os.path.dirname(os.path.join(source, page))
    for number, line in prose(os.path.join(source, page)):
        line = re.sub(r"`[^`]*`", "", line)
        for target in re.findall(r"\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)", line):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                continue  # http:, https:, mailto:
            path, _, anchor = target.partition("#")
            file = os.path.normpath(os.path.join(folder, path)) if path else os.path.join(source, page)
            if not os.path.exists(file):
                problems.append(f"{page}:{number}: the link {target} points to no file")
            elif anchor and file.endswith(".md") and anchor not in heading_anchors(file):
                problems.append(f"{page}:{number}: the link {target} points to no heading of "
                                f"{os.path.relpath(file, source)}")
    return problems


def test_names(source):
    """The GoogleTest names of the tree, Suite.Test, and the names ctest is given."""
    names = set()
    for path in glob.glob(os.path.join(source, "tests", "**", "*.cpp"), recursive=True):
        with open(path, encoding="utf-8") as f:
            for suite, test in re.findall(r"\bTEST(?:_F|_P)?\(\s*(\w+)\s*,\s*(\w+)\s*\)", f.read()):
                names.add(f"{suite}.{test}")
    for path in glob.glob(os.path.join(source, "tests", "**", "CMakeLists.txt"), recursive=True):
        with open(path, encoding="utf-8") as f:
            names.update(re.findall(r"add_test\(\s*NAME\s+([\w.]+)", f.read()))
    return names


def check_page(source, page, known_tests):
    """The fences, the links and the tests a page names."""
    problems = []
    for kind, start, _ in fenced_blocks(os.path.join(source, page)):
        if kind not in FENCES:
            problems.append(f"{page}:{start - 1}: a ```{kind} block: commands go in ```sh, "
                            "synopses and output in ```text")
    problems += check_links(source, page)
    for number, line in prose(os.path.join(source, page)):
        for name in re.findall(r"`([A-Z][A-Za-z0-9]*\.[A-Z][A-Za-z0-9]*)`", line):
            if name not in known_tests:
                problems.append(f"{page}:{number}: `{name}` is no test of the tree")
    return problems


def check_index(source):
    """docs/README.md links every other page of docs/."""
    index = os.path.join(source, "docs", "README.md")
    if not os.path.isfile(index):
        return ["docs/README.md is missing"]
    with open(index, encoding="utf-8") as f:
        text = f.read()
    return [f"docs/README.md does not link docs/{os.path.basename(p)}"
            for p in sorted(glob.glob(os.path.join(source, "docs", "*.md")))
            if os.path.basename(p) != "README.md" and f"({os.path.basename(p)})" not in text]


def check_layers(source):
    """The picture of the layers in docs/architecture.md is the line cmake/layers.cmake
    checks: the line itself, then a row for each folder, in its order."""
    with open(os.path.join(source, "cmake", "layers.cmake"), encoding="utf-8") as f:
        declared = re.search(r"set\(TAVORIN_LAYERS ([^)]*)\)", f.read()).group(1).split()
    page = os.path.join(source, "docs", "architecture.md")
    for kind, _, text in fenced_blocks(page):
        lines = text.splitlines()
        if kind == "text" and lines and " < " in lines[0]:
            drawn = lines[0].split(" < ")
            rows = [m.group(1) for m in (re.match(r"^  (\w+)/ ", line) for line in lines) if m]
            problems = []
            if drawn != declared:
                problems.append(f"docs/architecture.md draws the layers {' < '.join(drawn)}, "
                                f"cmake/layers.cmake declares {' < '.join(declared)}")
            if rows != declared:
                problems.append("docs/architecture.md describes the folders "
                                f"{', '.join(rows)} in its picture, not the layers in order")
            return problems
    return ["docs/architecture.md has no picture of the layers (a text block whose first "
            "line is the line of layers)"]


def main():
    source, build = sys.argv[1], sys.argv[2]
    documents = pages(source)
    known_tests = test_names(source)
    problems = check_index(source) + check_layers(source)
    for page in documents:
        problems += check_page(source, page, known_tests)
    for problem in problems:
        print(problem)
    failures = len(problems)
    with ThreadPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as pool:
        for done, report in pool.map(lambda p: run_page(source, build, p), documents):
            print("\n".join(report), flush=True)
            failures += done
    print(f"{len(documents)} pages: " +
          ("all commands succeeded, every link and test name holds" if failures == 0
           else f"{failures} failures"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
