#!/usr/bin/env bash
# kategori in a terminal, with a record that another process holds locked:
# after 10 s of waiting the bottom row names the record and the table and
# counts the seconds; once the lock is released the row is put back and the
# job ends as usual.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
kategori="$build/bin/kategori"
dbftool="$build/bin/dbftool"
for exe in "$kategori" "$dbftool"; do [ -x "$exe" ] || { echo "$exe not built"; exit 1; }; done
command -v python3 >/dev/null || { echo "python3 not installed: skipped"; exit 77; }
work=$(mktemp -d)
holder=""
trap 'end_session; [ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

"$dbftool" demo "$work/shop" --items 50 >/dev/null || { echo "FAIL: dbftool demo"; exit 1; }
# Record 1's lock byte, held as another workstation holds it.
python3 "$here/hold_lock.py" "$work/shop/MASTPOS.dbf" $((1000000000 + 1)) 600 "$work/held" &
holder=$!
for _ in $(seq 500); do [ -e "$work/held" ] && break; sleep 0.02; done
[ -e "$work/held" ] || { echo "FAIL: no lock holder"; exit 1; }

start_session "$work/shop" LANG=C.UTF-8 TERM=xterm-256color -- "$kategori"
wait_row 1 0 "Press any key to continue..."
keys x
notice="Waiting for record 1 of MASTPOS.dbf, locked by another program: "
E2E_DEADLINE=60 wait_has "$notice"
first=$(screen_row 24)
[[ "$first" =~ program:\ ([0-9]+)\ s ]] || fail "no count of seconds in \"$first\""
(( BASH_REMATCH[1] >= 10 )) || fail "the notice came before 10 s: \"$first\""
[[ "$first" == *"$notice"* ]] || fail "the notice is not on the bottom row"
# Counted on: a later second replaces the first.
E2E_DEADLINE=30 wait_gone 24 "program: ${BASH_REMATCH[1]} s"
wait_has "$notice"
kill "$holder"; wait "$holder" 2>/dev/null; holder=""
wait_row 10 10 "Ganti kategori selesai..!, enter"
wait_gone 24 "$notice"
[ -z "$(screen_row 24 | tr -d ' ')" ] || fail "the bottom row was not put back: \"$(screen_row 24)\""
keys Enter
status=$(wait_exit)
[ "$status" = 0 ] || fail "status $status"
end_session
echo "lock notice end-to-end: passed"
