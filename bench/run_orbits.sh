#!/usr/bin/env bash
# Builds and runs the grid worker's benchmark (release build) and prints its three figures:
# (a) speed-up over the plain baseline, (b) map steps per second, (c) heap bytes per point.
# Usage: bench/run_orbits.sh [build dir]   (default: build/bench-orbits)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/bench-orbits}
bash scripts/setup.sh
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUADRELLE_BENCH=ON > /dev/null
cmake --build "$dir" -j "${QUADRELLE_JOBS:-2}" --target bench_orbits
"$dir/bench/bench_orbits"
