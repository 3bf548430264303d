#!/usr/bin/env bash
# Lays the program out as it is installed and runs the hostile pages against that executable, on
# a display and a session bus of their own:
#   prefix   `cmake --install` into a temporary prefix
#   multiarch the same with the guard under lib/<multiarch>/, as a build for /usr installs it
#             (one page: where the guard is found is what differs)
#   package  the Debian package built from the tree, unpacked with `dpkg -x`
#   copy     the executable in a bin/ folder with its engine, no guard beside it: it must fail
#            closed
#   noengine the executable alone in a bin/ folder: its pane must say that its engine is missing
# Exits 77 (skipped) where the Debian tools are missing, or, for the copy, where a guard is
# installed at the folder compiled in, which the copy would then find.
#   installed-pages.sh <layout> <build folder> <test program> <built program> <compiled-in folder>
#                      <multiarch>
set -euo pipefail
layout=$1 build=$2 tests=$3 built=$4 installed_folder=$5 multiarch=${6:-}
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

case $layout in
  prefix | multiarch)
    cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
      { cat "$work/install.log"; echo "cmake --install failed"; exit 1; }
    program=$work/prefix/bin/quillmere
    filter='Pages/InstalledProgram.*'
    if [ "$layout" = multiarch ]; then
      [ -n "$multiarch" ] || { echo "the platform names no multiarch folder"; exit 77; }
      [ -d "$work/prefix/lib/quillmere" ] || { echo "the guard is not under lib/quillmere"; exit 1; }
      mkdir -p "$work/prefix/lib/$multiarch"
      mv "$work/prefix/lib/quillmere" "$work/prefix/lib/$multiarch/"
      filter='Pages/InstalledProgram.*/SiblingFolder'
    fi
    ;;
  package)
    for tool in dpkg-deb dpkg-shlibdeps cpack; do
      command -v "$tool" >/dev/null || { echo "$tool not found: the package is not tried"; exit 77; }
    done
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
      { cat "$work/cpack.log"; echo "cpack failed"; exit 1; }
    dpkg-deb -x "$work"/quillmere_*.deb "$work/root"
    program=$work/root/usr/bin/quillmere
    filter='Pages/InstalledProgram.*'
    ;;
  copy)
    if [ -e "$installed_folder/libquillmere-page-guard.so" ]; then
      echo "a guard is installed in $installed_folder: a copy would find it"; exit 77
    fi
    mkdir -p "$work/copy/bin" "$work/copy/lib/quillmere"
    cp "$built" "$work/copy/bin/quillmere"
    cp "$build/engine/quillmere-engine.so" "$work/copy/lib/quillmere/"
    program=$work/copy/bin/quillmere
    filter='ProgramWithoutItsGuard.*'
    ;;
  noengine)
    if [ -e "$installed_folder/../quillmere-engine.so" ]; then
      echo "an engine is installed beside $installed_folder: a copy would find it"; exit 77
    fi
    mkdir -p "$work/alone/bin"
    cp "$built" "$work/alone/bin/quillmere"
    program=$work/alone/bin/quillmere
    filter='ProgramWithoutItsEngine.*'
    ;;
  *) echo "unknown layout: $layout"; exit 2 ;;
esac

# A session bus of its own, whatever bus the caller has: the accessibility bus hangs from it.
env -u DBUS_SESSION_BUS_ADDRESS "$here/scripts/with-display" "$tests" "$program" \
  --gtest_filter="$filter"
