#!/usr/bin/env bash
# Builds and runs the colour dialog's benchmark and prints its figures.
# Usage: bench/run_colourdialog.sh [build dir]   (default: build/bench-colourdialog)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/bench-colourdialog}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUADRELLE_BENCH=ON > /dev/null
cmake --build "$dir" -j "${QUADRELLE_JOBS:-2}" --target bench_colourdialog
QT_QPA_PLATFORM=offscreen "$dir/bench/bench_colourdialog"
