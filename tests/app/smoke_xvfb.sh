#!/usr/bin/env bash
# Real-window smoke test: starts quadrelle on a virtual X server, waits until it has computed
# and drawn the detailed picture (the process goes idle), takes a screenshot and checks that
# the picture is not empty.
# With a device pixel ratio of 2 (fourth argument "dpr2") the program runs scaled by 2 on a
# larger screen, and the picture must also be sharp at the screen's resolution: a good share
# of its 2 x 2 pixel blocks not of one colour (scaled up from half the resolution, almost
# none would be).
# Usage: smoke_xvfb.sh <quadrelle> <grab_screen> <screenshot.png> [dpr2]
set -euo pipefail
if [ $# -ne 3 ] && ! { [ $# -eq 4 ] && [ "$4" = dpr2 ]; }; then
  echo "usage: $0 <quadrelle> <grab_screen> <screenshot.png> [dpr2]" >&2
  exit 2
fi
export QUADRELLE_BIN=$1 GRAB_BIN=$2 SHOT=$3
unset QT_QPA_PLATFORM  # the real X platform, whatever the test environment says
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
screen="1280x800x24"
export MIN_MIXED=0
if [ $# -eq 4 ]; then
  export QT_SCALE_FACTOR=2 QT_ENABLE_HIGHDPI_SCALING=0
  screen="2400x1400x24"  # the window at twice its size
  export MIN_MIXED=250   # per mille of the coloured 2 x 2 blocks
fi

exec xvfb-run -a -s "-screen 0 $screen" bash -c '
set -euo pipefail
cpu_ticks() { awk "{ print \$14 + \$15 }" "/proc/$1/stat"; }

start=$(date +%s%3N)
"$QUADRELLE_BIN" &
pid=$!
trap "kill $pid 2>/dev/null || true" EXIT

# Idle: less than 5 ticks (50 ms) of CPU time in each of two successive half seconds, after at
# least two seconds (the start-up redraw follows one second after the first resize).
idle=0
last=$(cpu_ticks $pid)
for _ in $(seq 1 240); do
  sleep 0.5
  kill -0 $pid 2>/dev/null || { echo "quadrelle exited early" >&2; exit 1; }
  now=$(cpu_ticks $pid)
  if [ $((now - last)) -lt 5 ]; then idle=$((idle + 1)); else idle=0; fi
  last=$now
  elapsed=$(( $(date +%s%3N) - start ))
  if [ $idle -ge 2 ] && [ $elapsed -gt 2000 ]; then break; fi
done
[ $idle -ge 2 ] || { echo "quadrelle did not go idle" >&2; exit 1; }
echo "idle after ${elapsed} ms"

read -r colours nonblack mixed < <(QT_SCALE_FACTOR=1 "$GRAB_BIN" "$SHOT")
echo "screenshot $SHOT: $colours colours, $nonblack non-black pixels," \
     "$mixed per mille of the coloured 2 x 2 blocks mixed"
kill -0 $pid 2>/dev/null || { echo "quadrelle exited" >&2; exit 1; }
[ "$colours" -ge 2000 ] || { echo "too few colours" >&2; exit 1; }
[ "$nonblack" -ge 200000 ] || { echo "too few points drawn" >&2; exit 1; }
[ "$mixed" -ge "$MIN_MIXED" ] || { echo "not sharp at the screen resolution" >&2; exit 1; }
echo "smoke test passed"
'
