#!/usr/bin/env bash
# Builds Quadrelle (release) and starts it. Installs the Debian packages it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DQUADRELLE_BENCH=OFF > /dev/null
cmake --build build/release -j "$(nproc)" --target quadrelle
exec build/release/app/quadrelle "$@"
