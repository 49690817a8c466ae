"""The module's tests: quadrelle imported from the build tree (PYTHONPATH), the program given
in the environment variable QUADRELLE for the comparisons with the command line."""
import os
import subprocess

import pytest


@pytest.fixture(scope="session")
def program():
    path = os.environ.get("QUADRELLE")
    if not path:
        pytest.skip("QUADRELLE (the program) is not given")
    return path


@pytest.fixture(scope="session")
def run(program):
    """Runs the program with arguments; the completed process (text output)."""
    def run(*arguments, check=True):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        done = subprocess.run([program, *map(str, arguments)], env=env, capture_output=True,
                              text=True, timeout=600)
        if check and done.returncode != 0:
            raise AssertionError(f"quadrelle {' '.join(map(str, arguments))}: {done.stderr}")
        return done
    return run
