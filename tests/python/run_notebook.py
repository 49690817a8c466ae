"""Executes a notebook from top to bottom in a fresh kernel and fails on any error; checks
first that it is stored without outputs.

Usage: run_notebook.py NOTEBOOK.ipynb WORKDIR
"""
import os
import sys

import nbformat
from nbconvert.preprocessors import ExecutePreprocessor

path, workdir = sys.argv[1:3]
notebook = nbformat.read(path, as_version=4)
stored = [i for i, cell in enumerate(notebook.cells)
          if cell.cell_type == "code" and (cell.get("outputs") or cell.get("execution_count"))]
if stored:
    sys.exit(f"{path}: cells {stored} are stored with outputs; clear them before committing")
os.makedirs(workdir, exist_ok=True)
ExecutePreprocessor(timeout=600, kernel_name="python3").preprocess(
    notebook, {"metadata": {"path": workdir}})
print(f"{path}: {len(notebook.cells)} cells executed without an error")
