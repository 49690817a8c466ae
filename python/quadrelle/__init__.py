"""Hénon's area-preserving quadratic map from Python.

The map at an angle α sends (x, y) to the rotation by α of (x, y − x²). This package computes
what the Quadrelle program shows and writes, as NumPy arrays: orbits, the fixed points,
periodic orbits with their stability, manifolds, chaos-indicator fields, and pictures with the
same pixels as ``quadrelle render``. Scenes (``.quadrelle`` session files) are loaded, changed,
saved and rendered with :class:`Scene`.

Every computation releases the GIL and runs on the machine's cores (``threads=``); Ctrl+C (or a
notebook's "interrupt kernel") stops it with ``KeyboardInterrupt``. Functions taking
``progress=`` call it with ``(done, total)`` from the calling thread while they compute.
Bad arguments raise ``TypeError`` or ``ValueError`` with the command line's one-line text, the
option named by its keyword.

Examples
--------
>>> import quadrelle
>>> picture = quadrelle.render(angle=1.3284, length=2000, view=(-1, 1, -1, 1),
...                            size=(800, 800), seed=7, axes=True)
>>> picture.shape, picture.dtype
((800, 800, 3), dtype('uint8'))
"""

from __future__ import annotations

import math
import numbers
import os
from dataclasses import dataclass, field as _field
from fractions import Fraction
from typing import Callable, NamedTuple, Optional, Sequence

import numpy as np

from . import _quadrelle as _q

__all__ = [
    "DEFAULT_ANGLE", "LIMITS", "INDICATORS", "PeriodicOrbit", "GridOrbits", "Scene",
    "step", "inverse", "jacobian", "orbit", "fixed_points", "grid_orbits", "render", "field",
    "periodic_orbits", "find_orbit", "manifold", "plot", "Branch", "BranchEvent",
    "continue_orbits", "chart", "bounded_area", "AREA_DTYPE",
]

#: The angle the program starts at: the double nearest π/2.
DEFAULT_ANGLE: float = _q.default_angle
#: The limits of every range checked (the program's one table of them).
LIMITS: dict = dict(_q.limits)
#: The names of the chaos indicators of ``field`` and ``colour_by``.
INDICATORS = ("fli", "megno", "digits", "rotation", "escape")

_MAX_THREADS = 1024
_MAX_SEED = 4294967295


# ---- argument checks: the command line's texts, the option named by its keyword ----

def _number_text(value) -> str:
    """A value as the command line would have been given it."""
    if isinstance(value, numbers.Integral) and not isinstance(value, bool):
        return str(int(value))
    if isinstance(value, numbers.Real) and not isinstance(value, bool):
        v = float(value)
        return str(int(v)) if v.is_integer() and abs(v) < 1e16 else repr(v)
    return str(value)


def _limit_text(value) -> str:
    return _number_text(value)


def _is_real(value) -> bool:
    return isinstance(value, numbers.Real) and not isinstance(value, bool)


def _is_whole(value) -> bool:
    return isinstance(value, numbers.Integral) and not isinstance(value, bool)


def _whole(name: str, value, low: int, high: int) -> int:
    message = f"{name}: '{_number_text(value)}' is not a whole number from {low} to {high}"
    if not _is_whole(value):
        raise TypeError(message)
    if not low <= int(value) <= high:
        raise ValueError(message)
    return int(value)


def _angle(value, name: str = "angle") -> float:
    message = f"{name}: '{_number_text(value)}' is not a finite number of radians written with '.'"
    if not _is_real(value):
        raise TypeError(message)
    if not math.isfinite(float(value)):
        raise ValueError(message)
    return float(value)


def _threads(value) -> int:
    return 0 if value is None else _whole("threads", value, 1, _MAX_THREADS)


def _progress(value):
    if value is not None and not callable(value):
        raise TypeError(f"progress: {value!r} is not callable (it is called with done, total)")
    return value


def _pair_of(value, kind) -> Optional[tuple]:
    """Value as a tuple of two items of kind, or None."""
    if isinstance(value, (str, bytes)):
        return None
    try:
        items = tuple(value)
    except TypeError:
        return None
    if len(items) != 2 or not all(kind(v) for v in items):
        return None
    return items


def _rectangle(name: str, value) -> tuple:
    text = ",".join(_number_text(v) for v in value) if _sequence(value) else _number_text(value)
    message = (f"{name}: '{text}' is not XMIN,XMAX,YMIN,YMAX with four finite numbers "
               "written with '.'")
    if not _sequence(value) or len(value) != 4 or not all(_is_real(v) for v in value):
        raise TypeError(message)
    v = tuple(float(x) for x in value)
    if not all(math.isfinite(x) for x in v):
        raise ValueError(message)
    if not v[0] < v[1]:
        raise ValueError(f"{name}: XMIN must be less than XMAX")
    if not v[2] < v[3]:
        raise ValueError(f"{name}: YMIN must be less than YMAX")
    if not math.isfinite(v[1] - v[0]) or not math.isfinite(v[3] - v[2]):
        raise ValueError(f"{name}: the rectangle is too large")
    return v


def _sequence(value) -> bool:
    if isinstance(value, (str, bytes)):
        return False
    try:
        len(value)
        iter(value)
    except TypeError:
        return False
    return True


def _size(value) -> tuple:
    pair = _pair_of(value, _is_whole)
    text = "x".join(_number_text(v) for v in value) if _sequence(value) else _number_text(value)
    if pair is None:
        raise TypeError(f"size: '{text}' is not WxH with two whole numbers")
    w, h = int(pair[0]), int(pair[1])
    if w < 1 or h < 1:
        raise ValueError(f"size: '{text}' has no pixels (width and height must be at least 1)")
    if w > 2**31 - 1 or h > 2**31 - 1 or w * h * 4 > LIMITS["max_picture_bytes"]:
        raise ValueError(f"size: '{text}' is a bitmap above 1 GiB")
    return (w, h)


def _indicator(name: str, value, random: bool) -> Optional[str]:
    if value is None or (random and value == "random"):
        return None
    if isinstance(value, str) and value in INDICATORS:
        return value
    names = ("random, " if random else "") + "fli, megno, digits, rotation or escape"
    message = f"{name}: '{value}' is not {names}"
    raise (ValueError if isinstance(value, str) else TypeError)(message)


def _arc(name: str, value) -> float:
    high = LIMITS["max_manifold_arc"]
    message = (f"{name}: '{_number_text(value)}' is not an arc length above 0 and at most "
               f"{_limit_text(high)}")
    if not _is_real(value):
        raise TypeError(message)
    v = float(value)
    if not (math.isfinite(v) and v > 0 and v <= high):
        raise ValueError(message)
    return v


def _periods(name: str, value, words: str) -> tuple:
    """N or (FROM, TO) with 1 <= FROM <= TO <= the search's largest period."""
    high = LIMITS["max_search_period"]
    if _is_whole(value):
        pair = (value, value)
    else:
        pair = _pair_of(value, _is_whole)
    text = ":".join(_number_text(v) for v in value) if _sequence(value) else _number_text(value)
    if words == "render":
        message = (f"{name}: '{text}' is not N or FROM:TO with whole numbers "
                   f"1 <= FROM <= TO <= {high}")
    else:
        message = f"{name}: '{text}' is not N or MIN:MAX with whole numbers from 1 to {high}"
    if pair is None:
        raise TypeError(message)
    low, top = int(pair[0]), int(pair[1])
    if words != "render" and 1 <= low <= high and 1 <= top <= high and low > top:
        raise ValueError(f"{name}: MIN must not exceed MAX in '{text}'")
    if not (1 <= low <= top <= high):
        raise ValueError(message)
    return (low, top)


def _point(name: str, value) -> tuple:
    pair = _pair_of(value, _is_real)
    text = ",".join(_number_text(v) for v in value) if _sequence(value) else _number_text(value)
    message = f"{name}: '{text}' is not x,y with finite numbers written with '.'"
    if pair is None:
        raise TypeError(message)
    x, y = float(pair[0]), float(pair[1])
    if not (math.isfinite(x) and math.isfinite(y)):
        raise ValueError(message)
    return (x, y)


def _keyword_text(text: str) -> str:
    """A refusal of the command line with its options named as this package's keywords."""
    return text.replace("--colour-by", "colour_by").replace("--", "")


def _scene_options(base, angle, length, view, size, seed, shade, colour_by, steps, field,
                   periodic, manifolds, max_length):
    """Checks the options a scene is made of and makes it (over base, or the defaults)."""
    options = dict(base=base)
    options["angle"] = None if angle is None else _angle(angle)
    if length is not None:
        length = _whole("length", length, 0, max_length)
    options["length"] = length
    options["view"] = None if view is None else _rectangle("view", view)
    options["size"] = None if size is None else _size(size)
    options["seed"] = None if seed is None else _whole("seed", seed, 0, _MAX_SEED)
    if shade is None:
        options["density"] = None
    elif shade in ("none", "density"):
        options["density"] = shade == "density"
    else:
        message = f"shade: '{shade}' is neither 'none' nor 'density'"
        raise (ValueError if isinstance(shade, str) else TypeError)(message)
    field = _indicator("field", field, False)
    colour_by = _indicator("colour_by", colour_by, True)
    if steps is not None:
        steps = _whole("steps", steps, 1, LIMITS["max_indicator_steps"])
        if field is None and colour_by is None:
            raise ValueError("steps applies only with field or colour_by")
    options.update(field=field, colour_by=colour_by, steps=steps)
    options["manifolds"] = None if manifolds is None else _arc("manifolds", manifolds)
    options["periodic"] = None if periodic is None else _periods("periodic", periodic, "render")
    if field is not None:
        if colour_by is not None:
            raise ValueError("field and colour_by exclude each other")
        if options["density"]:
            raise ValueError("field and shade density exclude each other")
        if length is not None:
            raise ValueError("length does not apply to field (its orbits run steps steps)")
    if base is None and colour_by is not None and steps is None:
        orbit_length = LIMITS["default_length"] if length is None else length
        high = LIMITS["max_indicator_steps"]
        if not 1 <= orbit_length <= high:
            raise ValueError(f"colour_by: the orbit length {orbit_length} is not from 1 to "
                             f"{high}; give steps")
    try:
        return _q.make_scene(**options)
    except ValueError as error:
        raise ValueError(_keyword_text(str(error))) from None


# ---- records ----

@dataclass(frozen=True)
class PeriodicOrbit:
    """A periodic orbit with its stability.

    Attributes
    ----------
    period : int
        The minimal period.
    kind : str
        ``"elliptic"``, ``"hyperbolic"`` or ``"parabolic"``.
    residue : float
        Greene's residue (2 − trace M)/4 of the period's Jacobian M.
    rotation : fractions.Fraction or None
        The rotation number p/q about O, None when the orbit does not wind around O.
    x, y : float
        The first point: on a symmetry curve, the smallest x, for a symmetric orbit.
    points : numpy.ndarray
        The orbit's points, ``(period, 2)`` float64, each the image of the one before.
    symmetric : bool
        The orbit has points on the symmetry curves.

    A list of them converts to a table with ``pandas.DataFrame(orbits)``.
    """

    period: int
    kind: str
    residue: float
    rotation: Optional[Fraction]
    x: float
    y: float
    points: np.ndarray = _field(repr=False, compare=False)
    symmetric: bool = True


def _orbit_record(t) -> PeriodicOrbit:
    period, kind, residue, p, q, symmetric, points = t
    return PeriodicOrbit(period=period, kind=kind, residue=residue,
                         rotation=Fraction(p, q) if q else None,
                         x=float(points[0, 0]), y=float(points[0, 1]), points=points,
                         symmetric=symmetric)


class GridOrbits(NamedTuple):
    """The grid's orbits as the window stores them.

    Attributes
    ----------
    points : numpy.ndarray
        Structured array with fields ``x``, ``y`` (float64) and ``colour`` (uint32, 0xRRGGBB),
        in grid order, the records of ``quadrelle render --points FILE.npy``.
    orbit : numpy.ndarray
        int32, the grid cell (0 … 10200, row-major from y = −1) each point belongs to.
    """

    points: np.ndarray
    orbit: np.ndarray


# ---- the map ----

def _points_array(points) -> np.ndarray:
    try:
        array = np.asarray(points, dtype=np.float64)
    except (TypeError, ValueError):
        raise TypeError(f"points: {points!r} is not an array of points (x, y)") from None
    if array.ndim < 1 or array.shape[-1] != 2:
        raise ValueError(f"points: shape {array.shape} is not (..., 2)")
    return array


def step(points, *, angle: float = DEFAULT_ANGLE) -> np.ndarray:
    """The map's image of points.

    Parameters
    ----------
    points : array_like
        ``(..., 2)``: points (x, y).
    angle : float
        The map's angle α in radians.

    Returns
    -------
    numpy.ndarray
        float64 of the same shape: T(x, y), computed in extended precision.
    """
    return _q.step(_angle(angle), _points_array(points))


def inverse(points, *, angle: float = DEFAULT_ANGLE) -> np.ndarray:
    """The map's preimage T⁻¹ of points ``(..., 2)``, float64 of the same shape."""
    return _q.inverse(_angle(angle), _points_array(points))


def jacobian(points, *, angle: float = DEFAULT_ANGLE) -> np.ndarray:
    """The Jacobian DT at points ``(..., 2)``: float64 ``(..., 2, 2)``, determinant 1."""
    return _q.jacobian(_angle(angle), _points_array(points))


def orbit(start, n: int, *, angle: float = DEFAULT_ANGLE) -> np.ndarray:
    """An orbit as the window steps it.

    Parameters
    ----------
    start : (float, float)
        The starting point.
    n : int
        Steps, 0 … ``LIMITS["max_streamed_length"]``.
    angle : float
        The map's angle α in radians.

    Returns
    -------
    numpy.ndarray
        ``(k, 2)`` float64: the start then its images, each rounded to double as the window's
        orbits are; k = n + 1 unless the orbit escapes (farther than 100 from O), when it ends
        with the last image inside.
    """
    x, y = _point("start", start)
    n = _whole("n", n, 0, LIMITS["max_streamed_length"])
    return _q.orbit(_angle(angle), x, y, n)


def fixed_points(*, angle: float = DEFAULT_ANGLE) -> list:
    """The fixed points O and H (H absent at α = π) as :class:`PeriodicOrbit` records."""
    return [_orbit_record(t) for t in _q.fixed_points(_angle(angle))]


def grid_orbits(*, angle: float = DEFAULT_ANGLE, length: int = LIMITS["default_length"],
                seed: int, threads: Optional[int] = None,
                progress: Optional[Callable[[int, int], None]] = None) -> GridOrbits:
    """The grid's orbits as the window computes and stores them.

    Parameters
    ----------
    angle : float
        The map's angle α in radians.
    length : int
        Steps of every orbit, 0 … ``LIMITS["max_orbit_length"]``.
    seed : int
        The seed of the orbits' colours, 0 … 4294967295.
    threads : int, optional
        Threads computing (default: one per core).
    progress : callable, optional
        Called with (rows done, rows).

    Returns
    -------
    GridOrbits
        ``points`` (x, y, colour, orbit records, as ``render --points`` writes them) and
        ``orbit`` (each point's grid cell).
    """
    scene = _scene_options(None, angle, length, None, None, seed, None, None, None, None, None,
                           None, LIMITS["max_orbit_length"])
    points, index = _q.grid_orbits(scene, _threads(threads), _progress(progress))
    return GridOrbits(points, index)


# ---- pictures and fields ----

def _base_scene(session):
    if session is None:
        return None
    if isinstance(session, Scene):
        return session._scene
    if isinstance(session, (str, os.PathLike)):
        return _q.load_scene(os.fspath(session))
    raise TypeError(f"session: {session!r} is neither a Scene nor a file name")


def render(*, angle: Optional[float] = None, length: Optional[int] = None,
           view: Optional[Sequence[float]] = None, size: Optional[Sequence[int]] = None,
           seed: Optional[int] = None, axes: bool = True, shade: Optional[str] = None,
           colour_by: Optional[str] = None, steps: Optional[int] = None,
           field: Optional[str] = None, periodic=None, manifolds: Optional[float] = None,
           session=None, threads: Optional[int] = None,
           progress: Optional[Callable[[int, int], None]] = None) -> np.ndarray:
    """The picture ``quadrelle render`` draws for the same options.

    Parameters
    ----------
    angle : float, optional
        The map's angle α in radians (default: the session's, or π/2).
    length : int, optional
        Steps of every orbit of the grid, 0 … ``LIMITS["max_streamed_length"]`` (default 2000).
    view : (xmin, xmax, ymin, ymax), optional
        The world rectangle drawn (default: the default view fitted to the size).
    size : (width, height), optional
        In pixels (default 1920 × 1080).
    seed : int, optional
        The seed of the orbits' colours (default: drawn).
    axes : bool
        Draw the coordinate axes.
    shade : {"none", "density"}, optional
        Density shading of the orbits.
    colour_by : str, optional
        Colour each orbit by its start's indicator (one of :data:`INDICATORS`, or "random").
    steps : int, optional
        Steps of ``field`` (default 1000) or ``colour_by`` (default the orbit length).
    field : str, optional
        Draw this indicator's map (one of :data:`INDICATORS`) in place of the orbits.
    periodic : int or (int, int), optional
        Draw the symmetric periodic orbits of these periods found in the view.
    manifolds : float, optional
        Draw H's manifolds, each branch this arc length long.
    session : Scene or path, optional
        The scene the other options change (as ``render --session``).
    threads : int, optional
        Threads computing (default: one per core).
    progress : callable, optional
        Called with (done, total) while computing.

    Returns
    -------
    numpy.ndarray
        ``(height, width, 3)`` uint8, RGB.
    """
    if not isinstance(axes, (bool, np.bool_)):
        raise TypeError(f"axes: {axes!r} is not True or False")
    scene = _scene_options(_base_scene(session), angle, length, view, size, seed, shade,
                           colour_by, steps, field, periodic, manifolds,
                           LIMITS["max_streamed_length"])
    return _q.render_scene(scene, bool(axes), _threads(threads), _progress(progress))


def field(name: str, *, angle: Optional[float] = None, view: Optional[Sequence[float]] = None,
          size: Optional[Sequence[int]] = None, steps: Optional[int] = None,
          threads: Optional[int] = None,
          progress: Optional[Callable[[int, int], None]] = None) -> np.ndarray:
    """An indicator's values over a view, as ``render --field NAME -o FILE.npy`` writes them.

    Parameters
    ----------
    name : str
        One of :data:`INDICATORS`: "fli", "megno", "digits", "rotation", "escape".
    angle : float, optional
        The map's angle α in radians (default π/2).
    view : (xmin, xmax, ymin, ymax), optional
        The world rectangle (default: the default view fitted to the size).
    size : (width, height), optional
        In pixels (default 1920 × 1080); every pixel's centre is iterated.
    steps : int, optional
        Steps of every orbit (default 1000).
    threads : int, optional
        Threads computing (default: one per core).
    progress : callable, optional
        Called with (rows done, rows).

    Returns
    -------
    numpy.ndarray
        ``(height, width)`` float32, row 0 at the top, NaN where the value is undefined.
    """
    if name is None:
        raise TypeError("field: None is not fli, megno, digits, rotation or escape")
    scene = _scene_options(None, angle, None, view, size, None, None, None, steps, name, None,
                           None, LIMITS["max_streamed_length"])
    return _q.field_values(scene, _threads(threads), _progress(progress))


# ---- how the map changes with the angle ----

def _pi_text() -> str:
    return f"{LIMITS['max_chart_angle']:.17g}"


def _in_chart_angles(v: float) -> bool:
    return math.isfinite(v) and 0 < v <= LIMITS["max_chart_angle"]


def _range(name: str, value, words: str) -> tuple:
    pair = _pair_of(value, _is_real)
    text = ":".join(_number_text(v) for v in value) if _sequence(value) else _number_text(value)
    if pair is None or not all(math.isfinite(float(v)) for v in pair):
        message = f"{name}: '{text}' is not {words} with finite numbers written with '.'"
        raise (ValueError if pair is not None else TypeError)(message)
    return text, float(pair[0]), float(pair[1])


def _chart_size(value) -> tuple:
    w, h = _size(value)
    if w > LIMITS["max_plot_side"] or h > LIMITS["max_plot_side"]:
        raise ValueError(f"size: '{w}x{h}' has a side above {LIMITS['max_plot_side']}")
    return (w, h)


def _steps(value) -> int:
    if value is None:
        return LIMITS["default_field_steps"]
    return _whole("steps", value, 1, LIMITS["max_indicator_steps"])


def chart(indicator: str = "rotation", *, angle: Sequence[float], line: Sequence[float],
          size: Sequence[int] = (1000, 500), steps: Optional[int] = None,
          threads: Optional[int] = None,
          progress: Optional[Callable[[int, int], None]] = None) -> np.ndarray:
    """An indicator charted over the angle and the line of symmetry, as
    ``quadrelle chart -o FILE.npy`` writes it.

    Column j is at the angle α_j of its pixel centre across ``angle``, row i (row 0 the top) at
    the signed distance s_i of its pixel centre down ``line``; the pixel holds the indicator of
    the orbit at α_j starting at s_i·(cos α_j/2, sin α_j/2), exactly as :func:`field` gives it
    for that start.

    Parameters
    ----------
    indicator : str
        One of :data:`INDICATORS` (default "rotation").
    angle : (a0, a1)
        The angles across the chart, 0 < a0 < a1 <= π.
    line : (s0, s1)
        The signed distances from O along the line of symmetry up the chart, s0 < s1.
    size : (width, height)
        In pixels (default 1000 × 500).
    steps : int, optional
        Steps of every orbit (default 1000).
    threads : int, optional
        Threads computing (default: one per core); the values do not depend on it.
    progress : callable, optional
        Called with (columns done, columns).

    Returns
    -------
    numpy.ndarray
        ``(height, width)`` float32, row 0 at the top (s1), NaN where the value is undefined.
    """
    name = _indicator("indicator", indicator, False)
    if name is None:
        raise TypeError("indicator: None is not fli, megno, digits, rotation or escape")
    text, a0, a1 = _range("angle", angle, "FROM:TO")
    if not (_in_chart_angles(a0) and _in_chart_angles(a1) and a0 < a1):
        raise ValueError(f"angle: '{text}' needs 0 < FROM < TO <= π = {_pi_text()}")
    text, s0, s1 = _range("line", line, "S0:S1")
    top = LIMITS["max_start"]
    if not (s0 < s1 and s0 >= -top and s1 <= top):
        raise ValueError(f"line: '{text}' needs -{_limit_text(top)} <= S0 < S1 <= "
                         f"{_limit_text(top)}")
    w, h = _chart_size(size)
    return _q.chart_values(name, a0, a1, s0, s1, w, h, _steps(steps), _threads(threads),
                           _progress(progress))


#: The records :func:`bounded_area` gives, as ``quadrelle area`` prints them.
AREA_DTYPE = np.dtype([("angle", "<f8"), ("area", "<f8"), ("share", "<f8")])


def bounded_area(angles, *, steps: Optional[int] = None,
                 view: Optional[Sequence[float]] = None, size: Sequence[int] = (1920, 1080),
                 threads: Optional[int] = None,
                 progress: Optional[Callable[[int, int], None]] = None) -> np.ndarray:
    """The area of the starts that stay bounded, at each angle, as ``quadrelle area`` prints it.

    The starts are the pixel centres of ``view`` at ``size``; a start counts when its orbit
    never escapes in ``steps`` steps (the pixels of ``field("escape")`` that are NaN).

    Parameters
    ----------
    angles : float or sequence of float
        Each above 0 and at most π (``numpy.linspace(a0, a1, k)`` for ``--angle A0:A1:K``).
    steps : int, optional
        Steps of every orbit (default 1000).
    view : (xmin, xmax, ymin, ymax), optional
        The world rectangle (default: the default view fitted to the size).
    size : (width, height)
        In pixels (default 1920 × 1080, as render).
    threads : int, optional
        Threads computing (default: one per core).
    progress : callable, optional
        Called with (angles done, angles).

    Returns
    -------
    numpy.ndarray
        Records (angle, area, share) of :data:`AREA_DTYPE`, float64: area is the count of
        bounded starts times the pixel's area, share the count over all pixels.
    """
    values = [angles] if _is_real(angles) else angles
    if not _sequence(values) or not all(_is_real(v) for v in values):
        raise TypeError(f"angles: {angles!r} is not an angle or a sequence of angles")
    values = [float(v) for v in values]
    if len(values) > LIMITS["max_area_angles"]:
        raise ValueError(f"angles: {len(values)} angles is more than "
                         f"{LIMITS['max_area_angles']}")
    for v in values:
        if not _in_chart_angles(v):
            raise ValueError(f"angles: '{_number_text(v)}' is not an angle above 0 and at most "
                             f"π = {_pi_text()}")
    w, h = _chart_size(size)
    rect = None if view is None else _rectangle("view", view)
    a, area, share = _q.bounded_areas(values, _steps(steps), rect, w, h, _threads(threads),
                                      _progress(progress))
    out = np.empty(len(a), dtype=AREA_DTYPE)
    out["angle"], out["area"], out["share"] = a, area, share
    return out


# ---- periodic orbits and manifolds ----

def periodic_orbits(*, angle: float = DEFAULT_ANGLE, periods=(1, 12),
                    window: Sequence[float] = (-1.5, 1.5, -1.5, 1.5),
                    threads: Optional[int] = None,
                    progress: Optional[Callable[[int, int], None]] = None) -> list:
    """The symmetric periodic orbits, as ``quadrelle orbits`` lists them.

    Parameters
    ----------
    angle : float
        The map's angle α in radians.
    periods : int or (int, int)
        The period, or the smallest and largest, 1 … ``LIMITS["max_search_period"]``.
    window : (xmin, xmax, ymin, ymax)
        Orbits with a point on a symmetry curve inside it are found.
    threads : int, optional
        Threads searching (default: one per core).
    progress : callable, optional
        Called with (parts done, parts).

    Returns
    -------
    list of PeriodicOrbit
        By period, then by first x; ``pandas.DataFrame(orbits)`` makes them a table.
    """
    low, high = _periods("periods", periods, "orbits")
    window = _rectangle("window", window)
    found = _q.periodic_orbits(_angle(angle), low, high, window, _threads(threads),
                               _progress(progress))
    return [_orbit_record(t) for t in found]


class Branch(NamedTuple):
    """A symmetric periodic orbit followed in the angle, as ``quadrelle continue`` prints it.

    Attributes
    ----------
    period : int
        The orbit's period.
    curve : str
        ``"line"``: s is the signed distance from O along the line of symmetry; ``"parabola"``
        (an orbit without a point on the line): s is x on the parabola y = x²/2.
    steps : numpy.ndarray
        Structured array, one record per step along the branch, fields ``angle``, ``residue``,
        ``s``, ``x``, ``y`` (float64) and ``kind`` (str); ``pandas.DataFrame(branch.steps)`` makes
        it a table.
    events : list of BranchEvent
        In the order met along the steps.
    """
    period: int
    curve: str
    steps: np.ndarray
    events: list


class BranchEvent(NamedTuple):
    """An event along a branch: ``"birth"``, ``"fold"``, ``"residue 1"``, ``"residue 0"`` or
    ``"exit"``, at an angle and a position s, with the orbit's residue there."""
    event: str
    period: int
    angle: float
    s: float
    residue: float


_BRANCH_STEP = np.dtype([("angle", "<f8"), ("residue", "<f8"), ("s", "<f8"), ("x", "<f8"),
                         ("y", "<f8"), ("kind", "<U10")])


def _span(name: str, value, words: str, numbers_text: str, beyond: str, limit: float) -> tuple:
    """(FIRST, SECOND) of finite numbers within ±limit with FIRST < SECOND."""
    pair = _pair_of(value, _is_real)
    text = ":".join(_number_text(v) for v in value) if _sequence(value) else _number_text(value)
    message = f"{name}: '{text}' is not {words} with {numbers_text} written with '.'"
    if pair is None:
        raise TypeError(message)
    low, high = float(pair[0]), float(pair[1])
    if not (math.isfinite(low) and math.isfinite(high)):
        raise ValueError(message)
    if abs(low) > limit or abs(high) > limit:
        raise ValueError(f"{name}: '{text}' has {beyond} beyond {limit:g}"
                         + (" radians" if name == "angle" else ""))
    first, second = words.split(":")
    if not low < high:
        raise ValueError(f"{name}: {first} must be less than {second} in '{text}'")
    return (low, high)


def continue_orbits(periods=(1, 12), angle=(0.1, 3.0), line=None, *,
                    window: Sequence[float] = (-1.5, 1.5, -1.5, 1.5),
                    threads: Optional[int] = None,
                    progress: Optional[Callable[[int, int], None]] = None) -> list:
    """The symmetric periodic orbits followed over a range of angles, as ``quadrelle continue``.

    Each orbit found in the window at seed angles across the range is followed by
    pseudo-arclength continuation of its half-period condition along a symmetry curve, through
    folds (an elliptic and a hyperbolic orbit meeting) and births (at O where cos α = cos 2πp/q,
    or from a period doubling).

    Parameters
    ----------
    periods : int or (int, int)
        The period, or the smallest and largest, 1 … ``LIMITS["max_search_period"]``.
    angle : (float, float)
        The range of angles (FROM, TO), FROM < TO, at most ``LIMITS["max_continuation_span"]``
        apart.
    line : (float, float), optional
        Only orbits with a point on the line of symmetry at a signed distance from O in
        [S0, S1] (default: the window).
    window : (xmin, xmax, ymin, ymax)
        A branch ends where its orbit's points on the symmetry curves leave it.
    threads : int, optional
        Threads following branches (default: one per core).
    progress : callable, optional
        Called with (seed angles done, seed angles).

    Returns
    -------
    list of Branch
        By period; ``pandas.DataFrame(branch.steps)`` and ``pandas.DataFrame(branch.events)``
        make tables of one.
    """
    low, high = _periods("periods", periods, "continue")
    a0, a1 = _span("angle", angle, "FROM:TO", "finite numbers of radians", "an angle",
                   LIMITS["max_angle"])
    if a1 - a0 > LIMITS["max_continuation_span"]:
        text = ":".join(_number_text(v) for v in angle)
        raise ValueError(f"angle: '{text}' spans more than one turn "
                         f"({LIMITS['max_continuation_span']:.17g} radians)")
    if line is not None:
        line = _span("line", line, "S0:S1", "finite numbers", "a distance", LIMITS["max_start"])
    window = _rectangle("window", window)
    found = _q.continue_orbits(low, high, a0, a1, line, window, _threads(threads),
                               _progress(progress))
    result = []
    for period, curve, (angles, residues, s, x, y), kinds, events in found:
        steps = np.empty(len(angles), dtype=_BRANCH_STEP)
        steps["angle"], steps["residue"], steps["s"] = angles, residues, s
        steps["x"], steps["y"], steps["kind"] = x, y, kinds
        result.append(Branch(period=period, curve=curve, steps=steps,
                             events=[BranchEvent(e[0], period, *e[1:]) for e in events]))
    return result


def find_orbit(near, period: int, *, angle: float = DEFAULT_ANGLE) -> PeriodicOrbit:
    """The orbit of a period through a point near ``near``, by Newton's method.

    Parameters
    ----------
    near : (float, float)
        Where Newton's method starts.
    period : int
        1 … ``LIMITS["max_newton_period"]``.
    angle : float
        The map's angle α in radians.

    Raises
    ------
    ValueError
        When Newton's method fails; the message tells why.
    """
    x, y = _point("near", near)
    period = _whole("period", period, 1, LIMITS["max_newton_period"])
    alpha = _angle(angle)
    try:
        return _orbit_record(_q.find_orbit(alpha, x, y, period))
    except ValueError as error:
        raise ValueError(f"no orbit of period {period} found near ({x:.9g}, {y:.9g}): "
                         f"{error}") from None


def manifold(point="H", *, angle: float = DEFAULT_ANGLE, period: int = 1, arc: float = 10,
             branch: str = "both", threads: Optional[int] = None,
             progress: Optional[Callable[[int, int], None]] = None) -> dict:
    """The stable and unstable manifolds of H or of a hyperbolic periodic orbit.

    Parameters
    ----------
    point : "H" or (float, float)
        H, or a point near a point of the hyperbolic orbit of period ``period``.
    angle : float
        The map's angle α in radians.
    period : int
        The orbit's period (1 for H).
    arc : float
        The arc length of each branch, above 0 and at most ``LIMITS["max_manifold_arc"]``.
    branch : {"both", "unstable", "stable"}
        The branches computed.
    threads : int, optional
        Threads growing the branches (default: one per core).
    progress : callable, optional
        Called with (done, total) while growing.

    Returns
    -------
    dict of str to numpy.ndarray
        Per branch, as ``quadrelle manifold`` names them ("unstable+", "stable-", with
        "/k" for the orbit's k-th point when the period is above 1), ``(n, 2)`` float64
        whose NaN rows break the curve where it leaves the disc of radius 100;
        ``plt.plot(*curve.T)`` draws it as it is.
    """
    alpha = _angle(angle)
    at_h = isinstance(point, str) and point.upper() == "H"
    x = y = 0.0
    if not at_h:
        if isinstance(point, str):
            raise ValueError(f"point: '{point}' is neither H nor x,y with finite numbers "
                             "written with '.'")
        x, y = _point("point", point)
    period = _whole("period", period, 1, LIMITS["max_newton_period"])
    if at_h and period != 1:
        raise ValueError("period: H has period 1; give point x,y for another orbit")
    arc = _arc("arc", arc)
    if branch not in ("both", "unstable", "stable"):
        message = f"branch: '{branch}' is not stable, unstable or both"
        raise (ValueError if isinstance(branch, str) else TypeError)(message)
    branches = _q.manifold(alpha, at_h, x, y, period, arc, branch != "stable",
                           branch != "unstable", _threads(threads), _progress(progress))
    return dict(branches)


# ---- scenes ----

class Scene:
    """A scene: everything a picture of the map is made of (a ``.quadrelle`` session).

    Made from the keywords of :func:`render` (the defaults for those not given), loaded from a
    session file, changed with :meth:`update` or its properties, saved and rendered.

    Examples
    --------
    >>> scene = quadrelle.Scene(angle=1.3, size=(640, 480), seed=3, periodic=(1, 6))
    >>> scene.view = (-0.5, 0.5, -0.4, 0.4)
    >>> scene.save("zoom.quadrelle")
    >>> picture = scene.render()
    """

    _OPTIONS = ("angle", "length", "view", "size", "seed", "shade", "colour_by", "steps",
                "field", "periodic", "manifolds")

    def __init__(self, **options):
        self._scene = Scene._make(None, options)

    @staticmethod
    def _make(base, options):
        unknown = set(options) - set(Scene._OPTIONS)
        if unknown:
            raise TypeError(f"Scene: unknown option {sorted(unknown)[0]!r}")
        values = {name: options.get(name) for name in Scene._OPTIONS}
        return _scene_options(base, max_length=LIMITS["max_streamed_length"], **values)

    @classmethod
    def load(cls, path) -> "Scene":
        """The scene of a ``.quadrelle`` file; ValueError with the refusal of a bad file."""
        scene = cls.__new__(cls)
        scene._scene = _q.load_scene(os.fspath(path))
        return scene

    @classmethod
    def from_json(cls, text: str) -> "Scene":
        """The scene of a session's JSON text."""
        scene = cls.__new__(cls)
        scene._scene = _q.Scene.from_json(text)
        return scene

    def save(self, path) -> None:
        """Writes the scene as a ``.quadrelle`` session file (replaced only when complete)."""
        _q.save_scene(self._scene, os.fspath(path))

    def to_json(self) -> str:
        """The session file's JSON text."""
        return self._scene.to_json()

    def update(self, **options) -> "Scene":
        """Changes the scene as ``render --session``'s options change a session; returns it."""
        self._scene = Scene._make(self._scene, options)
        return self

    def copy(self) -> "Scene":
        scene = Scene.__new__(Scene)
        scene._scene = self._scene.copy()
        return scene

    def render(self, *, axes: bool = True, threads: Optional[int] = None,
               progress: Optional[Callable[[int, int], None]] = None) -> np.ndarray:
        """The scene's picture, ``(height, width, 3)`` uint8 (as ``render --session``)."""
        return render(session=self, axes=axes, threads=threads, progress=progress)

    def field_values(self, *, threads: Optional[int] = None,
                     progress: Optional[Callable[[int, int], None]] = None) -> np.ndarray:
        """The values of the scene's field, ``(height, width)`` float32."""
        if self._scene.field is None:
            raise ValueError("the scene has no field: give field=NAME")
        return _q.field_values(self._scene, _threads(threads), _progress(progress))

    def __eq__(self, other) -> bool:
        return isinstance(other, Scene) and self._scene == other._scene

    def __repr__(self) -> str:
        s = self._scene
        parts = [f"angle={s.angle!r}", f"view={s.view!r}", f"size={s.size!r}", f"seed={s.seed}"]
        if s.field:
            parts.append(f"field={s.field!r}, steps={s.steps}")
        else:
            parts.append(f"length={s.length}")
        if s.periodic:
            parts.append(f"periodic={s.periodic!r}")
        if s.manifolds:
            parts.append(f"manifolds={s.manifolds!r}")
        return f"Scene({', '.join(parts)})"

    # Read from the scene; set through update() with the options' meaning.
    angle = property(lambda self: self._scene.angle,
                     lambda self, v: self.update(angle=v), doc="The map's angle α, radians.")
    length = property(lambda self: self._scene.length,
                      lambda self, v: self.update(length=v), doc="Steps of every orbit.")
    view = property(lambda self: self._scene.view, lambda self, v: self.update(view=v),
                    doc="(xmin, xmax, ymin, ymax) drawn.")
    size = property(lambda self: self._scene.size, lambda self, v: self.update(size=v),
                    doc="(width, height) in pixels.")
    seed = property(lambda self: self._scene.seed, lambda self, v: self.update(seed=v),
                    doc="The seed of the orbits' colours.")
    field = property(lambda self: self._scene.field, lambda self, v: self.update(field=v),
                     doc="The indicator drawn in place of the orbits, or None.")
    colour_by = property(lambda self: self._scene.colour_by,
                         lambda self, v: self.update(colour_by=v),
                         doc="The indicator colouring the orbits, or None.")
    steps = property(lambda self: self._scene.steps, doc="Steps of the field or colour-by.")
    periodic = property(lambda self: self._scene.periodic,
                        lambda self, v: self.update(periodic=v),
                        doc="(from, to): the periods of the periodic orbits drawn, or None.")
    periodic_window = property(lambda self: self._scene.periodic_window,
                               doc="(xmin, xmax, ymin, ymax) the periodic orbits are found in.")
    manifolds = property(lambda self: self._scene.manifolds,
                         lambda self, v: self.update(manifolds=v),
                         doc="The arc length of H's manifolds drawn, or None.")
    density_shading = property(lambda self: self._scene.density_shading,
                               doc="The orbits are shaded by density.")
    symmetry_line = property(lambda self: self._scene.symmetry_line,
                             lambda self, v: setattr(self._scene, "symmetry_line", bool(v)))
    symmetry_curves = property(lambda self: self._scene.symmetry_curves,
                               lambda self, v: setattr(self._scene, "symmetry_curves", bool(v)))
    newton_orbits = property(lambda self: self._scene.newton_orbits,
                             doc="[(x, y, period)]: orbits found by Newton's method.")
    picked_orbits = property(lambda self: self._scene.picked_orbits,
                             doc="[(x, y, length)]: the orbits picked in the window.")


def plot(ax, scene=None, **options):
    """Draws a scene into a matplotlib Axes; see :func:`quadrelle.mpl.plot`."""
    from . import mpl
    return mpl.plot(ax, scene, **options)
