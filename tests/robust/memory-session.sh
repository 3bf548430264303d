#!/usr/bin/env bash
# Runs a scripted session of the whole program (start, preview the files of a folder one after
# the other, open and answer the dialogs, close) under a memory checker, from a copy of its
# own so that its settings file is a temporary one. No invalid access and no leak of our own
# may be reported.
#
#   memory-session.sh <qm_session> valgrind|asan <files>     (needs DISPLAY)
#
# "valgrind" runs it under memcheck with a leak check; "asan" expects a build with
# -DQM_SANITIZE=ON and runs it with AddressSanitizer's leak check.
set -euo pipefail
session=$1
mode=$2
files=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/home" "$work/files"
cp "$session" "$work/bin/qm_session"
for i in $(seq 1 "$files"); do
  case $((i % 4)) in
    0) printf '<title>%d</title><p>page %d</p>' "$i" "$i" >"$work/files/page-$i.htm" ;;
    1) printf 'text %d\n' "$i" >"$work/files/text-$i.txt" ;;
    2) printf '[DEFAULT]\r\nBASEURL=file://%s/files/page-%d.htm\r\n' "$work" "$((i + 2))" >"$work/files/link-$i.url" ;;
    3) printf '<p>odd name %d</p>' "$i" >"$work/files/odd-$i-"$'\xe9'"&.htm" ;;
  esac
done
printf '[FavoritesFolders]\r\n1=%s/gone\r\n2=%s\r\n' "$work" "$work/files" >"$work/bin/Quillmere.ini"

export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_CACHE_HOME=$work/home/cache XDG_DATA_HOME=$work/home/data
status=0
case $mode in
  valgrind)
    G_SLICE=always-malloc G_DEBUG=gc-friendly valgrind --tool=memcheck --error-exitcode=99 \
      --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite --num-callers=40 \
      --suppressions=/usr/share/glib-2.0/valgrind/glib.supp --suppressions=/usr/share/gtk-3.0/valgrind/gtk.supp \
      --suppressions="$here/valgrind.supp" --log-file="$work/memcheck.log" \
      "$work/bin/qm_session" "$work/files" "$files" || status=$?
    grep -E 'ERROR SUMMARY|definitely lost:' "$work/memcheck.log" || true
    if [ "$status" -ne 0 ]; then grep -vE '^==[0-9]+== *$' "$work/memcheck.log" | tail -n 150; fi
    ;;
  asan)
    ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:fast_unwind_on_malloc=0 \
      LSAN_OPTIONS=suppressions=$here/lsan.supp:print_suppressions=0 \
      UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$here/ubsan.supp \
      "$work/bin/qm_session" "$work/files" "$files" || status=$?
    ;;
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
echo "memory session ($mode, $files files): exit $status"
exit "$status"
