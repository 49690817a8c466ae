#!/usr/bin/env bash
# Builds one benchmark program of bench/ (release build) and runs it; it prints its figures:
#   orbits         the grid worker: (a) speed-up over the plain baseline, (b) map steps per
#                  second, (c) heap bytes per point
#   visualization  the plot control: redraw of the detailed picture, export
#   app            the main window: start-up to the detailed picture, one drag step with the
#                  small set, the redraw of the large set, Save and Export as BMP and PNG
#   colourdialog   the colour dialog: the SV gradient against a per-pixel baseline, drag events
#   analysis       the symmetric periodic orbits of periods 1-12 in [-1.5, 1.5]^2 at two
#                  angles: the time on 2 threads and on 1, the number of orbits of each period
#   deep           deep pictures: the 1920x1080 picture at length 2000 against the stored set's,
#                  shaded, and the map steps per second of long orbits
#   indicators     the FLI field of the view at 1000x527, 1000 steps; the unstable manifolds
#                  of H at arc length 200 (points, largest gap); bench/run_fli_peer.sh sets
#                  the field beside its NumPy peer
#   chart          the rotation-number chart over (alpha, s) at 1000x500, 1000 steps, on 1
#                  and 2 threads (wall and CPU time); the bounded area at 500x500
# Arguments after the build dir go to the benchmark, e.g. --benchmark_filter=SaveOrExport.
# Usage: bench/run.sh <benchmark> [build dir] [benchmark arguments]
#        (build dir: default, or when empty, build/bench-<benchmark>)
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:-}
case $name in
  orbits | visualization | app | colourdialog | deep | analysis | indicators | chart) ;;
  *)
    echo "usage: bench/run.sh orbits|visualization|app|colourdialog|deep|analysis|indicators|chart [build dir] [benchmark arguments]" >&2
    exit 2
    ;;
esac
dir=${2:-build/bench-$name}
bash scripts/setup.sh
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUADRELLE_BENCH=ON > /dev/null
cmake --build "$dir" -j "${QUADRELLE_JOBS:-2}" --target "bench_$name"
echo "load: $(uptime | sed 's/.*load average: //') on $(nproc) cores"
QT_QPA_PLATFORM=offscreen "$dir/bench/bench_$name" "${@:3}"
