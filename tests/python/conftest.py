"""What the tests of the Python package share: the source tree, the programs built beside
the package (when the build has them), and a scratch folder per test."""

import os
import subprocess
from pathlib import Path

import pytest

SOURCE = Path(__file__).resolve().parents[2]
EXAMPLES = SOURCE / "examples"
REFERENCE = SOURCE / "tests" / "data" / "reference"


def program(variable: str) -> str:
    path = os.environ.get(variable, "")
    if not path or not os.access(path, os.X_OK):
        pytest.skip(f"{variable} names no built program")
    return path


def run_program(*command: str) -> subprocess.CompletedProcess:
    return subprocess.run(command, check=True, capture_output=True)
