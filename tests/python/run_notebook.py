#!/usr/bin/python3
"""Executes a notebook from its own folder with nbclient, as a reader would run it, and
fails on the first cell that raises. The notebook is stored without outputs; they are not
written back.

Usage: run_notebook.py NOTEBOOK
"""
import os
import sys

import nbclient
import nbformat


def main() -> int:
    path = sys.argv[1]
    notebook = nbformat.read(path, as_version=4)
    if any(cell.get("outputs") for cell in notebook.cells if cell.cell_type == "code"):
        print(f"{path}: stored with outputs; clear them before committing")
        return 1
    client = nbclient.NotebookClient(notebook, timeout=600, kernel_name="python3",
                                     resources={"metadata": {"path": os.path.dirname(path)}})
    client.execute()
    figures = sum("image/png" in output.get("data", {}) for cell in notebook.cells
                  if cell.cell_type == "code" for output in cell.get("outputs", []))
    print(f"{path}: {len(notebook.cells)} cells ran, {figures} figures")
    return 0


if __name__ == "__main__":
    sys.exit(main())
