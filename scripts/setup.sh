#!/usr/bin/env bash
# Installs the Debian packages Quadrelle needs to build, test, package and run, when missing.
set -euo pipefail

packages=(build-essential cmake ninja-build qt6-base-dev qt6-base-dev-tools libgl-dev
          libgtest-dev libbenchmark-dev xvfb xauth fonts-dejavu-core fonts-urw-base35
          pkg-config libpng-dev desktop-file-utils appstream dpkg-dev groff-base
          python3-numpy python3-pandas parallel libdeflate-dev pngcheck python3-pil)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
