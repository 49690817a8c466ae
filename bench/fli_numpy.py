#!/usr/bin/env python3
"""The FLI field of the analysis layer, written the way a NumPy user would: every pixel's orbit
at once as arrays, the same formula (FLI_n = max_k ln |w_k|, w_0 = (1, 1)/sqrt 2, escape beyond
radius 100 gives NaN). Prints the seconds it took, to compare with bench_analysis's field.

Usage: bench/fli_numpy.py [WIDTH HEIGHT STEPS]   (default 1000 527 1000, cos(alpha) = 0.24,
       the window [-1.5, 1.5] x [-0.79, 0.79])
"""
import math
import sys
import time

import numpy as np


def fli_field(alpha, width, height, steps, xmin=-1.5, xmax=1.5, ymin=-0.79, ymax=0.79):
    c, s = math.cos(alpha), math.sin(alpha)
    xs = xmin + (np.arange(width) + 0.5) * (xmax - xmin) / width
    ys = ymax - (np.arange(height) + 0.5) * (ymax - ymin) / height
    x, y = np.meshgrid(xs, ys)
    wx = np.full_like(x, math.sqrt(0.5))
    wy = np.full_like(x, math.sqrt(0.5))
    log_norm = np.zeros_like(x)  # ln |w_k|, the vector kept at length 1
    best = np.zeros_like(x)
    escaped = np.zeros(x.shape, dtype=bool)
    with np.errstate(over="ignore", invalid="ignore"):
        for _ in range(steps):
            w = y - x * x
            tx = (c + 2 * x * s) * wx - s * wy
            ty = (s - 2 * x * c) * wx + c * wy
            x, y = c * x - s * w, s * x + c * w
            n = np.sqrt(tx * tx + ty * ty)
            log_norm += np.log(n)
            best = np.fmax(best, log_norm)
            wx, wy = tx / n, ty / n
            escaped |= x * x + y * y > 1e4
    return np.where(escaped, np.nan, best)


def main():
    width, height, steps = (int(v) for v in sys.argv[1:4]) if len(sys.argv) >= 4 else (1000, 527, 1000)
    alpha = math.acos(0.24)
    start = time.perf_counter()
    field = fli_field(alpha, width, height, steps)
    seconds = time.perf_counter() - start
    bounded = np.count_nonzero(~np.isnan(field))
    print(f"numpy FLI field {width}x{height}, {steps} steps: {seconds:.2f} s "
          f"({bounded} bounded orbits)")


if __name__ == "__main__":
    main()
