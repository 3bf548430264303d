#!/usr/bin/env bash
# Runs the real program under a runtime folder (XDG_RUNTIME_DIR) too long for the sandbox's
# sockets: it starts, shows a page in the sandboxed engine from a short folder of its own under
# /tmp that only it may read, which links to what the person's folder holds, and the short
# folder is gone once the window is closed, with the person's folder untouched. A folder left by
# a run that was killed is removed at the next start; one of a run still going is not.
#
#   long-runtime-folder.sh <quillmere> <qm_close_window> <quillmere-engine.so>     (run under scripts/with-display)
set -euo pipefail
program=$1
close_window=$2
engine=$3
work=$(mktemp -d)
left=/tmp/quillmere-run-999999999-left    # above any process id the system gives
alive=/tmp/quillmere-run-$$-alive
trap 'rm -rf "$work" "$left" "$alive"' EXIT
mkdir -m 0700 "$left" "$alive"
ln -s "$work/home" "$left/kept"
mkdir -p "$work/bin" "$work/home" "$work/shown"
cp "$program" "$work/bin/quillmere"
# Its engine goes where an installed program has it, in lib/quillmere below the same prefix.
mkdir -p "$work/lib/quillmere"
cp "$engine" "$work/lib/quillmere/"
# 100 bytes and more: longer than the sandbox's socket names allow.
runtime=$work/$(printf 'r%.0s' $(seq $((100 - ${#work}))))
mkdir -m 0700 "$runtime"
echo kept >"$runtime/marker"
printf '<title>page</title><p>shown' >"$work/shown/page.html"

fail() {
  echo "FAILED: $*"
  sed -n '1,40p' "$work/output"
  exit 1
}

# The short folder the program made: the one whose link leads to this run's marker.
short_folder() {
  for folder in /tmp/quillmere-run-*; do
    [ "$(readlink "$folder/marker" 2>/dev/null)" = "$runtime/marker" ] && echo "$folder" && return
  done
  return 0
}

(
  HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_CACHE_HOME=$work/home/cache \
    XDG_DATA_HOME=$work/home/data XDG_RUNTIME_DIR=$runtime exec "$work/bin/quillmere" \
    "$work/shown/page.html"
) >"$work/output" 2>&1 &
pid=$!

# Whether a web process runs below the program (the sandbox starts it under bubblewrap).
has_web_process() {
  ps -e -o pid=,ppid=,comm= | awk -v root="$pid" '
    { parent[$1] = $2; name[$1] = $3 }
    END {
      for (p in name) {
        if (name[p] !~ /^WebKitWebProces/) continue
        for (up = parent[p]; up > 1; up = parent[up]) if (up == root) found = 1
      }
      exit !found
    }'
}

# The sandbox is up once its D-Bus proxies have their sockets, and a web process runs.
folder=
for _ in $(seq 600); do
  kill -0 "$pid" 2>/dev/null || fail "it ended at start"
  folder=$(short_folder)
  if [ -n "$folder" ] && compgen -G "$folder/webkitgtk/bus-proxy-*" >/dev/null &&
    has_web_process; then
    break
  fi
  sleep 0.1
done
[ -n "$folder" ] || fail "no short runtime folder was made"
has_web_process || fail "no web process started"
[ ! -e "$left" ] || fail "the folder a killed run left was kept"
[ -d "$alive" ] || fail "the folder of a run still going was removed"
[ -d "$work/home" ] || fail "what a left folder's link led to was removed"
[ "$(stat -c %a "$folder")" = 700 ] || fail "$folder can be read by others"
[ ${#folder} -lt 40 ] || fail "$folder is long"
"$close_window" "$pid" Quillmere 60 || fail "its window never came"
for _ in $(seq 600); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill -9 "$pid"
  fail "it did not end after the close request"
fi
rc=0
wait "$pid" || rc=$?
[ "$rc" -eq 0 ] || fail "it ended with $rc"
[ ! -e "$folder" ] || fail "$folder was left"
[ "$(cat "$runtime/marker")" = kept ] || fail "the person's runtime folder was changed"
echo "ok long runtime folder: started from $folder, removed at exit"
