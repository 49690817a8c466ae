#!/usr/bin/env bash
# Checks what is installed and packaged, from a release build:
#   desktop   the desktop entry passes desktop-file-validate
#   metainfo  the AppStream metainfo passes appstreamcli validate (no network)
#   manpage   the manual page formats without a warning
#   tree      cmake --install into a scratch prefix, and with DESTDIR, gives exactly the
#             expected files; the installed program runs
#   deb       cpack builds the .deb into a scratch folder; its control fields and files are
#             checked, it is unpacked with dpkg-deb -x (never installed) and the unpacked
#             program runs
# Usage: check_install.sh <check> <source dir> <build dir>
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 desktop|metainfo|manpage|tree|deb <source dir> <build dir>" >&2
  exit 2
fi
check=$1 src=$2 build=$3
id=org.quadrelle.Quadrelle
version=1.0.0

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
need() {
  command -v "$1" > /dev/null || fail "$1 is missing (bash scripts/setup.sh installs it)"
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quadrelle-$check.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The Python module's compiled part, as the build names it (none when the build has no module).
python_extension=$(cd "$build/python/quadrelle" 2> /dev/null && ls _quadrelle.*.so 2> /dev/null || true)

# The files an install puts under its prefix, sorted.
expected_files() {
  {
    echo bin/quadrelle
    echo "share/applications/$id.desktop"
    for size in 16 22 24 32 48 64 128 256; do
      echo "share/icons/hicolor/${size}x$size/apps/$id.png"
    done
    echo "share/icons/hicolor/scalable/apps/$id.svg"
    echo share/man/man1/quadrelle.1
    echo "share/metainfo/$id.metainfo.xml"
    if [ -n "$python_extension" ]; then
      for file in __init__.py __init__.pyi mpl.py py.typed "$python_extension"; do
        echo "lib/python3/dist-packages/quadrelle/$file"
      done
    fi
  } | LC_ALL=C sort
}

# Every file (and link) under a folder, relative to it, sorted.
files_under() {
  (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
}

same_files() {  # what, folder
  if ! diff -u <(expected_files) <(files_under "$2") > "$scratch/files.diff"; then
    cat "$scratch/files.diff" >&2
    fail "$1: the installed files are not the expected ones (- expected, + installed)"
  fi
}

runs() {  # program
  local text
  text=$("$1" --version) || fail "$1 --version exited with status $?"
  [ "$text" = "Quadrelle $version.0" ] || fail "$1 --version printed '$text'"
  echo "$1 --version: $text"
}

imports() {  # prefix: Debian's python3 imports the installed module from it and draws
  [ -n "$python_extension" ] || return 0
  local text
  text=$(cd "$scratch" && PYTHONPATH="$1/lib/python3/dist-packages" QT_QPA_PLATFORM=offscreen \
    /usr/bin/python3 -c 'import quadrelle; print(quadrelle.__file__, quadrelle.render(length=5, size=(16, 9), seed=1).shape)') ||
    fail "python3 cannot import the module installed under $1"
  [[ "$text" == "$1/lib/python3/dist-packages/quadrelle/__init__.py (9, 16, 3)" ]] ||
    fail "the module imported is not the installed one: $text"
  echo "python3 imports quadrelle from $1"
}

case $check in
  desktop)
    need desktop-file-validate
    desktop-file-validate "$src/data/$id.desktop"
    echo "desktop entry valid"
    ;;
  metainfo)
    need appstreamcli
    # The configured file, with the build's web addresses in it.
    appstreamcli validate --no-net --pedantic "$build/data/$id.metainfo.xml"
    ;;
  manpage)
    need groff
    groff -man -Tutf8 -ww -z "$src/data/quadrelle.1" 2> "$scratch/warnings"
    [ ! -s "$scratch/warnings" ] || { cat "$scratch/warnings" >&2; fail "groff warned"; }
    echo "manual page formats without warnings"
    ;;
  tree)
    cmake --install "$build" --prefix "$scratch/prefix" > "$scratch/install.log" ||
      { cat "$scratch/install.log" >&2; fail "cmake --install --prefix"; }
    same_files "install --prefix" "$scratch/prefix"
    [ -x "$scratch/prefix/bin/quadrelle" ] || fail "bin/quadrelle is not executable"
    runs "$scratch/prefix/bin/quadrelle"
    imports "$scratch/prefix"
    # As a package build installs: DESTDIR and prefix /usr; nothing may land outside DESTDIR.
    DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr > "$scratch/install.log" ||
      { cat "$scratch/install.log" >&2; fail "cmake --install with DESTDIR"; }
    [ "$(ls -A "$scratch/root")" = usr ] || fail "DESTDIR install: $(ls -A "$scratch/root")"
    same_files "DESTDIR install" "$scratch/root/usr"
    need appstreamcli
    appstreamcli validate-tree --no-net "$scratch/root"
    echo "install tree as expected"
    ;;
  deb)
    need cpack
    need dpkg-deb
    need dpkg-shlibdeps
    arch=$(dpkg --print-architecture)
    cpack --config "$build/CPackConfig.cmake" -B "$scratch/pkg" > "$scratch/cpack.log" 2>&1 ||
      { cat "$scratch/cpack.log" >&2; fail "cpack"; }
    deb="$scratch/pkg/quadrelle_${version}_$arch.deb"
    [ -f "$deb" ] || { ls -l "$scratch/pkg" >&2; fail "no $deb"; }
    dpkg-deb -I "$deb"
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = quadrelle ] || fail "Package: $(field Package)"
    [ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
    [ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
    [ "$(field Section)" = science ] || fail "Section: $(field Section)"
    depends=$(field Depends)
    [ -n "$depends" ] || fail "the package has no Depends"
    for library in libqt6core6 libqt6gui6 libqt6widgets6 libc6 libstdc++6; do
      [[ ",$depends" == *", $library "* || ",$depends" == *", $library,"* ||
        ",$depends" == *",$library "* || ",$depends" == *",$library,"* ]] ||
        fail "Depends does not name $library: $depends"
    done
    dpkg-deb -x "$deb" "$scratch/unpacked"
    same_files "package" "$scratch/unpacked/usr"
    [ "$(ls -A "$scratch/unpacked")" = usr ] || fail "package root: $(ls -A "$scratch/unpacked")"
    ! readelf -S "$scratch/unpacked/usr/bin/quadrelle" | grep -q '\.symtab' ||
      fail "the packaged program is not stripped"
    runs "$scratch/unpacked/usr/bin/quadrelle"
    imports "$scratch/unpacked/usr"
    [ -z "$python_extension" ] || [[ "$depends" == *python3-numpy* ]] || fail "Depends does not name python3-numpy: $depends"
    # The stripped program draws a picture (offscreen, no display).
    "$scratch/unpacked/usr/bin/quadrelle" render --size 64x36 --length 50 --seed 1 \
      -o "$scratch/picture.png" || fail "the unpacked program's render exited with status $?"
    [ -s "$scratch/picture.png" ] || fail "render wrote no picture"
    echo "package quadrelle $version ($arch) unpacks and runs; Depends: $depends"
    ;;
  *)
    echo "unknown check '$check'" >&2
    exit 2
    ;;
esac
