#!/usr/bin/env bash
# Builds the Debian package from a built tree into a temporary folder and checks it: its
# control fields and dependencies, the files it installs and their owner, the launcher with its
# MIME types, and lintian's verdict where lintian is installed. Exits 77 (skipped) where the
# Debian tools are missing.
#   check-package.sh <build folder>
set -euo pipefail
build=$1
for tool in dpkg-deb dpkg-shlibdeps cpack; do
  command -v "$tool" >/dev/null || { echo "$tool not found: the package is not checked"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
problems=()
problem() { problems+=("$1"); }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "cpack failed"; exit 1; }
deb=$(ls "$work"/quillmere_*.deb)

[ "$(dpkg-deb -f "$deb" Package)" = quillmere ] || problem "the package is not named quillmere"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libgtkmm-3.0-1v5 libwebkit2gtk-4.1-0 libglib2.0-0; do
  [[ "$depends" == *"$library "* || "$depends" == *"$library," || "$depends" == *"$library" ]] ||
    problem "Depends lacks $library: $depends"
done
[[ "$depends" != *-dev* ]] || problem "Depends names a development package: $depends"

contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/quillmere ./usr/share/applications/quillmere.desktop \
            ./usr/share/icons/hicolor/scalable/apps/quillmere.svg \
            ./usr/share/doc/quillmere/copyright ./usr/share/doc/quillmere/changelog.gz \
            ./usr/share/man/man1/quillmere.1.gz; do
  grep -q " $file\$" <<<"$contents" || problem "missing: $file"
done
grep -q ' \./usr/local' <<<"$contents" && problem "installs under /usr/local"
awk '{print $2}' <<<"$contents" | grep -qv '^root/root$' && problem "a file not owned by root"

dpkg-deb -x "$deb" "$work/root"
launcher=$work/root/usr/share/applications/quillmere.desktop
if [ -f "$launcher" ]; then
  mime=$(sed -n 's/^MimeType=//p' "$launcher")
  for type in inode/directory text/html text/plain; do
    [[ ";$mime" == *";$type;"* ]] || problem "the launcher does not open $type: $mime"
  done
  if command -v desktop-file-validate >/dev/null; then
    report=$(desktop-file-validate "$launcher" 2>&1) || problem "desktop-file-validate: $report"
  fi
fi
file "$work/root/usr/bin/quillmere" 2>/dev/null | grep -q 'not stripped' && problem "the program is not stripped"

if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || problem "lintian: $(cat "$work/lintian.log")"
  cat "$work/lintian.log"
else
  echo "lintian not found: its check is skipped"
fi

echo "Depends: $depends"
if [ ${#problems[@]} -gt 0 ]; then
  printf '  %s\n' "${problems[@]}"
  exit 1
fi
