#!/usr/bin/env bash
# Figures of `quadrelle render`, process start to closed file, with /usr/bin/time -v:
#  (a) one picture: angle π/2, orbit length 2000, 1920x1080 PNG: wall time and peak resident
#      memory (best of three runs);
#  (b) a sweep of 100 frames at 1280x720, orbit length 500: frames per second and the share
#      of the cores used, on all cores and, as the baseline, with one thread computing;
#  (c) orbit length 10^6 at 1920x1080, the whole plane: one shard (--shard 0/50, 204 of the
#      10201 orbits; the whole picture takes about 10^10 steps): steps per second (from the
#      progress line, read through a pseudo-terminal) and peak resident memory. Skipped by a
#      program without --shard.
# The machine's load is printed first: measure when it is low.
# Usage: bench/run_render.sh [build dir]   (default: build/bench-render)
#        QUADRELLE_EXE=path/to/quadrelle bench/run_render.sh   (that program, nothing built)
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -n ${QUADRELLE_EXE:-} ]]; then
  exe=$(realpath "$QUADRELLE_EXE")
else
  dir=${1:-build/bench-render}
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUADRELLE_BENCH=OFF > /dev/null
  cmake --build "$dir" -j "${QUADRELLE_JOBS:-2}" --target quadrelle
  exe="$dir/app/quadrelle"
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo "load: $(uptime | sed 's/.*load average: //') on $(nproc) cores"

# Runs the program under time -v; prints "seconds peak-KiB cpu-percent".
measure() {
  /usr/bin/time -v "$exe" "$@" 2> "$out/time.txt" > /dev/null
  local wall rss cpu
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$out/time.txt" |
    awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$out/time.txt")
  cpu=$(sed -n 's/.*Percent of CPU this job got: //p' "$out/time.txt")
  echo "$wall $rss $cpu"
}

best=""
for run in 1 2 3; do
  read -r wall rss cpu < <(measure render --angle 1.5707963267948966 --length 2000 \
    --size 1920x1080 --seed 1 -o "$out/single.png")
  echo "(a) run $run: ${wall} s, peak ${rss} KiB, CPU ${cpu}"
  if [[ -z $best ]] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then
    best=$wall
    bestRss=$rss
  fi
done
echo "(a) 1920x1080, length 2000: best ${best} s, peak $((bestRss / 1024)) MiB" \
  "(aim: at most 1 s and 400 MB)"

for threads in all 1; do
  args=()
  [[ $threads == 1 ]] && args=(--threads 1)
  read -r wall rss cpu < <(measure render --angle 1:2:100 --length 500 --size 1280x720 \
    --seed 1 "${args[@]}" -o "$out/frame-%04d.png")
  fps=$(awk -v w="$wall" 'BEGIN { printf "%.1f", 100 / w }')
  echo "(b) 100 frames 1280x720, length 500, threads $threads: ${wall} s, ${fps} frames/s," \
    "CPU ${cpu}, peak $((rss / 1024)) MiB"
done

if "$exe" --help | grep -q -- --shard; then
  script -qec "/usr/bin/time -v $exe render --angle 1.5707963267948966 --length 1000000 \
    --size 1920x1080 --seed 1 --shard 0/50 -o $out/part.npz" /dev/null | tr '\r' '\n' \
    > "$out/deep.txt"
  rate=$(grep -o '[0-9.]* M steps/s' "$out/deep.txt" | tail -1)
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$out/deep.txt" |
    awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$out/deep.txt")
  echo "(c) 1920x1080, length 10^6, shard 0/50: ${wall} s, ${rate:-no progress line}," \
    "peak $((rss / 1024)) MiB"
else
  echo "(c) skipped: this program has no --shard"
fi
