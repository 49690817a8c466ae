"""The orbit files read back in NumPy and pandas, value for value, bit for bit.

Usage: test_point_files.py POINT_FILES QUADRELLE WORKDIR
POINT_FILES writes the files and their references (every double as C's hexadecimal text);
QUADRELLE's `render --points` must write the same set as the window stores.
"""
import os
import re
import shutil
import subprocess
import sys
import unittest

import numpy as np
import pandas as pd

POINT_FILES, QUADRELLE, WORKDIR = sys.argv[1:4]
DTYPE = np.dtype([("x", "<f8"), ("y", "<f8"), ("colour", "<u4")])


def path(name):
    return os.path.join(WORKDIR, name)


def bits(values):
    """The float64s as their bit patterns: -0.0 differs from 0.0, NaN equals itself."""
    return np.asarray(values, dtype="<f8").view("<u8")


def set_reference():
    with open(path("set_ref.txt")) as ref:
        rows = [line.split() for line in ref]
    x = np.array([float.fromhex(r[0]) for r in rows])
    y = np.array([float.fromhex(r[1]) for r in rows])
    colour = np.array([int(r[2]) for r in rows], dtype=np.uint32)
    return x, y, colour


def render(*arguments):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    return subprocess.run([QUADRELLE, "render", *arguments], env=env, capture_output=True,
                          text=True, timeout=300)


class PointFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORKDIR, ignore_errors=True)
        os.makedirs(WORKDIR)
        subprocess.run([POINT_FILES, WORKDIR], check=True)

    def check_set(self, x, y, colour, first=0):
        rx, ry, rcolour = set_reference()
        rx, ry, rcolour = rx[first:], ry[first:], rcolour[first:]
        self.assertEqual(len(x), len(rx))
        np.testing.assert_array_equal(bits(x), bits(rx))
        np.testing.assert_array_equal(bits(y), bits(ry))
        np.testing.assert_array_equal(np.asarray(colour, dtype=np.int64),
                                      rcolour.astype(np.int64))

    def test_npy_is_the_structured_array_of_the_set(self):
        a = np.load(path("set.npy"))
        self.assertEqual(a.dtype, DTYPE)
        self.assertEqual(a.ndim, 1)
        self.check_set(a["x"], a["y"], a["colour"])
        self.assertEqual(a["colour"][0], 0x112233)  # red 0x11, green 0x22, blue 0x33

    def test_npy_header_is_version_1_aligned_to_64_bytes(self):
        with open(path("set.npy"), "rb") as f:
            head = f.read(10)
        self.assertEqual(head[:8], b"\x93NUMPY\x01\x00")
        self.assertEqual((10 + int.from_bytes(head[8:10], "little")) % 64, 0)

    def test_csv_of_the_set_reads_back_exactly(self):
        c = pd.read_csv(path("set.csv"), float_precision="round_trip")
        self.assertEqual(list(c.columns), ["x", "y", "colour"])
        self.assertEqual(str(c["colour"].dtype), "int64")
        self.check_set(c["x"].to_numpy(), c["y"].to_numpy(), c["colour"].to_numpy())

    def test_picked_orbits_are_the_nearest_float64_of_their_extended_values(self):
        c = pd.read_csv(path("picked.csv"), float_precision="round_trip")
        self.assertEqual(list(c.columns), ["orbit", "step", "x", "y"])
        with open(path("picked_ref.txt")) as ref:
            rows = [line.split() for line in ref]
        self.assertEqual(len(c), len(rows))
        np.testing.assert_array_equal(c["orbit"], [int(r[0]) for r in rows])
        np.testing.assert_array_equal(c["step"], [int(r[1]) for r in rows])
        np.testing.assert_array_equal(bits(c["x"]), bits([float.fromhex(r[2]) for r in rows]))
        np.testing.assert_array_equal(bits(c["y"]), bits([float.fromhex(r[3]) for r in rows]))
        # Three orbits numbered from 0, each from step 0 (its start) on without a gap; the
        # second escapes before its 200 steps.
        for orbit, steps in c.groupby("orbit")["step"]:
            np.testing.assert_array_equal(steps, np.arange(len(steps)))
        self.assertEqual(list(c.groupby("orbit").size().index), [0, 1, 2])
        self.assertEqual(c.groupby("orbit").size()[0], 201)
        self.assertLess(c.groupby("orbit").size()[1], 201)

    def test_extended_values_have_21_significant_digits(self):
        with open(path("picked.csv")) as f:
            lines = f.read().splitlines()[1:]
        for line in lines:
            for field in line.split(",")[2:]:
                mantissa = re.sub(r"[eE].*$", "", field).replace("-", "").replace(".", "")
                self.assertLessEqual(len(mantissa.lstrip("0")), 21, line)
        # 1/3 and -2/7 in extended precision (not doubles): all 21 digits.
        self.assertEqual(lines[-5], "2,1,0.333333333333333333342,-0.285714285714285714282")

    def test_render_writes_the_set_the_window_stores(self):
        for name in ("r.npy", "r.csv"):
            run = render("--length", "20", "--seed", "7", "--size", "64x48", "-o",
                         path("r.png"), "--points", path(name))
            self.assertEqual(run.returncode, 0, run.stderr)
        with open(path("r.npy"), "rb") as rendered, open(path("grid.npy"), "rb") as stored:
            self.assertEqual(rendered.read(), stored.read())
        a = np.load(path("r.npy"))
        self.check_set(a["x"], a["y"], a["colour"], first=4)
        c = pd.read_csv(path("r.csv"), float_precision="round_trip")
        self.check_set(c["x"].to_numpy(), c["y"].to_numpy(), c["colour"].to_numpy(), first=4)

        # Coloured by an indicator, the points carry the colours drawn: the same points, the
        # colours of the colour map (no orbit keeps its random colour, whose red is 0).
        run = render("--length", "20", "--seed", "7", "--size", "64x48", "--colour-by", "escape",
                     "-o", path("e.png"), "--points", path("e.npy"))
        self.assertEqual(run.returncode, 0, run.stderr)
        e = np.load(path("e.npy"))
        np.testing.assert_array_equal(bits(e["x"]), bits(a["x"]))
        np.testing.assert_array_equal(bits(e["y"]), bits(a["y"]))
        self.assertFalse(np.array_equal(e["colour"], a["colour"]))
        self.assertTrue((a["colour"] >> 16 == 0).all())

    def test_render_refuses_other_points_files(self):
        for arguments, message in (
                (["--points", path("bad.txt")], "must end in .npy or .csv"),
                (["--points", path("bad.npy"), "--angle", "1:2:3", "-o", path("f%d.png")],
                 "sweep"),
                (["--points", path("bad.npy"), "--shard", "0/2", "--seed", "1", "-o",
                  path("s.npz")], "shard")):
            run = render("--length", "5", "-o", path("q.png"), *arguments)
            self.assertEqual(run.returncode, 2, run.stderr)
            self.assertIn(message, run.stderr)
            self.assertFalse(os.path.exists(path("bad.txt")) or os.path.exists(path("bad.npy")))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
