#!/usr/bin/env bash
# kategori in a real terminal on a fresh demo shop: the prompt, the start
# key, the completion line alone on the screen, the final key and a clean
# exit; then every item's code is checked by an independent computation,
# no other byte of MASTPOS.dbf has changed and index B is sound.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
kategori="$build/bin/kategori"
dbftool="$build/bin/dbftool"
[ -x "$kategori" ] && [ -x "$dbftool" ] || { echo "kategori or dbftool not built"; exit 1; }
command -v python3 >/dev/null || { echo "python3 not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'end_session; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

"$dbftool" demo "$work/shop" >/dev/null || { echo "FAIL: dbftool demo"; exit 1; }
cp -r "$work/shop" "$work/before"

start_session "$work/shop" LANG=C.UTF-8 TERM=xterm-256color -- "$kategori"
wait_row 1 0 "Press any key to continue..."
keys x
wait_row 10 10 "Ganti kategori selesai..!, enter"
for r in $(seq 0 24); do
  line=$(screen_row "$r")
  case $r in
    1) want="Press any key to continue...x" ;;
    10) want="          Ganti kategori selesai..!, enter" ;;
    *) want="" ;;
  esac
  [ "${line%"${line##*[! ]}"}" = "$want" ] || fail "row $r shows \"$line\""
done
keys Enter
status=$(wait_exit)
[ "$status" = 0 ] || fail "exit status $status"
end_session

cd "$work/shop" || exit 1
mkdir "$work/dump"
for t in MASTPOS GROUP PETAKOD; do
  "$dbftool" dump "$t" >"$work/dump/$(tr 'A-Z' 'a-z' <<<"$t").tsv" || { echo "FAIL: dump $t"; exit 1; }
done
python3 "$here/kategori_expected.py" "$here/../../src/batch/category_rules.cpp" \
  "$work/before" "$work/shop" "$work/dump" || { echo "FAIL: codes or bytes"; exit 1; }
"$dbftool" check PETAKOD B >/dev/null || { echo "FAIL: index B"; "$dbftool" check PETAKOD B; exit 1; }
# A folder without the tables, in a terminal: no alert waiting for a key,
# only one line on standard error with the folder and what to do, status 1.
mkdir "$work/empty"
start_session "$work/empty" LANG=C.UTF-8 TERM=xterm-256color -- \
  sh -c '"$0" 2>"$1"' "$kategori" "$work/empty.err"
status=$(wait_exit)
[ "$status" = 1 ] || fail "no shop: exit status $status"
screen_text | grep -qE "File not found|Quit" && fail "no shop: the alert was drawn"
end_session
[ "$(cat "$work/empty.err")" = "kategori: no MASTPOS.dbf in $work/empty: run it in the shop's data folder, or give --shop DIR" ] ||
  { echo "FAIL: on stderr: $(cat "$work/empty.err")"; exit 1; }

# Without a terminal the job refuses before it touches a file: status 1,
# not the status of a table in use, which a scheduler would retry.
cp -r "$work/before" "$work/noterm"
(cd "$work/noterm" && "$kategori" </dev/null >/dev/null 2>"$work/noterm.err")
[ $? = 1 ] || { echo "FAIL: kategori without a terminal: status"; exit 1; }
grep -q -- "--unattended" "$work/noterm.err" || { echo "FAIL: no hint at --unattended"; exit 1; }
diff -r "$work/before" "$work/noterm" >/dev/null || { echo "FAIL: files changed without a terminal"; exit 1; }
echo "kategori end-to-end: passed"
