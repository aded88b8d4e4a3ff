#!/usr/bin/env bash
# Ctrl+C in a terminal is SIGINT, also while the programs read keys raw: at
# kategori's start prompt it ends the run with status 130 before a record is
# touched, and in a toolkit routine's key wait it ends the call the same way;
# the terminal is given back both times.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
kategori="$build/bin/kategori"
dbftool="$build/bin/dbftool"
tk="$build/bin/toolkit"
for exe in "$kategori" "$dbftool" "$tk"; do [ -x "$exe" ] || { echo "$exe not built"; exit 1; }; done
work=$(mktemp -d)
trap 'end_session; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

# The program runs in a process group of its own, as from an interactive
# shell: Ctrl+C reaches it, not the shell that records its status.
foreground=(sh -c 'set -m; "$@"' sh)

"$dbftool" demo "$work/shop" --items 300 >/dev/null || { echo "FAIL: dbftool demo"; exit 1; }
cp "$work/shop/MASTPOS.dbf" "$work/MASTPOS.before"

start_session "$work/shop" LANG=C.UTF-8 TERM=xterm-256color -- "${foreground[@]}" "$kategori"
wait_row 1 0 "Press any key to continue..."
keys C-c
status=$(wait_exit)
[ "$status" = 130 ] || fail "kategori start prompt: status $status, wanted 130"
screen_text | grep -q "Press any key" && fail "kategori: the screen was not given back"
end_session
cmp -s "$work/MASTPOS.before" "$work/shop/MASTPOS.dbf" ||
  { echo "FAIL: Ctrl+C at the start prompt changed MASTPOS.dbf"; exit 1; }

# Any other key still starts the job.
start_session "$work/shop" LANG=C.UTF-8 TERM=xterm-256color -- "${foreground[@]}" "$kategori"
wait_row 1 0 "Press any key to continue..."
keys q
wait_row 10 10 "Ganti kategori selesai..!, enter"
keys Enter
status=$(wait_exit)
[ "$status" = 0 ] || fail "kategori after the key q: status $status"
end_session

start_session "$work" LANG=C.UTF-8 TERM=xterm-256color -- "${foreground[@]}" "$tk" call MESS "Tunggu sebentar"
wait_has "Tunggu sebentar"
keys C-c
status=$(wait_exit)
[ "$status" = 130 ] || fail "toolkit MESS: status $status, wanted 130"
screen_text | grep -q "Tunggu" && fail "toolkit: the screen was not given back"
end_session
echo "Ctrl+C end-to-end: passed"
