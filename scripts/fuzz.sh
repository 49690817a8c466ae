#!/usr/bin/env bash
# Fuzzes a reader of outside data: scripts/fuzz.sh TARGET SECONDS builds the libFuzzer program
# tests/fuzz/fuzz_TARGET.cpp (clang, AddressSanitizer + UndefinedBehaviorSanitizer, in
# build/fuzz) and runs it for SECONDS seconds from its seeds in tests/fuzz/TARGET/. TARGET "all"
# runs every target in turn, SECONDS each. The inputs it finds are kept in build/fuzz-corpus/;
# an input that crashes, leaks, hangs or runs out of memory is written to
# tests/fuzz/regressions/TARGET/ (where the ordinary test suites run it from then on) and the
# script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [ $# -lt 1 ]; then
  echo "usage: scripts/fuzz.sh TARGET|all [SECONDS]" >&2
  echo "targets: $(ls tests/fuzz/fuzz_*.cpp | sed 's|.*/fuzz_||; s|\.cpp$||' | tr '\n' ' ')" >&2
  exit 2
fi
target=$1
seconds=${2:-60}
build=${QUADRELLE_FUZZ_BUILD:-build/fuzz}
jobs=${QUADRELLE_JOBS:-$(nproc)}

if [ "$target" = all ]; then
  targets=$(ls tests/fuzz/fuzz_*.cpp | sed 's|.*/fuzz_||; s|\.cpp$||')
else
  [ -f "tests/fuzz/fuzz_$target.cpp" ] || { echo "fuzz.sh: no target '$target'" >&2; exit 2; }
  targets=$target
fi

compiler=${QUADRELLE_FUZZ_CXX:-clang++-14}
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
mkdir -p "$(dirname "$build")"
cmake -S "$root" -B "$build" -G Ninja -DQUADRELLE_FUZZ=ON -DCMAKE_CXX_COMPILER="$compiler" \
  "${launcher[@]}" > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$jobs" --target $(for t in $targets; do echo "fuzz_$t"; done)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for t in $targets; do
  corpus=build/fuzz-corpus/$t
  regressions=tests/fuzz/regressions/$t
  mkdir -p "$corpus" "$regressions"
  echo "==== fuzz $t (${seconds} s) ===="
  # -timeout: an input read for longer than 10 s is a hang; -rss_limit_mb: memory beyond 2 GiB
  # is a fault (a reader must check sizes before it takes memory).
  "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -malloc_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$regressions/" \
    "$corpus" "tests/fuzz/$t" 2>&1 | grep -v '^#[0-9]*\s*\(NEW\|REDUCE\|pulse\)' || {
    echo "fuzz.sh: $t failed; the input is in $regressions/" >&2
    exit 1
  }
done
