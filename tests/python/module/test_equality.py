"""What the module computes equals what the command line writes, bit for bit."""
import csv
import io
import json
from fractions import Fraction

import numpy as np
import pytest
from PIL import Image

import quadrelle

ANGLE = 1.3181160716528178  # cos α = 0.25
VIEW = (-1.2, 1.1, -0.9, 1.0)


def view_text(view):
    return ",".join(repr(float(v)) for v in view)


def picture(path):
    return np.asarray(Image.open(path).convert("RGB"))


# The same picture from keywords and from options: plain, shaded without axes, coloured by an
# indicator, with periodic orbits and manifolds over it, an indicator map.
RENDER_CASES = [
    (dict(length=300), []),
    (dict(length=500, shade="density", axes=False), ["--shade", "density", "--no-axes"]),
    (dict(length=200, colour_by="fli", steps=100), ["--colour-by", "fli", "--steps", "100"]),
    (dict(length=200, periodic=(1, 6), manifolds=3.0),
     ["--periodic", "1:6", "--manifolds", "3"]),
    (dict(field="megno", steps=200), ["--field", "megno", "--steps", "200"]),
]


@pytest.mark.parametrize("keywords,options", RENDER_CASES)
def test_render_equals_command_line(run, tmp_path, keywords, options):
    keywords = dict(keywords)
    length = keywords.get("length")
    out = tmp_path / "picture.png"
    arguments = ["render", "--angle", repr(ANGLE), "--view", view_text(VIEW), "--size", "320x200",
                 "--seed", "12345", *options, "-o", out]
    if length is not None:
        arguments[1:1] = ["--length", length]
    run(*arguments)
    pixels = quadrelle.render(angle=ANGLE, view=VIEW, size=(320, 200), seed=12345, **keywords)
    assert pixels.shape == (200, 320, 3) and pixels.dtype == np.uint8
    np.testing.assert_array_equal(pixels, picture(out))


@pytest.mark.parametrize("name", ["fli", "rotation", "escape"])
def test_field_equals_command_line_bit_for_bit(run, tmp_path, name):
    out = tmp_path / "field.npy"
    run("render", "--field", name, "--angle", repr(ANGLE), "--view", view_text(VIEW),
        "--size", "97x61", "--steps", "300", "-o", out)
    values = quadrelle.field(name, angle=ANGLE, view=VIEW, size=(97, 61), steps=300, threads=2)
    expected = np.load(out)
    assert values.dtype == np.float32 and values.shape == (61, 97)
    np.testing.assert_array_equal(values.view(np.uint32), expected.view(np.uint32))


def test_default_view_and_size_are_the_command_line_defaults(run, tmp_path):
    out = tmp_path / "field.npy"
    run("render", "--field", "escape", "--angle", "2", "--steps", "20", "-o", out)
    values = quadrelle.field("escape", angle=2, steps=20)
    np.testing.assert_array_equal(values.view(np.uint32), np.load(out).view(np.uint32))


def test_periodic_orbits_equal_the_orbits_command(run):
    listed = json.loads(run("orbits", "--angle", repr(ANGLE), "--period", "1:9", "--view",
                            "-1,1.2,-1.1,1", "--format", "json").stdout)["orbits"]
    found = quadrelle.periodic_orbits(angle=ANGLE, periods=(1, 9), window=(-1, 1.2, -1.1, 1))
    assert len(found) == len(listed) > 5
    for orbit, entry in zip(found, listed):
        assert (orbit.period, orbit.kind) == (entry["period"], entry["kind"])
        assert orbit.rotation == (Fraction(entry["rotation"]) if entry["rotation"] else None)
        # 17 significant digits of the extended values read back: within an ulp of ours.
        assert orbit.residue == pytest.approx(entry["residue"], rel=2**-52, abs=1e-300)
        np.testing.assert_allclose(orbit.points, np.array(entry["orbit"]), rtol=2**-52, atol=0)
        assert orbit.points.shape == (orbit.period, 2)


def test_periodic_orbits_make_a_dataframe():
    pandas = pytest.importorskip("pandas")
    frame = pandas.DataFrame(quadrelle.periodic_orbits(angle=ANGLE, periods=5))
    assert list(frame.columns[:6]) == ["period", "kind", "residue", "rotation", "x", "y"]
    assert set(frame["period"]) == {5}
    assert all(r == Fraction(1, 5) for r in frame["rotation"])


def test_continue_orbits_equal_the_continue_command(run):
    printed = json.loads(run("continue", "--period", "4:6", "--angle", "1.2:1.4", "--format",
                             "json").stdout)["branches"]
    branches = quadrelle.continue_orbits(periods=(4, 6), angle=(1.2, 1.4))
    assert len(branches) == len(printed) > 2
    for branch, entry in zip(branches, printed):
        assert (branch.period, branch.curve) == (entry["period"], entry["curve"])
        steps = entry["steps"]
        assert len(branch.steps) == len(steps)
        for name in ("angle", "residue", "s", "x", "y"):
            # 17 significant digits of the extended values read back: within an ulp of ours.
            np.testing.assert_allclose(branch.steps[name], [step[name] for step in steps],
                                       rtol=2**-52, atol=1e-300)
        assert list(branch.steps["kind"]) == [step["kind"] for step in steps]
        assert [(e.event, e.period) for e in branch.events] == \
            [(e["event"], e["period"]) for e in entry["events"]]
    # The period-5 chain born at O where α = 2π/5 lies in the range.
    births = [e for b in branches for e in b.events if e.event == "birth" and e.period == 5]
    assert births and births[0].angle == pytest.approx(2 * np.pi / 5, abs=1e-9)


def test_continue_orbits_make_dataframes():
    pandas = pytest.importorskip("pandas")
    branch = quadrelle.continue_orbits(periods=5, angle=(1.2, 1.35), line=(-1, 1))[0]
    steps = pandas.DataFrame(branch.steps)
    assert list(steps.columns) == ["angle", "residue", "s", "x", "y", "kind"]
    assert steps["angle"].between(1.2, 1.35).all() and steps["s"].between(-1, 1).all()
    events = pandas.DataFrame(branch.events)
    assert list(events.columns) == ["event", "period", "angle", "s", "residue"]


def read_manifold_csv(text):
    branches = {}
    for row in csv.DictReader(io.StringIO(text)):
        branches.setdefault(row["branch"], []).append((float(row["x"]), float(row["y"])))
    return {name: np.array(points) for name, points in branches.items()}


@pytest.mark.parametrize("keywords,options", [
    (dict(arc=4.0), ["--length", "4"]),
    (dict(point=(0.57, 0.16), period=5, arc=1.5, branch="unstable"),
     ["--point", "0.57,0.16", "--period", "5", "--length", "1.5", "--branch", "unstable"]),
])
def test_manifold_equals_the_manifold_command(run, keywords, options):
    angle = 1.3284  # cos α ≈ 0.24
    expected = read_manifold_csv(run("manifold", "--angle", angle, *options).stdout)
    found = quadrelle.manifold(angle=angle, **keywords)
    assert list(found) == list(expected)
    for name, curve in found.items():
        np.testing.assert_array_equal(curve, expected[name])  # NaN rows equal NaN rows


def test_session_renders_as_render_session(run, tmp_path):
    scene = quadrelle.Scene(angle=1.1, size=(240, 180), seed=77, length=400, periodic=(1, 5))
    scene.view = (-0.8, 0.9, -0.7, 0.8)
    scene.symmetry_line = True
    path = tmp_path / "zoom.quadrelle"
    scene.save(path)
    assert quadrelle.Scene.load(path) == scene
    out = tmp_path / "session.png"
    run("render", "--session", path, "-o", out)
    np.testing.assert_array_equal(scene.render(), picture(out))
    np.testing.assert_array_equal(quadrelle.render(session=str(path)), picture(out))
    # Options over the session, as on the command line.
    run("render", "--session", path, "--length", "150", "--no-axes", "-o", out)
    np.testing.assert_array_equal(quadrelle.render(session=scene, length=150, axes=False),
                                  picture(out))


def test_grid_orbits_are_the_points_render_writes(run, tmp_path):
    out = tmp_path / "points.npy"
    run("render", "--angle", repr(ANGLE), "--length", "40", "--seed", "9", "--size", "64x36",
        "--points", out, "-o", tmp_path / "p.png")
    stored = quadrelle.grid_orbits(angle=ANGLE, length=40, seed=9, threads=2)
    expected = np.load(out)
    assert stored.points.dtype == expected.dtype
    assert stored.points.tobytes() == expected.tobytes()
    # Each orbit is the window's orbit of its grid start, the start left out.
    first = stored.points[stored.orbit == 0]
    orbit = quadrelle.orbit((-1.0, -1.0), 40, angle=ANGLE)
    np.testing.assert_array_equal(np.column_stack([first["x"], first["y"]]), orbit[1:])
    assert np.all(np.diff(stored.orbit) >= 0)


def test_orbit_ends_at_the_escape():
    path = quadrelle.orbit((2.0, 3.0), 1000, angle=ANGLE)
    assert 1 < len(path) < 1001
    assert np.all(np.hypot(path[:, 0], path[:, 1]) <= 100)
    beyond = quadrelle.step(path[-1], angle=ANGLE)
    assert np.hypot(*beyond) > 100
    assert quadrelle.orbit((0.1, 0.1), 0).shape == (1, 2)


def test_map_inverse_and_jacobian():
    points = np.random.default_rng(1).uniform(-1, 1, (5, 3, 2))
    images = quadrelle.step(points, angle=ANGLE)
    assert images.shape == points.shape
    np.testing.assert_allclose(quadrelle.inverse(images, angle=ANGLE), points, atol=1e-15)
    j = quadrelle.jacobian(points, angle=ANGLE)
    assert j.shape == (5, 3, 2, 2)
    np.testing.assert_allclose(np.linalg.det(j), 1, atol=1e-14)
    # By finite differences along x.
    h = 1e-7
    dx = (quadrelle.step(points + [h, 0], angle=ANGLE) - quadrelle.step(points - [h, 0], angle=ANGLE))
    np.testing.assert_allclose(dx / (2 * h), j[..., :, 0], atol=1e-7)


def test_fixed_points_and_newton():
    o, h = quadrelle.fixed_points(angle=ANGLE)
    assert (o.x, o.y, o.kind) == (0.0, 0.0, "elliptic")
    assert h.kind == "hyperbolic" and h.residue < 0
    np.testing.assert_allclose(quadrelle.step(h.points[0], angle=ANGLE), h.points[0], atol=1e-15)
    five = quadrelle.periodic_orbits(angle=ANGLE, periods=5)[0]
    found = quadrelle.find_orbit(five.points[2] + 1e-4, 5, angle=ANGLE)
    assert found.period == 5 and found.kind == five.kind
    with pytest.raises(ValueError, match=r"^no orbit of period 7 found near \(0\.3, 0\.3\): "):
        quadrelle.find_orbit((0.3, 0.3), 7, angle=ANGLE)
