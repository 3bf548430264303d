#!/usr/bin/env bash
# Runs the real program, from a copy of its own so that its settings file is a temporary one,
# on odd command lines: an empty argument, "-", bytes that are not UTF-8, 10,000 bytes, a file
# whose name is not UTF-8. Each run is ended by a close request to its window, as the window
# manager's close button sends it. Every run must end with 0, write its layout and the folder
# it showed, keep the favourites byte for byte and leave no temporary file.
#
#   command-line.sh <quillmere> <qm_close_window> <quillmere-engine.so>     (run under scripts/with-display)
set -euo pipefail
program=$1
close_window=$2
engine=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/home" "$work/cwd" "$work/remembered" "$work/shown"
cp "$program" "$work/bin/quillmere"
# Its engine goes where an installed program has it, in lib/quillmere below the same prefix.
mkdir -p "$work/lib/quillmere"
cp "$engine" "$work/lib/quillmere/"
settings=$work/bin/Quillmere.ini
odd_file=$work/shown/caf$'\xe9'.htm
printf '<p>odd</p>' >"$odd_file"
favourites=$'[FavoritesFolders]\r\n1='$work/remembered$'\r\n2='$work/shown$'\r\n3=/'$'\xff\r\n'

failures=0
runs=0

# run <name> <expected remembered folder> [argument...]
run() {
  local name=$1 expected=$2
  shift 2
  runs=$((runs + 1))
  printf '[Path]\r\nLast=%s\r\n%s' "$work/remembered" "$favourites" >"$settings"
  (
    cd "$work/cwd"
    HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_CACHE_HOME=$work/home/cache \
      XDG_DATA_HOME=$work/home/data exec "$work/bin/quillmere" "$@"
  ) >"$work/output" 2>&1 &
  local pid=$! rc=0 problem=
  if ! "$close_window" "$pid" Quillmere 60; then
    problem="its window never came"
  fi
  for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"
    problem="it did not end after the close request"
  fi
  wait "$pid" || rc=$?
  if [ -z "$problem" ] && [ "$rc" -ne 0 ]; then problem="it ended with $rc"; fi
  if [ -z "$problem" ] && ! grep -aqF $'\r\nLast='"$expected"$'\r\n' "$settings"; then
    problem="the folder shown was not saved as $expected"
  fi
  if [ -z "$problem" ] && ! grep -aq '^Width=' "$settings"; then problem="the layout was not saved"; fi
  if [ -z "$problem" ] && ! grep -aqF "$favourites" "$settings"; then problem="the favourites changed"; fi
  if [ -z "$problem" ] && ls "$settings".?????? >/dev/null 2>&1; then problem="a temporary file was left"; fi
  if [ -n "$problem" ]; then
    failures=$((failures + 1))
    echo "FAILED $name: $problem"
    sed -n '1,40p' "$work/output"
    cat -v "$settings" | head -20
  else
    echo "ok $name"
  fi
}

run no-argument "$work/remembered"
run empty-argument "$work/remembered" ""
run dash "$work/remembered" -
run not-utf8 "$work/remembered" $'\xff\xfe\x80'
run ten-thousand-bytes "$work/remembered" "$(head -c 10000 /dev/zero | tr '\0' 'q')"
run control-characters "$work/remembered" $'\x01\x02\t\n\x7f'
run file-not-utf8 "$work/shown" "$odd_file" second-argument-ignored
run folder-then-junk "$work/shown" "$work/shown" $'\xff'

echo "command lines: $runs runs, $failures failed"
[ "$failures" -eq 0 ]
