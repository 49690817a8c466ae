#!/usr/bin/env bash
# Runs the tests of test_colourdialog that need a real screen on a virtual X server: the
# screen picker reading a pixel of another window, and the screenshots of the six pages.
# Usage: real_screen_xvfb.sh <test_colourdialog> <screenshot folder>
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 <test_colourdialog> <screenshot folder>" >&2
  exit 2
fi
mkdir -p "$2"
export QT_QPA_PLATFORM=xcb QUADRELLE_SCREENSHOT_DIR=$2 QUADRELLE_REQUIRE_X=1
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
exec xvfb-run -a -s "-screen 0 1280x800x24" "$1" --gtest_filter='RealScreen.*'
