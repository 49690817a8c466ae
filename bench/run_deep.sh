#!/usr/bin/env bash
# Builds and runs the deep pictures' benchmark (release build) and prints its figures: the
# 1920x1080 picture at length 2000 against the stored set's, shaded, and the map steps per
# second of long orbits.
# Usage: bench/run_deep.sh [build dir]   (default: build/bench-deep)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/bench-deep}
bash scripts/setup.sh
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUADRELLE_BENCH=ON > /dev/null
cmake --build "$dir" -j "${QUADRELLE_JOBS:-2}" --target bench_deep
echo "load: $(uptime | sed 's/.*load average: //') on $(nproc) cores"
"$dir/bench/bench_deep"
