"""Scenes drawn into matplotlib Axes.

The picture becomes an image placed at the scene's view (``extent``), so that matplotlib's
axes, labels, zoom and vector export (PDF, SVG: the picture embedded, the overlays as paths)
work in world coordinates; periodic orbits become markers, manifolds lines, and an indicator
map gets a matplotlib colour bar.
"""

from __future__ import annotations

from typing import Optional

import numpy as np

import quadrelle

#: The titles of the indicators, as the program's colour bars name them.
INDICATOR_TITLES = {
    "fli": "FLI",
    "megno": "MEGNO",
    "digits": "Birkhoff digits",
    "rotation": "Rotation number",
    "escape": "Escape time",
}

#: The manifolds' colours, as the program draws them.
UNSTABLE_COLOUR = "#e62828"
STABLE_COLOUR = "#3c78ff"


def plot(ax, scene: Optional["quadrelle.Scene"] = None, *, periodic: bool = True,
         manifolds: bool = True, colorbar: bool = True, cmap: str = "viridis",
         threads: Optional[int] = None, **options) -> dict:
    """Draws a scene into a matplotlib Axes.

    Parameters
    ----------
    ax : matplotlib.axes.Axes
        Where to draw.
    scene : quadrelle.Scene, optional
        The scene; without one, ``quadrelle.Scene(**options)`` (the keywords of
        :func:`quadrelle.render`).
    periodic : bool
        Draw the scene's periodic orbits as markers (elliptic filled, hyperbolic hollow,
        coloured by period), with a legend.
    manifolds : bool
        Draw the scene's manifolds of H as lines (unstable red, stable blue).
    colorbar : bool
        Give an indicator map a colour bar.
    cmap : str
        The colour map of an indicator map.
    threads : int, optional
        Threads computing (default: one per core).

    Returns
    -------
    dict
        The artists: ``"image"``, and ``"colorbar"``, ``"periodic"`` (list), ``"manifolds"``
        (list) where drawn.
    """
    if scene is None:
        scene = quadrelle.Scene(**options)
    elif options:
        raise TypeError("plot: give a scene or the keywords of a scene, not both")
    xmin, xmax, ymin, ymax = scene.view
    extent = (xmin, xmax, ymin, ymax)
    artists = {}
    if scene.field is not None:
        values = scene.field_values(threads=threads)
        image = ax.imshow(values, extent=extent, origin="upper", cmap=cmap,
                          interpolation="nearest", aspect="equal")
        if colorbar:
            artists["colorbar"] = ax.figure.colorbar(image, ax=ax,
                                                     label=INDICATOR_TITLES[scene.field])
    else:
        bare = quadrelle.Scene.__new__(quadrelle.Scene)
        bare._scene = scene._scene.without_overlays()
        picture = bare.render(axes=False, threads=threads)
        image = ax.imshow(picture, extent=extent, origin="upper", interpolation="nearest",
                          aspect="equal")
    artists["image"] = image

    if manifolds and scene.manifolds:
        lines = []
        curves = quadrelle.manifold(angle=scene.angle, arc=scene.manifolds, threads=threads)
        for name, curve in curves.items():
            colour = UNSTABLE_COLOUR if name.startswith("unstable") else STABLE_COLOUR
            label = ("unstable manifold" if name == "unstable+" else
                     "stable manifold" if name == "stable+" else None)
            lines += ax.plot(curve[:, 0], curve[:, 1], color=colour, linewidth=0.8, label=label)
        artists["manifolds"] = lines

    if periodic and (scene.periodic or scene.newton_orbits):
        orbits = []
        if scene.periodic:
            orbits += quadrelle.periodic_orbits(angle=scene.angle, periods=scene.periodic,
                                                window=scene.periodic_window, threads=threads)
        for x, y, period in scene.newton_orbits:
            try:
                orbits.append(quadrelle.find_orbit((x, y), period, angle=scene.angle))
            except ValueError:
                pass
        artists["periodic"] = periodic_markers(ax, orbits)
    ax.set_xlim(xmin, xmax)
    ax.set_ylim(ymin, ymax)
    ax.set_xlabel("x")
    ax.set_ylabel("y")
    return artists


def periodic_markers(ax, orbits) -> list:
    """Periodic orbits as markers: elliptic filled, hyperbolic and parabolic hollow, one colour
    per period (labelled once); the artists."""
    import matplotlib

    colours = matplotlib.colormaps["tab10"]
    artists = []
    labelled = set()
    for orbit in orbits:
        colour = colours((orbit.period - 1) % 10)
        filled = orbit.kind == "elliptic"
        label = None
        if orbit.period not in labelled:
            labelled.add(orbit.period)
            label = f"period {orbit.period}"
        artists += ax.plot(orbit.points[:, 0], orbit.points[:, 1], linestyle="none", marker="o",
                           markersize=5, markeredgecolor=colour,
                           markerfacecolor=colour if filled else "none", label=label)
    return artists


def sweep(angles, *, ncols: int = 3, figsize_per_axes=(3.0, 3.0), **options):
    """A small grid of Axes, one scene per angle (the other keywords are the scene's).

    Returns
    -------
    (matplotlib.figure.Figure, numpy.ndarray of Axes)
    """
    import matplotlib.pyplot as plt

    angles = list(angles)
    nrows = max(1, -(-len(angles) // ncols))
    figure, axes = plt.subplots(nrows, ncols, squeeze=False,
                                figsize=(figsize_per_axes[0] * ncols,
                                         figsize_per_axes[1] * nrows))
    for ax, angle in zip(axes.flat, angles):
        plot(ax, quadrelle.Scene(angle=angle, **options), colorbar=False)
        ax.set_title(f"cos α = {np.cos(angle):.3f}")
    for ax in list(axes.flat)[len(angles):]:
        ax.set_visible(False)
    return figure, axes
