#!/usr/bin/env bash
# What calling from Python costs: the FLI field 1000x527 at 1000 steps and the 1920x1080 picture
# at length 2000, from C++ (bench_scene) and from the module (bench/python_calls.py), three
# calls each, in ROUNDS alternating rounds (default 5). Prints each round's times and the median
# of the rounds' Python/C++ ratios, of wall time and of the process's CPU time (the CPU ratio is
# the one to trust on a loaded machine).
# Then the module beside its Numba peer, both called from one Python (bench/python_vs_numba.py).
# Usage: bench/run_python.sh [build dir] [rounds]   (default build/bench-python 5)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/bench-python}
rounds=${2:-5}
python=/usr/bin/python3
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUADRELLE_BENCH=ON > /dev/null
cmake --build "$dir" -j "${QUADRELLE_JOBS:-2}" --target bench_scene quadrelle_python > /dev/null
echo "load: $(uptime | sed 's/.*load average: //') on $(nproc) cores"
results=()
for _ in $(seq "$rounds"); do
  cpp=$("$dir/bench/bench_scene" --benchmark_format=json 2>/dev/null)
  py=$(PYTHONPATH="$dir/python" QT_QPA_PLATFORM=offscreen "$python" bench/python_calls.py)
  results+=("$cpp" "$py")
done
"$python" - "${results[@]}" <<'PY'
import json, statistics, sys
args = sys.argv[1:]
ratios = {}
for k in range(0, len(args), 2):
    cpp = {b["name"].split("/")[0]: b for b in json.loads(args[k])["benchmarks"]}
    py = json.loads(args[k + 1])
    for label, c, p in (("FLI field 1000x527, 1000 steps", cpp["FieldFromCpp"], py["field"]),
                        ("render 1920x1080, length 2000", cpp["RenderFromCpp"], py["render"])):
        cw, cc = c["real_time"] / 1000, c["cpu_time"] / 1000
        print(f"round {k // 2 + 1} {label}: C++ wall {cw:.3f} s cpu {cc:.3f} s, "
              f"Python wall {p['wall']:.3f} s cpu {p['cpu']:.3f} s")
        ratios.setdefault(label, []).append((p["wall"] / cw, p["cpu"] / cc))
for label, r in ratios.items():
    wall = statistics.median(x for x, _ in r)
    cpu = statistics.median(y for _, y in r)
    print(f"{label}: median Python/C++ wall {100 * (wall - 1):+.1f} %, cpu {100 * (cpu - 1):+.1f} %")
PY

# The Numba peer from the same Python (python3-numba from Debian), when it is there.
if "$python" -c 'import numba' 2> /dev/null; then
  PYTHONPATH="$dir/python:bench" QT_QPA_PLATFORM=offscreen "$python" bench/python_vs_numba.py \
    "$rounds"
fi
