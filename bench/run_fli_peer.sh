#!/usr/bin/env bash
# The FLI field of bench_indicators (C++, all cores) and of bench/fli_numpy.py (NumPy) in one
# run, on the same machine at the same time of day: both times and their ratio.
# Usage: bench/run_fli_peer.sh [build dir]   (default build/bench-indicators)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/bench-indicators}
python=/usr/bin/python3
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUADRELLE_BENCH=ON > /dev/null
cmake --build "$dir" -j "${QUADRELLE_JOBS:-2}" --target bench_indicators > /dev/null
echo "load: $(uptime | sed 's/.*load average: //') on $(nproc) cores"
json=$("$dir/bench/bench_indicators" --benchmark_filter='^FliField' --benchmark_format=json)
cpp=$(printf '%s' "$json" | "$python" -c \
  'import json, sys; b = json.load(sys.stdin)["benchmarks"][0]; print(b["real_time"] / 1000)')
numpy=$("$python" bench/fli_numpy.py | sed -E 's/.*steps: ([0-9.]+) s.*/\1/')
"$python" - "$cpp" "$numpy" <<'PY'
import sys
cpp, numpy = float(sys.argv[1]), float(sys.argv[2])
print(f"FLI field 1000x527, 1000 steps, cos(alpha) = 0.24")
print(f"  C++ (all cores) {cpp:.3f} s")
print(f"  NumPy           {numpy:.3f} s")
print(f"  ratio           {numpy / cpp:.1f}x")
PY
