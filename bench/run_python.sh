#!/usr/bin/env bash
# What calling from Python costs: the FLI field 1000x527 at 1000 steps and the 1920x1080 picture
# at length 2000, from C++ (bench_scene) and from the module (bench/python_calls.py), each
# three times, in one run; both times and the overhead in per cent.
# Usage: bench/run_python.sh [build dir]   (default build/bench-python)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/bench-python}
python=/usr/bin/python3
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUADRELLE_BENCH=ON > /dev/null
cmake --build "$dir" -j "${QUADRELLE_JOBS:-2}" --target bench_scene quadrelle_python > /dev/null
echo "load: $(uptime | sed 's/.*load average: //') on $(nproc) cores"
cpp=$("$dir/bench/bench_scene" --benchmark_format=json)
py=$(PYTHONPATH="$dir/python" QT_QPA_PLATFORM=offscreen "$python" bench/python_calls.py)
"$python" - "$cpp" "$py" <<'PY'
import json, sys
cpp = {b["name"].split("/")[0]: b["real_time"] / 1000 for b in json.loads(sys.argv[1])["benchmarks"]}
py = json.loads(sys.argv[2])
for label, c, p in (("FLI field 1000x527, 1000 steps", cpp["FieldFromCpp"], py["field"]),
                    ("render 1920x1080, length 2000", cpp["RenderFromCpp"], py["render"])):
    print(f"{label}: C++ {c:.3f} s, Python {p:.3f} s, overhead {100 * (p / c - 1):+.1f} %")
PY
