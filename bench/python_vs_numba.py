"""Quadrelle's module beside its Numba peer (bench/peer_numba.py), both called from this one
Python in alternating rounds: the grid picture at alpha = pi/2, length 2000, 1920x1080 (the
module's render against Numba's computing of the same picture, no file written by either) and
the FLI map 1000x527 at 1000 steps, cos(alpha) = 0.24. Numba's functions are compiled (or
loaded from their cache) before the first round. Prints each median and the ratio Numba /
Quadrelle as JSON.

Usage: PYTHONPATH=BUILD/python python3 bench/python_vs_numba.py [ROUNDS]   (default 5)
"""
import json
import math
import statistics
import sys
import time

import numba
import numpy as np

import peer_numba
import quadrelle

ROUNDS = int(sys.argv[1]) if len(sys.argv) > 1 else 5
FLI_ANGLE = math.acos(0.24)
HEIGHT = 3.0 * peer_numba.HEIGHT / peer_numba.WIDTH
COLOURS = np.random.default_rng(1).integers(0, 255, size=(101 * 101, 3), dtype=np.uint8)


def numba_picture():
    images = peer_numba.grid_index(peer_numba.ANGLE, peer_numba.LENGTH, peer_numba.WIDTH,
                                   peer_numba.HEIGHT, -1.5, 1.5, -HEIGHT / 2, HEIGHT / 2,
                                   numba.get_num_threads())
    index = images.max(axis=0)
    rgb = np.zeros((peer_numba.HEIGHT, peer_numba.WIDTH, 3), np.uint8)
    drawn = index >= 0
    rgb[drawn] = COLOURS[index[drawn]]
    return rgb


def numba_fli():
    return peer_numba.fli_field(FLI_ANGLE, 1000, 527, 1000, -1.5, 1.5, -0.79, 0.79)


def quadrelle_picture():
    return quadrelle.render(angle=peer_numba.ANGLE, length=peer_numba.LENGTH,
                            size=(peer_numba.WIDTH, peer_numba.HEIGHT), seed=1)


def quadrelle_fli():
    return quadrelle.field("fli", angle=FLI_ANGLE, view=(-1.5, 1.5, -0.79, 0.79),
                           size=(1000, 527), steps=1000)


def seconds(call):
    start = time.perf_counter()
    call()
    return time.perf_counter() - start


calls = {"picture": (quadrelle_picture, numba_picture), "fli": (quadrelle_fli, numba_fli)}
for ours, theirs in calls.values():  # compiles Numba's, starts the module's application
    ours()
    theirs()
times = {name: ([], []) for name in calls}
for _ in range(ROUNDS):
    for name, (ours, theirs) in calls.items():
        times[name][0].append(seconds(ours))
        times[name][1].append(seconds(theirs))
result = {"threads": numba.get_num_threads(), "rounds": ROUNDS}
for name, (ours, theirs) in times.items():
    q, n = statistics.median(ours), statistics.median(theirs)
    result[name] = {"quadrelle": q, "numba": n, "numba_over_quadrelle": n / q}
print(json.dumps(result))
