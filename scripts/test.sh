#!/usr/bin/env bash
# Builds Quadrelle from nothing and runs the whole test suite three times:
#   1. the release build (all tests, including the real-window smoke test under Xvfb),
#   2. AddressSanitizer + UndefinedBehaviorSanitizer (all tests),
#   3. ThreadSanitizer (the worker tests, in a build that links no Qt),
#   4. the fuzz targets of the readers of outside data, each for a short while (clang and
#      libFuzzer under AddressSanitizer + UndefinedBehaviorSanitizer; scripts/fuzz.sh).
# Installs the Debian packages it needs first. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh

jobs=${QUADRELLE_JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

run_suite() {  # name, build dir, cmake options...
  local name=$1 dir=$2
  shift 2
  echo "==== $name ===="
  cmake -S "$root" -B "$dir" -G Ninja "$@" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
}

mkdir -p build
# Warnings are errors here (not in the builds people make for themselves).
run_suite "release" build/release -DQUADRELLE_BENCH=OFF -DQUADRELLE_WERROR=ON
run_suite "address+undefined sanitizers" build/asan -DQUADRELLE_SANITIZE=address -DQUADRELLE_BENCH=OFF -DQUADRELLE_WERROR=ON
run_suite "thread sanitizer" build/tsan -DQUADRELLE_SANITIZE=thread -DQUADRELLE_BENCH=OFF -DQUADRELLE_WERROR=ON
echo "==== fuzzing (${QUADRELLE_FUZZ_SECONDS:-20} s a target) ===="
bash scripts/fuzz.sh all "${QUADRELLE_FUZZ_SECONDS:-20}"
echo "All test suites passed."
