#!/usr/bin/env bash
# Renders the program's icon at the sizes of the hicolor icon theme from its SVG:
# data/icons/org.quadrelle.Quadrelle.svg -> data/icons/org.quadrelle.Quadrelle-<size>.png.
# The PNGs are kept in the repository, so the build needs no SVG renderer; run this after
# changing the SVG (it needs rsvg-convert, Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
command -v rsvg-convert > /dev/null || {
  echo "render_icons.sh: rsvg-convert is missing (apt-get install librsvg2-bin)" >&2
  exit 1
}
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "org.quadrelle.Quadrelle-$size.png" org.quadrelle.Quadrelle.svg
done
