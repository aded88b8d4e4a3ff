#!/usr/bin/env bash
# The programs as a shell user meets them: one table per program of
# what a command line gives (exit status, and a text that must stand in its
# output or messages), then the cases that need a terminal (tmux): kategori
# under TERM=dumb and without TERM, a refused interactive run, BELL without a
# sound device.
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


"$dbftool" demo "$work/shop" --items 200 >/dev/null || { echo "FAIL: demo"; exit 1; }
cp -r "$work/shop" "$work/pristine"
cd "$work/shop" || exit 1

open_mode=3000000000
record_lock() { echo $((1000000000 + $1)); }

echo "--- kategori"
row "help" 0 "--max-wait SECONDS" "$kategori" --help
row "version" 0 "kategori 1." "$kategori" --version
row "unknown option" 2 'unknown option "--bogus"' "$kategori" --bogus
row "max-wait not a number" 2 'not "abc"' "$kategori" --unattended --max-wait abc
row "max-wait without a number" 2 "needs a number" "$kategori" --unattended --max-wait
row "max-wait with the dry run" 2 "--dry-run locks no record" "$kategori" --dry-run --max-wait 5
row "interactive without a terminal" 1 "kategori --unattended" "$kategori"
hold GROUP.dbf $open_mode 30
row "unattended, GROUP held exclusively" 2 "Master barang in used, please retry later..." \
  "$kategori" --unattended
release
hold MASTPOS.dbf "$(record_lock 1)" 30
row "unattended, a record held past --max-wait" 2 "gave up after 2 s" "$kategori" --unattended --max-wait 2
row "   ... names the record it waited for" 2 "record 1 of MASTPOS.dbf: another program holds its lock" \
  "$kategori" --unattended --max-wait 1
row "   ... and past 10 s says so once" 2 "(10 s so far)" \
  "$kategori" --unattended --max-wait 11
[ "$(grep -c "so far" <<<"$out")" = 1 ] || { echo "FAIL: the long wait named $(grep -c "so far" <<<"$out") times"; fails=$((fails + 1)); }
# SIGTERM during the lock wait: the run ends at once, not at the next attempt.
"$kategori" --unattended >/dev/null 2>&1 </dev/null &
pid=$!
sleep 1.5
t0=$(($(date +%s%N) / 1000000))
kill -TERM "$pid"
wait "$pid"
status=$?
elapsed=$(($(date +%s%N) / 1000000 - t0))
cases=$((cases + 1))
[ "$status" = 143 ] && ((elapsed <= 500)) ||
  { echo "FAIL: SIGTERM during a lock wait: status $status after ${elapsed} ms"; fails=$((fails + 1)); }
release
row "unattended" 0 "of 200 items changed" "$kategori" --unattended
[[ "$(head -1 <<<"$out")" =~ ^[0-9]+\ of\ 200\ items\ changed$ ]] ||
  { echo "FAIL: unattended: first line \"$(head -1 <<<"$out")\""; fails=$((fails + 1)); }
sed -n 2p <<<"$out" | grep -q "^code  items$" || { echo "FAIL: no counts after the changed line"; fails=$((fails + 1)); }
row "unattended again: nothing left to change" 0 "0 of 200 items changed" "$kategori" --unattended
row "dry run" 0 "0 of 200 items would change" "$kategori" --dry-run

echo "--- dbftool"
python3 - "$work/shop/ITEMS.dbf" <<'PY'
import struct, sys
vals = [b"A001", b"\x9a03X", b"\x9a04", b"Z99", b"\x81x"]
width = 6
out = bytearray(struct.pack("<BBBBIHH20x", 3, 124, 3, 5, len(vals), 32 + 32 + 1, 1 + width))
out += struct.pack("<11sc4xBB14x", b"CODE", b"C", width, 0) + b"\r"
for v in vals:
    out += b" " + v.ljust(width, b" ")
open(sys.argv[1], "wb").write(out + b"\x1a")
PY
row "help" 0 "dump TABLE [--index NTX] [--csv | --json]" "$dbftool" --help
row "version" 0 "dbftool 1." "$dbftool" --version
for c in info dump seek index check mark unmark demo; do
  row "$c --help" 0 "Usage: dbftool $c " "$dbftool" "$c" --help
done
row "help seek" 0 "Usage: dbftool seek TABLE NTX KEY" "$dbftool" help seek
row "unknown command" 2 'unknown command "frob"' "$dbftool" frob
row "too few words" 2 "seek takes TABLE NTX KEY" "$dbftool" seek MASTPOS
row "unknown option" 2 'unknown option "--bogus" for dump' "$dbftool" dump GROUP --bogus
row "csv and json" 2 "exclude each other" "$dbftool" dump GROUP --csv --json
row "demo --items abc" 2 '--items needs a whole number, not "abc"' "$dbftool" demo "$work/d1" --items abc
row "demo --items 0" 2 "--items takes 1 to 10000000, not 0" "$dbftool" demo "$work/d2" --items 0
row "missing table" 2 "File not found: NOSUCH.dbf" "$dbftool" info NOSUCH
row "table info" 0 "deleted records: " "$dbftool" info MASTPOS
row "   ... last update" 0 "last update: " "$dbftool" info MASTPOS
row "   ... the indexes that fit it" 0 "  MASTPOS2.ntx (M_NAMA)" "$dbftool" info MASTPOS
grep -q "GROUP.ntx" <<<"$out" && { echo "FAIL: info MASTPOS lists GROUP.ntx"; fails=$((fails + 1)); }
row "index info" 0 "key expression: M_NAMA" "$dbftool" info mastpos2.NTX
for t in "key length: " "unique: no" "entries: 200" "update counter: "; do
  grep -qF "$t" <<<"$out" || { echo "FAIL: index info has no \"$t\""; fails=$((fails + 1)); }
done
row "index on ITEMS" 0 "" "$dbftool" index ITEMS CODE ITEMSC
row "UTF-8 seek: Ü is 0x9A" 0 $'2\t \tÜ03X' "$dbftool" seek ITEMS ITEMSC Ü03
row "UTF-8 seek, --raw: the bytes of Ü" 1 "not found" "$dbftool" seek ITEMS ITEMSC Ü03 --raw
row "seek under LANG=C: bytes as typed" 1 "not found" env LC_ALL=C "$dbftool" seek ITEMS ITEMSC Ü03
row "a character without a code page 437 byte" 2 '"€" has no code page 437 form' "$dbftool" seek ITEMS ITEMSC €
row "dump shows characters" 0 $'5\t \tüx' "$dbftool" dump ITEMS
row "dump under LANG=C: bytes" 0 "" env LC_ALL=C "$dbftool" dump ITEMS
grep -q $'\x9a03X' <<<"$out" || { echo "FAIL: LANG=C dump did not keep byte 0x9A"; fails=$((fails + 1)); }
row "dump --csv" 0 $'RECNO,DEL,CODE\r' "$dbftool" dump ITEMS --csv
row "dump --json" 0 '"CODE": "Ü03X  "' "$dbftool" dump ITEMS --json
python3 -c 'import json,sys; d=json.load(sys.stdin); assert len(d)==5 and d[1]["recno"]==2' <<<"$out" ||
  { echo "FAIL: dump --json is no JSON array of 5"; fails=$((fails + 1)); }
cp ITEMSC.ntx BAD.ntx
printf 'CODE +* (' | dd of=BAD.ntx bs=1 seek=22 conv=notrunc status=none
row "expression error in an index header names it" 2 "BAD.ntx" "$dbftool" seek ITEMS BAD A
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  chmod 600 MASTPOS.dbf && chmod 755 "$work" "$work/shop"
  nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  row "permission: info" 2 "Cannot open MASTPOS.dbf: Permission denied" "${nobody[@]}" "$dbftool" info MASTPOS
  row "permission: dump" 2 "Permission denied" "${nobody[@]}" "$dbftool" dump MASTPOS
  row "permission: mark" 2 "Permission denied" "${nobody[@]}" "$dbftool" mark MASTPOS
  chmod 644 MASTPOS.dbf
  chmod 700 "$work/shop"
  row "permission: a folder that may not be read" 2 "Permission denied" \
    "${nobody[@]}" "$dbftool" info "$work/shop/mastpos"
  grep -q "not found" <<<"$out" && { echo "FAIL: a permission problem said not found"; fails=$((fails + 1)); }
  chmod 755 "$work/shop"
fi

echo "--- toolkit"
row "help" 0 "--keys KEYS" "$tk" --help
row "version" 0 "toolkit 1." "$tk" --version
row "a key name that is none" 2 'no key is named "F13"' "$tk" call --keys F13 MESS
row "an unclosed quote" 2 'no closing "' "$tk" call --keys '"abc' MESS
row "headless MESS without keys" 1 "A key is needed, but this run has no keyboard" "$tk" call MESS hi
row "headless MESS with --keys" 0 'MESS = ""' "$tk" call --keys Enter MESS hi
row "a WOPEN/WCLOSE pair around two boxes" 0 "WCLOSE = NIL" \
  "$tk" call --keys 'Esc x' WOPEN 5 5 10 40 -- MESS a -- MESS b -- WCLOSE
row "one key too few" 1 "A key is needed" "$tk" call --keys Esc WOPEN 5 5 10 40 -- MESS a -- MESS b -- WCLOSE
row "a bound key runs its routine inside the wait" 0 "SETKEY = NIL" \
  "$tk" call --keys 'Alt+F1 Enter Enter' SETKEY -30 MESS -- MESS Utama
row "   ... one key less is missing" 1 "A key is needed" \
  "$tk" call --keys 'Alt+F1 Enter' SETKEY -30 MESS -- MESS Utama
row "a bound key left over is collected, not run" 0 "KEYS = -30" \
  "$tk" call --keys Alt+F1 SETKEY -30 P_CALC
row "F6 in the stock display's wait ends it; the price list does not run" 0 "KEYS = 0" \
  "$tk" call --keys F6 SETKEY -5 DAFHRG -- AFTERDAK
row "a headless stock display whose keys ran out ends" 1 "no key can come" \
  timeout 60 "$tk" call AFTERDAK
row "an unreadable variable: the error names the calling routine" 1 "Called from CARIPCS" \
  "$tk" call --keys 'Enter Y' CARIPCS
"$dbftool" demo "$work/full" >/dev/null || { echo "FAIL: demo of the full size"; exit 1; }
row "a code keeps its leading zeros" 0 "RAS BOTOL" "$tk" call --shop "$work/full" SEEKSKU 0006
row "   ... quoted as before" 0 "RAS BOTOL" "$tk" call --shop "$work/full" SEEKSKU '"0006"'
row "BARCODE of a code of digits" 0 "BARCODE = NIL" \
  "$tk" call --printer "$work/label.prn" BARCODE 8991000000288
cases=$((cases + 1))
grep -qaF "8991000000288" "$work/label.prn" ||
  { echo "FAIL: the label does not carry the code"; fails=$((fails + 1)); }
row "a value of the wrong kind" 2 "SEEKCBP parameter 2 (pieces) takes a number" \
  "$tk" call SEEKCBP 00000000 abc
row "help NAME: parameters and kinds" 0 "1. code: text" "$tk" help SEEKSKU
row "list NAME: what it hands back" 0 "Hands back: the ending key" "$tk" list AFTERDAK

echo "--- in a terminal"
for term in dumb ""; do
  cp -r "$work/pristine" "$work/t$term"
  rm -f "$work/t$term/B.ntx"
  if [ -n "$term" ]; then envs=(TERM="$term"); else envs=(-u TERM); fi
  start_session "$work/t$term" LANG=C.UTF-8 -- env "${envs[@]}" sh -c '"$0" 2>"$1"' "$kategori" "$work/err"
  status=$(wait_exit)
  [ "$status" = 1 ] || fail "TERM=\"$term\": status $status"
  grep -q "needs a terminal with cursor addressing" "$work/err" || fail "TERM=\"$term\": $(cat "$work/err")"
  end_session
  [ ! -e "$work/t$term/B.ntx" ] && diff -r -x B.ntx "$work/pristine" "$work/t$term" >/dev/null ||
    { echo "FAIL: TERM=\"$term\": files touched"; fails=$((fails + 1)); }
  cases=$((cases + 1))
done

hold GROUP.dbf $open_mode 60
start_session "$work/shop" LANG=C.UTF-8 TERM=xterm-256color -- sh -c '"$0" 2>"$1"' "$kategori" "$work/err"
wait_has "Master barang in used, please retry later..."
screen_text | grep -q "held exclusively" && fail "refused interactive run: the box has more than its text"
keys Enter
status=$(wait_exit)
[ "$status" = 2 ] || fail "refused interactive run: status $status"
grep -q "Master barang in used" "$work/err" || fail "refused interactive run: nothing on standard error"
grep -q "(GROUP.dbf is held exclusively by another program)" "$work/err" ||
  fail "refused interactive run: the file is not named on standard error"
end_session
release
cases=$((cases + 1))

# BELL without a sound device rings the terminal's bell; the message box's
# tone (SOUND) does not. The program starts after pipe-pane is in place.
start_session "$work/shop" LANG=C.UTF-8 TERM=xterm-256color -- \
  sh -c 'sleep 0.5; "$0" call MESS "Satu" -- BELL -- MESS "Dua"' "$tk"
tmx pipe-pane -o -t "$E2E_SESSION" "cat >>'$work/bytes2'"
wait_has "Satu"
keys Enter
wait_has "Dua"
keys Enter
[ "$(wait_exit)" = 0 ] || fail "BELL: status"
end_session
[ "$(tr -cd '\a' <"$work/bytes2" | wc -c)" = 1 ] ||
  { echo "FAIL: $(tr -cd '\a' <"$work/bytes2" | wc -c) terminal bells, wanted the one of BELL"; fails=$((fails + 1)); }
cases=$((cases + 1))

echo "cli end-to-end: $((cases - fails)) of $cases cases passed"
[ "$fails" = 0 ] || exit 1
echo "cli end-to-end: passed"
