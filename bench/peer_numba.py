#!/usr/bin/env python3
"""Quadrelle's two largest computations written the way a Python researcher would write them
with Numba: compiled functions (cached on disk), the outer loop spread over the cores with
prange, double precision throughout.

  picture  the grid picture: the 101 x 101 starts in [-1, 1]^2, orbits of LENGTH steps at
           alpha = pi/2, drawn into WIDTH x HEIGHT pixels of the view [-1.5, 1.5] x [-h/2, h/2]
           (h fitted to the size), each pixel the highest orbit that reached it, one image per
           thread merged by np.max; then coloured by a random colour per orbit and encoded as a
           PNG (PIL, zlib level 1). Prints the computing (orbits and pixels, colours) and the
           encoding separately.
  fli      the FLI map of bench_indicators: [-1.5, 1.5] x [-0.79, 0.79] at 1000 x 527 pixels,
           1000 steps, cos(alpha) = 0.24; the tangent vector renormalised every step,
           FLI = max_k ln |w_k|, NaN where the orbit escapes (radius 100).

Each is run once to compile (or load the cache), then timed RUNS times inside this Python;
the output is one JSON object: the median and every run's seconds.

Usage: bench/peer_numba.py picture|fli [RUNS]   (default 5)
"""
import io
import json
import math
import statistics
import sys
import time

import numba
import numpy as np
from numba import njit, prange
from PIL import Image

ANGLE = math.pi / 2
LENGTH, WIDTH, HEIGHT = 2000, 1920, 1080


@njit(parallel=True, cache=True)
def grid_index(alpha, length, width, height, xmin, xmax, ymin, ymax, chunks):
    c, s = math.cos(alpha), math.sin(alpha)
    images = np.full((chunks, height, width), -1, np.int32)
    sx, sy = width / (xmax - xmin), height / (ymax - ymin)
    for chunk in prange(chunks):
        image = images[chunk]
        for orbit in range(chunk, 101 * 101, chunks):
            x = (orbit % 101 - 50) / 50.0
            y = (orbit // 101 - 50) / 50.0
            for _ in range(length):
                w = y - x * x
                x, y = c * x - s * w, s * x + c * w
                if x * x + y * y > 1e4:
                    break
                col = int(math.floor((x - xmin) * sx))
                row = int(math.floor((ymax - y) * sy))
                if 0 <= col < width and 0 <= row < height and image[row, col] < orbit:
                    image[row, col] = orbit
    return images


def picture(runs):
    height = 3.0 * HEIGHT / WIDTH
    colours = np.random.default_rng(1).integers(0, 255, size=(101 * 101, 3), dtype=np.uint8)
    chunks = numba.get_num_threads()

    def compute():
        images = grid_index(ANGLE, LENGTH, WIDTH, HEIGHT, -1.5, 1.5, -height / 2, height / 2,
                            chunks)
        index = images.max(axis=0)
        rgb = np.zeros((HEIGHT, WIDTH, 3), np.uint8)
        drawn = index >= 0
        rgb[drawn] = colours[index[drawn]]
        return rgb

    def encode(rgb):
        out = io.BytesIO()
        Image.fromarray(rgb).save(out, "PNG", compress_level=1)
        return out.getbuffer().nbytes

    encode(compute())  # compiles, or loads the cache
    computing, encoding = [], []
    for _ in range(runs):
        start = time.perf_counter()
        rgb = compute()
        middle = time.perf_counter()
        encode(rgb)
        computing.append(middle - start)
        encoding.append(time.perf_counter() - middle)
    return {"computing": statistics.median(computing), "encoding": statistics.median(encoding),
            "computing_runs": computing, "encoding_runs": encoding, "threads": chunks}


@njit(parallel=True, cache=True)
def fli_field(alpha, width, height, steps, xmin, xmax, ymin, ymax):
    c, s = math.cos(alpha), math.sin(alpha)
    field = np.empty((height, width))
    for j in prange(height):
        y0 = ymax - (j + 0.5) * (ymax - ymin) / height
        for i in range(width):
            x = xmin + (i + 0.5) * (xmax - xmin) / width
            y = y0
            wx = wy = math.sqrt(0.5)
            log_norm = 0.0
            best = 0.0
            escaped = False
            for _ in range(steps):
                w = y - x * x
                tx = (c + 2 * x * s) * wx - s * wy
                ty = (s - 2 * x * c) * wx + c * wy
                x, y = c * x - s * w, s * x + c * w
                if x * x + y * y > 1e4:
                    escaped = True
                    break
                n = math.sqrt(tx * tx + ty * ty)
                log_norm += math.log(n)
                best = max(best, log_norm)
                wx, wy = tx / n, ty / n
            field[j, i] = math.nan if escaped else best
    return field


def fli(runs):
    args = (math.acos(0.24), 1000, 527, 1000, -1.5, 1.5, -0.79, 0.79)
    fli_field(*args)  # compiles, or loads the cache
    seconds = []
    for _ in range(runs):
        start = time.perf_counter()
        fli_field(*args)
        seconds.append(time.perf_counter() - start)
    return {"seconds": statistics.median(seconds), "runs": seconds,
            "threads": numba.get_num_threads()}


def main():
    if len(sys.argv) < 2 or sys.argv[1] not in ("picture", "fli"):
        sys.exit(__doc__)
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    print(json.dumps(picture(runs) if sys.argv[1] == "picture" else fli(runs)))


if __name__ == "__main__":
    main()
