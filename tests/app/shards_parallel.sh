#!/usr/bin/env bash
# One picture rendered in 8 shards by 8 GNU parallel jobs and merged is the single render's file,
# byte for byte; the parts of an incomplete set are refused with status 2 and no file.
# Usage: shards_parallel.sh QUADRELLE   (exits 77, skipped, without GNU parallel)
set -euo pipefail
exe=$(realpath "$1")
if ! command -v parallel > /dev/null; then
  echo "GNU parallel is not installed (scripts/setup.sh installs it): skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export QT_QPA_PLATFORM=offscreen
args=(--angle 1.2 --length 300 --size 320x180 --seed 11 --shade density)

parallel --will-cite --halt now,fail=1 -j 8 \
  "$exe" render "${args[@]}" --threads 1 --shard {}/8 -o part-{}.npz ::: 0 1 2 3 4 5 6 7
"$exe" merge part-*.npz -o merged.png
"$exe" render "${args[@]}" -o single.png
cmp single.png merged.png
echo "8 shards merged = the single render"

rm part-3.npz
status=0
"$exe" merge part-*.npz -o incomplete.png 2> err.txt || status=$?
[[ $status == 2 ]] || { echo "incomplete set: status $status, not 2"; exit 1; }
grep -q "missing" err.txt || { echo "incomplete set: $(cat err.txt)"; exit 1; }
[[ ! -e incomplete.png ]] || { echo "incomplete set: a file was written"; exit 1; }
echo "an incomplete set is refused"
