#!/usr/bin/env bash
# Builds the Debian package twice with scripts/package, in the same folder made afresh, and
# checks that the two are the same byte for byte; then checks the package: its control fields
# and dependencies, the files it installs and their owner, the hardened program, the launcher
# and what it registers for, the AppStream entry, the icons, the manual page and lintian's
# pedantic verdict. Exits 77 (skipped) where the Debian tools are missing.
#   check-package.sh <source folder>
set -euo pipefail
source_dir=$1
for tool in dpkg-deb dpkg-shlibdeps dpkg-buildflags cpack git; do
  command -v "$tool" >/dev/null || { echo "$tool not found: the package is not checked"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
problems=()
problem() { problems+=("$1"); }
id=io.github.quillmere.Quillmere

build_package() {
  rm -rf "$work/build"
  QM_JOBS=${QM_JOBS:-4} "$source_dir/scripts/package" "$work/build" >"$work/package.log" 2>&1 ||
    { tail -n 40 "$work/package.log"; echo "scripts/package failed"; exit 1; }
}
build_package
mv "$work"/build/quillmere_*.deb "$work/first.deb"
build_package
deb=$(ls "$work"/build/quillmere_*.deb)
if ! cmp -s "$work/first.deb" "$deb"; then
  mkdir -p "$work/first" "$work/second"
  dpkg-deb -R "$work/first.deb" "$work/first"
  dpkg-deb -R "$deb" "$work/second"
  problem "two builds of the same tree differ: $(diff -rq "$work/first" "$work/second" | tr '\n' ' ')"
fi

[ "$(dpkg-deb -f "$deb" Package)" = quillmere ] || problem "the package is not named quillmere"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libgtkmm-3.0-1v5 libwebkit2gtk-4.1-0 libglib2.0-0; do
  [[ "$depends" == *"$library "* || "$depends" == *"$library," || "$depends" == *"$library" ]] ||
    problem "Depends lacks $library: $depends"
done
[[ "$depends" != *-dev* ]] || problem "Depends names a development package: $depends"
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ "$recommends" == *libreoffice-writer-nogui* ]] ||
  problem "Recommends lacks LibreOffice, which shows office documents: $recommends"

contents=$(dpkg-deb -c "$deb")
expected=(./usr/bin/quillmere "./usr/share/applications/$id.desktop"
          "./usr/share/metainfo/$id.metainfo.xml" "./usr/share/icons/hicolor/scalable/apps/$id.svg"
          ./usr/share/doc/quillmere/copyright ./usr/share/doc/quillmere/changelog.gz
          ./usr/share/man/man1/quillmere.1.gz)
sizes=(16 24 32 48 64 128 256)
for size in "${sizes[@]}"; do expected+=("./usr/share/icons/hicolor/${size}x$size/apps/$id.png"); done
for file in "${expected[@]}"; do
  grep -q " $file\$" <<<"$contents" || problem "missing: $file"
done
grep -q ' \./usr/local' <<<"$contents" && problem "installs under /usr/local"
awk '{print $2}' <<<"$contents" | grep -qv '^root/root$' && problem "a file not owned by root"

root=$work/root
dpkg-deb -x "$deb" "$root"
program=$root/usr/bin/quillmere
grep -q 'not stripped' < <(file "$program" 2>/dev/null) && problem "the program is not stripped"
# The engine, a module the program loads after its window is drawn, in the package's own folder.
engine=$(ls "$root"/usr/lib/*/quillmere/quillmere-engine.so 2>/dev/null | head -n 1)
[ -n "$engine" ] || problem "missing: ./usr/lib/<multiarch>/quillmere/quillmere-engine.so"
grep -q 'not stripped' < <(file "$engine" 2>/dev/null) && problem "the engine is not stripped"
readelf -d "$program" | grep -qi 'webkit' && problem "the program links the engine itself"

# Hardening, as lintian's tags and hardening-check see it. Debian 12's toolchain cannot mark a
# program for control-flow protection, and stack-clash probes show only in large frames. The
# engine module is held to the same, but for being an executable, and for fortified calls: it is
# built with the same flags, but none of its calls has a size the compiler knows.
for binary in "$program" $engine; do
  name=${binary#"$root"}
  if command -v hardening-check >/dev/null; then
    report=$(hardening-check "$binary" || true)
    features=("Stack protected" "Read-only relocations" "Immediate binding")
    [ "$binary" = "$program" ] && features+=("Position Independent Executable" "Fortify Source functions")
    for feature in "${features[@]}"; do
      grep -q "^ $feature: yes" <<<"$report" ||
        problem "hardening of $name: $(grep "$feature" <<<"$report")"
    done
  else
    grep -q 'DYN' < <(readelf -h "$binary") || problem "hardening of $name: not position independent"
    grep -q 'GNU_RELRO' < <(readelf -l "$binary") || problem "hardening of $name: no read-only relocations"
    grep -q 'BIND_NOW' < <(readelf -d "$binary") || problem "hardening of $name: no immediate binding"
    symbols=$(readelf --dyn-syms -W "$binary")
    grep -q '__stack_chk_fail' <<<"$symbols" || problem "hardening of $name: no stack protector"
    [ "$binary" != "$program" ] || grep -q '__[a-z]*_chk@' <<<"$symbols" ||
      problem "hardening of $name: no fortified functions"
  fi
done

launcher=$root/usr/share/applications/$id.desktop
if [ -f "$launcher" ]; then
  grep -qx 'Exec=quillmere %U' "$launcher" || problem "the launcher does not take URIs: $(grep ^Exec= "$launcher")"
  grep -qx "Icon=$id" "$launcher" || problem "the launcher's icon is not $id"
  if command -v desktop-file-validate >/dev/null; then
    report=$(desktop-file-validate "$launcher" 2>&1) || problem "desktop-file-validate: $report"
  fi
  # What a desktop makes of the launcher with no default application chosen anywhere: offered
  # for folders and pages, the default for no text file.
  if command -v gio >/dev/null && command -v update-desktop-database >/dev/null; then
    update-desktop-database "$root/usr/share/applications"
    mkdir -p "$work/config" "$work/data"
    mime() {
      env PATH="$root/usr/bin:$PATH" XDG_DATA_DIRS="$root/usr/share" XDG_DATA_HOME="$work/data" \
        XDG_CONFIG_HOME="$work/config" XDG_CONFIG_DIRS="$work/config" XDG_CURRENT_DESKTOP=none \
        gio mime "$1" 2>&1
    }
    # Read whole before it is searched: grep -q leaving early would fail the pipe with SIGPIPE.
    for type in inode/directory text/html application/xhtml+xml; do
      offered=$(mime "$type")
      grep -q "^	$id.desktop" <<<"$offered" || problem "not offered for $type: $offered"
    done
    for type in text/plain text/markdown text/x-csrc; do
      offered=$(mime "$type")
      grep -q "$id" <<<"$offered" && problem "registered for $type, so made its default: $offered"
    done
  fi
fi

if command -v appstreamcli >/dev/null; then
  metainfo=$root/usr/share/metainfo/$id.metainfo.xml
  appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.log" 2>&1 ||
    problem "appstreamcli validate: $(cat "$work/appstream.log")"
  grep -E '^[EW]:' "$work/appstream.log" && problem "appstreamcli: $(cat "$work/appstream.log")"
  cat "$work/appstream.log"
  for element in '<screenshot' '<release ' '<content_rating' "<launchable type=\"desktop-id\">$id.desktop<"; do
    grep -q "$element" "$metainfo" || problem "the metainfo lacks $element"
  done
else
  echo "appstreamcli not found: the metainfo is not validated"
fi

# Each icon is its size, and its artwork fills the box rather than a band of it.
if command -v identify >/dev/null && command -v rsvg-convert >/dev/null; then
  rsvg-convert -w 128 -h 128 -o "$work/scalable.png" "$root/usr/share/icons/hicolor/scalable/apps/$id.svg"
  for size in "${sizes[@]}" scalable; do
    if [ "$size" = scalable ]; then png=$work/scalable.png side=128
    else png=$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png side=$size; fi
    [ -f "$png" ] || continue
    read -r width height artWidth artHeight < <(identify -format '%w %h %@\n' "$png" | tr 'x+' '  ' | cut -d' ' -f1-4)
    [ "$width" = "$side" ] && [ "$height" = "$side" ] || problem "the $size icon is ${width}x$height"
    (( artWidth * 100 >= side * 85 && artHeight * 100 >= side * 85 )) ||
      problem "the $size icon's artwork fills ${artWidth}x$artHeight of ${side}x$side"
  done
fi

manual=$(zcat "$root/usr/share/man/man1/quillmere.1.gz")
for section in OPTIONS KEYS FILES ENVIRONMENT; do
  grep -q "^\.SH $section" <<<"$manual" || problem "the manual page has no $section"
done
grep -q 'Quillmere.ini' <<<"$manual" || problem "the manual page does not name the settings file"
copyright=$root/usr/share/doc/quillmere/copyright
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' < <(head -1 "$copyright") ||
  problem "the copyright file is not machine-readable"
grep -q '^License: GPL-3+$' "$copyright" || problem "the copyright file names no GPL-3+ licence"

if command -v lintian >/dev/null; then
  lintian --pedantic --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    problem "lintian: $(cat "$work/lintian.log")"
  echo "lintian --pedantic:"
  cat "$work/lintian.log"
else
  echo "lintian not found: its check is skipped"
fi

echo "Depends: $depends"
if [ ${#problems[@]} -gt 0 ]; then
  printf '  %s\n' "${problems[@]}"
  exit 1
fi
echo "the package is sound"
