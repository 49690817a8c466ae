#!/usr/bin/env bash
# Builds and runs the main window's benchmark: start-up to the detailed picture, one drag
# step with the small set, the redraw of the large set, Save and Export as BMP and PNG.
# Extra arguments go to the benchmark, e.g. --benchmark_filter=SaveOrExport.
# Usage: bench/run_app.sh [build dir]   (default: build/bench-app)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/bench-app}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUADRELLE_BENCH=ON > /dev/null
cmake --build "$dir" -j "${QUADRELLE_JOBS:-2}" --target bench_app
QT_QPA_PLATFORM=offscreen "$dir/bench/bench_app" "${@:2}"
