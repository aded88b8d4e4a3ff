#!/usr/bin/env bash
# What the programs say when something is in the way, each from the command
# a user would type: one table of (status, text) cases; then exports under
# an empty environment read back as UTF-8, and a framed help screen under
# LANG=C in a terminal (tmux), drawn without a byte of UTF-8 and aligned.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
source "$here/case_rows_lib.sh"
tk="$build/bin/toolkit"
kategori="$build/bin/kategori"
dbftool="$build/bin/dbftool"
for exe in "$tk" "$kategori" "$dbftool"; do [ -x "$exe" ] || { echo "$exe not built"; exit 1; }; done
command -v python3 >/dev/null || { echo "python3 not installed: skipped"; exit 77; }
work=$(mktemp -d)
holder=""
trap 'end_session; [ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
fails=0 cases=0

# lacks TEXT: the last row's output must not hold TEXT.
lacks() {
  grep -qF -- "$1" <<<"$out" && { echo "FAIL: \"$1\" in: $out"; fails=$((fails + 1)); }
  return 0
}
lines() {  # lines N: the last row printed N lines
  [ "$(wc -l <<<"$out")" = "$1" ] || { echo "FAIL: not $1 line(s): $out"; fails=$((fails + 1)); }
}

"$dbftool" demo "$work/shop" --items 200 >/dev/null || { echo "FAIL: demo"; exit 1; }
mkdir "$work/empty"
shop="$work/shop"

echo "--- kategori"
cd "$work/empty" || exit 1
row "no shop here" 1 "kategori: no MASTPOS.dbf in $work/empty: run it in the shop's data folder, or give --shop DIR" \
  "$kategori" --unattended
lines 1
row "   ... also for the dry run" 1 "kategori: no MASTPOS.dbf in $work/empty" "$kategori" --dry-run
row "--shop DIR" 0 "of 200 items would change" "$kategori" --shop "$shop" --dry-run
row "--shop=DIR" 0 "of 200 items would change" "$kategori" --shop="$shop" --dry-run
row "--shop without a folder" 2 "--shop needs the shop's data folder" "$kategori" --shop
row "--shop a folder that is not there" 1 "kategori: --shop $work/nope: cannot run there" \
  "$kategori" --shop "$work/nope" --unattended
row "no terminal: status 1, not the retry status" 1 "kategori --unattended" "$kategori" --shop "$shop"
hold "$shop/MASTPOS.dbf" 3000000000
row "refused open names the file" 2 \
  "Master barang in used, please retry later... (MASTPOS.dbf is held exclusively by another program)" \
  "$kategori" --shop "$shop" --unattended
release
hold "$shop/MASTPOS.dbf" $((1000000000 + 1))
row "a long record wait, said plainly" 2 \
  "kategori: waiting for record 1 of MASTPOS.dbf: another program holds its lock (10 s so far)" \
  "$kategori" --shop "$shop" --unattended --max-wait 11
row "   ... and the lock given up" 2 "record 1 of MASTPOS.dbf: another program holds its lock; gave up after 1 s" \
  "$kategori" --shop "$shop" --unattended --max-wait 1
release
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  cp -r "$shop" "$work/ro" && chmod 755 "$work" && chmod 644 "$work/ro/"*
  row "permission: the table may not be written" 1 \
    "kategori: cannot open MASTPOS.dbf in $work/ro for writing: permission denied" \
    "${nobody[@]}" "$kategori" --shop "$work/ro" --unattended
  lines 1
  chmod 600 "$work/ro/MASTPOS.dbf"
  row "permission: the table may not be read" 1 \
    "kategori: cannot open MASTPOS.dbf in $work/ro for reading: permission denied" \
    "${nobody[@]}" "$kategori" --shop "$work/ro" --dry-run
  rm -f "$work/ro/"[bB].ntx && chmod 666 "$work/ro/"* && chmod 555 "$work/ro"
  row "permission: index B may not be written" 1 "kategori: cannot write the index B.ntx in $work/ro" \
    "${nobody[@]}" "$kategori" --shop "$work/ro" --unattended
  chmod 755 "$work/ro"
fi

echo "--- dbftool"
cd "$shop" || exit 1
"$dbftool" index PETAKOD BARCODE B >/dev/null || { echo "FAIL: index B"; exit 1; }
row "an index of another table" 1 "B.ntx is an index on BARCODE, a field MASTPOS does not have" \
  "$dbftool" check MASTPOS B
lacks "damaged"
lacks "rebuild"
row "   ... its own table" 0 "sound" "$dbftool" check PETAKOD B
row "   ... walked in its order" 1 "B.ntx is an index on BARCODE, a field MASTPOS does not have" \
  "$dbftool" dump MASTPOS --index B
lacks "damaged"
row "   ... sought in" 1 "B.ntx is an index on BARCODE, a field MASTPOS does not have" \
  "$dbftool" seek MASTPOS B 899
lacks "damaged"
row "   ... dump on its own table" 0 "BARCODE" "$dbftool" dump PETAKOD --index B
row "a name without extension: the table" 0 "table: " "$dbftool" info petakod
row "   ... or else the index of that name" 0 "key expression: " "$dbftool" info mastpos1
row "   ... in any letter case" 0 "key expression: BARCODE" "$dbftool" info b
row "   ... neither" 2 "File not found: nosuch.dbf" "$dbftool" info nosuch
row "a folder" 2 "$shop is a folder: give a table or an index in it, e.g. dbftool info $shop/MASTPOS" \
  "$dbftool" info "$shop"
row "a folder without tables" 2 "$work/empty is a folder and holds no tables" "$dbftool" dump "$work/empty"
row "demo into a folder that cannot be made" 2 "dbftool: cannot make the folder /proc/nope: " \
  "$dbftool" demo /proc/nope
lines 1
lacks "filesystem error"

echo "--- toolkit"
cd "$work/empty" || exit 1
row "a lookup without a shop" 1 "no shop is open: give --shop DIR" "$tk" call SEEKSKU 1
row "   ... with one" 0 "SEEKSKU = " "$tk" call --shop "$shop" SEEKSKU 1
lacks "no shop is open"
# Area and GlAcc both have A_KODE, at widths 3 and 6: an index of GlAcc's
# that no table claims by name is not opened with Area.
"$dbftool" index "$shop/GlAcc" A_KODE "$shop/ACCOUNTS" >/dev/null || { echo "FAIL: index ACCOUNTS"; exit 1; }
row "   ... with an index of one of two tables with a field of that name" 0 "SEEKSKU = " \
  "$tk" call --shop "$shop" SEEKSKU 1
lacks "damaged"

echo "--- exports under an empty environment"
python3 - "$work/ITEMS.dbf" <<'PY'
import struct, sys
vals = [b"A001", b"\x9a03X", b"caf\x82", b'"q",x']
width = 6
out = bytearray(struct.pack("<BBBBIHH20x", 3, 124, 3, 5, len(vals), 32 + 32 + 1, 1 + width))
out += struct.pack("<11sc4xBB14x", b"CODE", b"C", width, 0) + b"\r"
for v in vals:
    out += b" " + v.ljust(width, b" ")
open(sys.argv[1], "wb").write(out + b"\x1a")
PY
cd "$work" || exit 1
for fmt in csv json; do
  cases=$((cases + 1))
  env -i "$dbftool" dump ITEMS --$fmt >"$work/items.$fmt" || { echo "FAIL: dump --$fmt"; fails=$((fails + 1)); }
  python3 - "$work/items.$fmt" "$fmt" <<'PY' || { echo "FAIL: dump --$fmt under env -i"; fails=$((fails + 1)); }
import csv, json, sys
path, fmt = sys.argv[1], sys.argv[2]
with open(path, encoding="utf-8", newline="") as f:
    codes = [r[2] for r in list(csv.reader(f))[1:]] if fmt == "csv" else [r["CODE"] for r in json.load(f)]
assert codes == ["A001  ", "Ü03X  ", "café  ", '"q",x '], codes
PY
done
cases=$((cases + 1))
env -i "$dbftool" dump ITEMS --csv --raw >"$work/raw.csv"
grep -q $'\x9a03X' "$work/raw.csv" || { echo "FAIL: --csv --raw did not keep byte 0x9A"; fails=$((fails + 1)); }

echo "--- a help screen under LANG=C"
# The program starts once the pane's bytes are being collected.
start_session "$work" LANG=C LC_ALL=C TERM=xterm-256color -- \
  sh -c 'while [ ! -e "$0" ]; do sleep 0.02; done; exec "$1" call HELPPRIN' "$work/go" "$tk"
tmx pipe-pane -o -t "$E2E_SESSION" "cat >>'$work/bytes'"
touch "$work/go"
wait_has "SETTING PRINTER"
top=-1 bottom=-1 left=-1 right=-1
for r in $(seq 0 24); do
  line=$(screen_row "$r")
  [[ "$line" == *SETTING\ PRINTER* ]] && { top=$((r - 1)); break; }
done
line=$(screen_row "$top")
left=${line%%[^ ]*}; left=${#left}
right=$((${#line} - 1))
[ "$top" -ge 0 ] && [ "$right" -gt "$left" ] || fail "no frame above the title"
for r in $(seq "$top" 24); do
  line=$(screen_row "$r")
  a=${line:$left:1} b=${line:$right:1}
  [ "$r" = "$top" ] && { [ "$a$b" = "lk" ] || fail "row $r: corners \"$a$b\""; continue; }
  [ "$a$b" = "mj" ] && { bottom=$r; break; }
  [ "$a$b" = "xx" ] || fail "row $r: the frame's sides are not at columns $left and $right"
done
[ "$bottom" -gt "$top" ] || fail "no bottom edge"
keys Enter
[ "$(wait_exit)" = 0 ] || fail "HELPPRIN: status"
end_session
cases=$((cases + 1))
LC_ALL=C grep -q $'[\x80-\xff]' "$work/bytes" && { echo "FAIL: UTF-8 bytes under LANG=C"; fails=$((fails + 1)); }
grep -q $'\x1b(0' "$work/bytes" || { echo "FAIL: no alternate character set"; fails=$((fails + 1)); }

echo "messages end-to-end: $((cases - fails)) of $cases cases passed"
[ "$fails" = 0 ] || exit 1
echo "messages end-to-end: passed"
