#!/usr/bin/env bash
# The real program's command line beyond a path: --help and --version answered with no display
# and no session bus; a file:// URI shown as its path; a second start on the same session bus
# handing its location to the first program, which opens a second window, each window saving
# its layout when it closes.
#
#   open-windows.sh <quillmere> <qm_close_window> <quillmere-engine.so>     (run under scripts/with-display: a display
#   and a session bus of its own)
set -euo pipefail
program=$1
close_window=$2
engine=$3
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/home" "$work/one" "$work/two"
cp "$program" "$work/bin/quillmere"
# Its engine goes where an installed program has it, in lib/quillmere below the same prefix.
mkdir -p "$work/lib/quillmere"
cp "$engine" "$work/lib/quillmere/"
settings=$work/bin/Quillmere.ini
failures=()
fail() { failures+=("$1"); echo "FAILED $1"; }
# Becomes the program, so that a start in the background has the program's own process id.
quillmere() {
  HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_CACHE_HOME=$work/home/cache \
    XDG_DATA_HOME=$work/home/data exec "$work/bin/quillmere" "$@"
}
# Waits for a program to end; true when it ended with 0.
ended_well() {
  for _ in $(seq 600); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$1" 2>/dev/null && return 1
  wait "$1"
}

# With nothing to show on and nothing to talk to.
for option in --help -h --version; do
  rc=0
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS \
    "$work/bin/quillmere" "$option" 2>&1) || rc=$?
  [ "$rc" -eq 0 ] || fail "$option ended with $rc: $output"
done
grep -q '^使い方:' < <(env -u DISPLAY "$work/bin/quillmere" --help) || fail "--help is not in Japanese"
grep -qx 'Quillmere [0-9.]*' < <(env -u DISPLAY "$work/bin/quillmere" --version) || fail "--version"

# A file:// URI is its file: the file's folder is shown and saved at close.
printf '<p>one</p>' >"$work/one/page.html"
quillmere "file://$work/one/page.html" >"$work/uri.log" 2>&1 &
pid=$!
pids+=("$pid")
"$close_window" "$pid" Quillmere 60 || fail "file URI: no window"
ended_well "$pid" || fail "file URI: the program did not end well: $(cat "$work/uri.log")"
grep -aqF $'\r\nLast='"$work/one"$'\r\n' "$settings" || fail "file URI: $work/one was not saved"

# A second start opens its location in the first program, and ends.
quillmere "$work/one" >"$work/first.log" 2>&1 &
first=$!
pids+=("$first")
gdbus wait --session --timeout 60 io.github.quillmere.Quillmere || fail "the first start took no name on the bus"
rc=0
(quillmere "$work/two") >"$work/second.log" 2>&1 || rc=$?
[ "$rc" -eq 0 ] || fail "the second start ended with $rc: $(cat "$work/second.log")"
rm -f "$settings"
closed=0
for _ in 1 2; do
  "$close_window" "$first" Quillmere 60 && closed=$((closed + 1))
  # The next request must find the window that is left, not the one just asked to close.
  for _ in $(seq 100); do
    [ -f "$settings" ] && break
    sleep 0.1
  done
done
[ "$closed" -eq 2 ] || fail "the first program had $closed windows to close, not 2"
ended_well "$first" || fail "the first program did not end after its windows: $(cat "$work/first.log")"
grep -aq '^Width=' "$settings" 2>/dev/null || fail "no layout was saved"
grep -aqE $'\r\nLast='"$work/(one|two)"$'\r\n' "$settings" 2>/dev/null || fail "neither folder was saved"

echo "open windows: ${#failures[@]} failed"
[ ${#failures[@]} -eq 0 ]
