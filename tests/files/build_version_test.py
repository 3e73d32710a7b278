"""The commit a build names, as the build's own step writes it into the version source: the
commit of a clean checkout, -dirty once a tracked file is edited (even with no configuration
since), "unknown" outside a checkout of its own; an unchanged source is left untouched, so
that a build with nothing new links nothing again.

    python3 build_version_test.py SOURCE_DIR
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

REPO = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
SCRIPT = os.path.join(REPO, "cmake", "write_build_version.cmake")
TEMPLATE = os.path.join(REPO, "files", "build_version.cpp.in")
GIT_ENV = dict(os.environ, GIT_AUTHOR_NAME="t", GIT_AUTHOR_EMAIL="t@t", GIT_COMMITTER_NAME="t",
               GIT_COMMITTER_EMAIL="t@t", GIT_CONFIG_GLOBAL=os.devnull, GIT_CONFIG_NOSYSTEM="1")


def git(tree, *args):
    subprocess.run(["git", "-C", tree, *args], check=True, capture_output=True, env=GIT_ENV)


def checkout(tree):
    os.makedirs(tree, exist_ok=True)
    git(tree, "init", "-q")
    with open(os.path.join(tree, "a.txt"), "w") as f:
        f.write("a\n")
    git(tree, "add", "a.txt")
    git(tree, "commit", "-q", "-m", "first")


def append(path, text):
    with open(path, "a") as f:
        f.write(text)


def head(tree):
    return subprocess.run(["git", "-C", tree, "rev-parse", "--short=12", "HEAD"], check=True,
                          capture_output=True, text=True, env=GIT_ENV).stdout.strip()


def written_commit(tree, output):
    subprocess.run(["cmake", f"-DSOURCE_DIR={tree}", "-DGIT=git", "-DVERSION=1.2.3",
                    f"-DTEMPLATE={TEMPLATE}", f"-DOUTPUT={output}", "-P", SCRIPT],
                   check=True, capture_output=True, env=GIT_ENV)
    with open(output) as f:
        source = f.read()
    assert 'return "1.2.3";' in source, source
    return re.search(r'tavorin_commit\(\) \{ return "([^"]*)"; \}', source).group(1)


class BuildVersion(unittest.TestCase):
    def test_the_commit_follows_the_tree_from_build_to_build(self):
        with tempfile.TemporaryDirectory() as tmp:
            tree, output = os.path.join(tmp, "tree"), os.path.join(tmp, "build_version.cpp")
            os.makedirs(tree)
            cases = [
                ("no checkout", lambda: None, lambda: "unknown"),
                ("a clean checkout", lambda: checkout(tree), lambda: head(tree)),
                ("a tracked file edited",
                 lambda: append(os.path.join(tree, "a.txt"), "b\n"),
                 lambda: head(tree) + "-dirty"),
                ("the edit committed", lambda: git(tree, "commit", "-q", "-am", "second"),
                 lambda: head(tree)),
            ]
            for name, change, expected in cases:
                with self.subTest(name):
                    change()
                    self.assertEqual(written_commit(tree, output), expected())

    def test_a_tree_inside_another_checkout_is_no_checkout_of_its_own(self):
        with tempfile.TemporaryDirectory() as tmp:
            checkout(tmp)
            tree = os.path.join(tmp, "unpacked")
            os.makedirs(tree)
            self.assertEqual(written_commit(tree, os.path.join(tmp, "v.cpp")), "unknown")

    def test_an_unchanged_source_is_left_as_it_was(self):
        with tempfile.TemporaryDirectory() as tmp:
            tree, output = os.path.join(tmp, "tree"), os.path.join(tmp, "build_version.cpp")
            checkout(tree)
            written_commit(tree, output)
            os.utime(output, (1_000_000_000, 1_000_000_000))
            written_commit(tree, output)
            self.assertEqual(os.stat(output).st_mtime, 1_000_000_000)


if __name__ == "__main__":
    unittest.main()
