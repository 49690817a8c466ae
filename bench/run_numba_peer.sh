#!/usr/bin/env bash
# Quadrelle beside its Numba peer (bench/peer_numba.py), measured in one run on the same machine:
#  (a) the grid picture at alpha = pi/2, length 2000, 1920x1080: Quadrelle's computing (the
#      buffers, the axes and the colours: bench_deep's deep picture, all cores) against Numba's
#      (orbits, pixels, colours; prange over the cores);
#  (b) the same picture as a PNG file: `quadrelle render` as a whole process (start-up and
#      encoding included, /usr/bin/time) against Numba's computing and encoding inside an already
#      started Python;
#  (c) the FLI map 1000x527 at 1000 steps, cos(alpha) = 0.24: bench_indicators' FliField against
#      Numba's.
# Every figure is the median of 5 runs (Numba's after a first call that compiles or loads its
# cache); the ratios are Numba's time over Quadrelle's. The machine's load is printed first:
# measure when it is low.
# Usage: bench/run_numba_peer.sh [build dir]   (default build/bench-numba)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/bench-numba}
python=/usr/bin/python3
bash scripts/setup.sh
if ! "$python" -c 'import numba, PIL' 2> /dev/null; then
  echo "the peer needs Debian's python3-numba and python3-pil" >&2
  exit 1
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUADRELLE_BENCH=ON > /dev/null
cmake --build "$dir" -j "${QUADRELLE_JOBS:-2}" --target bench_deep bench_indicators quadrelle \
  > /dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo "load: $(uptime | sed 's/.*load average: //') on $(nproc) cores"

# The median real time in seconds of a Google Benchmark run with 5 repetitions.
median() {
  "$python" -c '
import json, sys
runs = [b for b in json.load(sys.stdin)["benchmarks"] if b.get("aggregate_name") == "median"]
print(runs[0]["real_time"] / {"ns": 1e9, "us": 1e6, "ms": 1e3, "s": 1}[runs[0]["time_unit"]])'
}

picture=$(QT_QPA_PLATFORM=offscreen "$dir/bench/bench_deep" --benchmark_filter='^BM_DeepPicture/0' \
  --benchmark_repetitions=5 --benchmark_format=json 2> /dev/null | median)
fli=$("$dir/bench/bench_indicators" --benchmark_filter='^FliField' --benchmark_repetitions=5 \
  --benchmark_format=json 2> /dev/null | median)
walls=()
for run in 1 2 3 4 5; do
  /usr/bin/time -v "$dir/app/quadrelle" render --angle 1.5707963267948966 --length 2000 \
    --size 1920x1080 --seed 1 -o "$out/picture.png" 2> "$out/time.txt" > /dev/null
  walls+=("$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$out/time.txt" |
    awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')")
done
render=$(printf '%s\n' "${walls[@]}" | sort -g | sed -n 3p)
numbaPicture=$("$python" bench/peer_numba.py picture 5)
numbaFli=$("$python" bench/peer_numba.py fli 5)

"$python" - "$picture" "$render" "$fli" "$numbaPicture" "$numbaFli" << 'PY'
import json, sys
picture, render, fli = (float(v) for v in sys.argv[1:4])
numba_picture, numba_fli = json.loads(sys.argv[4]), json.loads(sys.argv[5])
np_compute, np_encode = numba_picture["computing"], numba_picture["encoding"]
print(f"medians of 5 runs; Numba on {numba_picture['threads']} threads")
print(f"(a) picture 1920x1080, length 2000, computing: Quadrelle {picture * 1e3:.0f} ms, "
      f"Numba {np_compute * 1e3:.0f} ms: {np_compute / picture:.1f}x")
print(f"(b) the PNG file: quadrelle render (whole process) {render * 1e3:.0f} ms, Numba computing "
      f"and encoding {(np_compute + np_encode) * 1e3:.0f} ms (encoding {np_encode * 1e3:.0f} ms): "
      f"{(np_compute + np_encode) / render:.1f}x")
print(f"(c) FLI map 1000x527, 1000 steps: Quadrelle {fli * 1e3:.0f} ms, "
      f"Numba {numba_fli['seconds'] * 1e3:.0f} ms: {numba_fli['seconds'] / fli:.1f}x")
PY
