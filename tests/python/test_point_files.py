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
DTYPE = np.dtype([("x", "<f8"), ("y", "<f8"), ("colour", "<u4"), ("orbit", "<u4")])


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
    orbit = np.array([int(r[3]) for r in rows], dtype=np.int64)
    return x, y, colour, orbit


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

    def check_set(self, x, y, colour, orbit, first=0):
        """The set from point `first` on; its orbits numbered from that point's."""
        rx, ry, rcolour, rorbit = set_reference()
        rx, ry, rcolour, rorbit = rx[first:], ry[first:], rcolour[first:], rorbit[first:]
        self.assertEqual(len(x), len(rx))
        np.testing.assert_array_equal(bits(x), bits(rx))
        np.testing.assert_array_equal(bits(y), bits(ry))
        np.testing.assert_array_equal(np.asarray(colour, dtype=np.int64),
                                      rcolour.astype(np.int64))
        np.testing.assert_array_equal(np.asarray(orbit, dtype=np.int64), rorbit - rorbit[0])

    def test_npy_is_the_structured_array_of_the_set(self):
        a = np.load(path("set.npy"))
        self.assertEqual(a.dtype, DTYPE)
        self.assertEqual(a.ndim, 1)
        self.check_set(a["x"], a["y"], a["colour"], a["orbit"])
        self.assertEqual(a["colour"][0], 0x112233)  # red 0x11, green 0x22, blue 0x33
        # The grid's orbits after the four awkward points: one number a start, in grid order,
        # each orbit's points together.
        grid = a["orbit"][4:] - 4
        self.assertTrue((np.diff(grid.astype(np.int64)) >= 0).all())
        self.assertLessEqual(grid.max(), 101 * 101 - 1)
        self.assertLessEqual(np.bincount(grid).max(), 20)

    def test_npy_header_is_version_1_aligned_to_64_bytes(self):
        with open(path("set.npy"), "rb") as f:
            head = f.read(10)
        self.assertEqual(head[:8], b"\x93NUMPY\x01\x00")
        self.assertEqual((10 + int.from_bytes(head[8:10], "little")) % 64, 0)

    def test_csv_of_the_set_reads_back_exactly(self):
        c = pd.read_csv(path("set.csv"), float_precision="round_trip")
        self.assertEqual(list(c.columns), ["x", "y", "colour", "orbit"])
        self.assertEqual(str(c["colour"].dtype), "int64")
        self.check_set(c["x"].to_numpy(), c["y"].to_numpy(), c["colour"].to_numpy(),
                       c["orbit"].to_numpy())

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
        self.check_set(a["x"], a["y"], a["colour"], a["orbit"], first=4)
        c = pd.read_csv(path("r.csv"), float_precision="round_trip")
        self.check_set(c["x"].to_numpy(), c["y"].to_numpy(), c["colour"].to_numpy(),
                       c["orbit"].to_numpy(), first=4)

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

    def test_field_npz_carries_its_view_angle_steps_and_indicator(self):
        common = ["--field", "rotation", "--steps", "40", "--size", "32x24", "--angle", "1.3",
                  "--view", "-1,0.5,-0.25,0.875"]
        for name in ("f.npz", "f.npy"):
            run = render(*common, "-o", path(name))
            self.assertEqual(run.returncode, 0, run.stderr)
        bare = np.load(path("f.npy"))
        with np.load(path("f.npz")) as z:
            self.assertEqual(sorted(z.files),
                             ["angle", "field", "indicator", "steps", "view"])
            self.assertEqual(z["field"].dtype, np.dtype("<f4"))
            self.assertEqual(z["field"].shape, (24, 32))
            np.testing.assert_array_equal(z["field"], bare)  # NaN where NaN
            np.testing.assert_array_equal(z["view"], [-1, 0.5, -0.25, 0.875])
            self.assertEqual(z["angle"].dtype, np.dtype("<f8"))
            self.assertEqual(float(z["angle"]), 1.3)
            self.assertEqual(int(z["steps"]), 40)
            self.assertEqual(str(z["indicator"]), "rotation")
        self.assertFalse(os.path.exists(path("f.npz.part-tmp")))

    def test_sweep_lists_its_frames_angles_beside_them(self):
        os.makedirs(path("sweep"), exist_ok=True)
        run = render("--length", "5", "--size", "16x12", "--angle", "0.5:1.5:5", "-o",
                     path("sweep/frame-%02d.png"))
        self.assertEqual(run.returncode, 0, run.stderr)
        c = pd.read_csv(path("sweep/frame-angles.csv"), float_precision="round_trip")
        self.assertEqual(list(c.columns), ["frame", "angle"])
        np.testing.assert_array_equal(c["frame"], np.arange(5))
        np.testing.assert_array_equal(c["angle"], [0.5, 0.75, 1.0, 1.25, 1.5])
        self.assertEqual(sorted(os.listdir(path("sweep"))),
                         ["frame-%02d.png" % k for k in range(5)] + ["frame-angles.csv"])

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
