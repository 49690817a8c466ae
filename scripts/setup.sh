#!/usr/bin/env bash
# Installs the Debian packages Quadrelle needs to build, test, package and run, when missing.
set -euo pipefail

packages=(build-essential cmake ninja-build qt6-base-dev qt6-base-dev-tools libgl-dev
          libgtest-dev libbenchmark-dev xvfb xauth fonts-dejavu-core fonts-urw-base35
          pkg-config libpng-dev desktop-file-utils appstream dpkg-dev groff-base
          python3-numpy python3-pandas parallel nlohmann-json3-dev zlib1g-dev
          pybind11-dev python3-dev python3-pytest python3-matplotlib python3-nbconvert
          python3-ipykernel python3-pil libdeflate-dev pngcheck
          clang-14 libclang-rt-14-dev)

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
