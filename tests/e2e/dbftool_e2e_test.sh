#!/usr/bin/env bash
# dbftool as the shop's administrator uses it: on the demo shop, with names in
# other letter cases, a marked table, a damaged index and bad arguments.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
tool="$build/bin/dbftool"
[ -x "$tool" ] || { echo "dbftool not built"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fails=0
check() {  # check DESCRIPTION EXPECTED-STATUS COMMAND... ; output in $out
  local what=$1 want=$2; shift 2
  out=$("$@" 2>&1); local got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: $what: status $got, wanted $want"; echo "$out" | head -5; fails=$((fails + 1))
  fi
}
has() {  # has DESCRIPTION TEXT: the last output contains TEXT
  grep -qF -- "$2" <<<"$out" || { echo "FAIL: $1: no \"$2\" in:"; echo "$out" | head -5; fails=$((fails + 1)); }
}

check "demo" 0 "$tool" demo shop
cd shop
check "info in another letter case" 0 "$tool" info mastpos.DBF
has "info" "first byte: 0x03 (not marked)"
has "info" "M_VEND     C    4  0"
records=$(sed -n 's/^records: //p' <<<"$out")

check "mark" 0 "$tool" mark MASTPOS
[ "$(head -c1 MASTPOS.dbf | od -An -tx1 | tr -d ' ')" = "1a" ] || { echo "FAIL: mark left byte"; fails=$((fails + 1)); }
check "info on a marked table" 0 "$tool" info MASTPOS
has "marked info" "first byte: 0x1A (marked)"
check "dump of a marked table" 0 "$tool" dump Mastpos
[ "$(wc -l <<<"$out")" = $((records + 1)) ] || { echo "FAIL: dump lines"; fails=$((fails + 1)); }
[ "$(head -c1 MASTPOS.dbf | od -An -tx1 | tr -d ' ')" = "1a" ] || { echo "FAIL: dump changed the mark"; fails=$((fails + 1)); }
check "unmark" 0 "$tool" unmark mastpos
[ "$(head -c1 MASTPOS.dbf | od -An -tx1 | tr -d ' ')" = "03" ] || { echo "FAIL: unmark"; fails=$((fails + 1)); }

check "dump in index order" 0 "$tool" dump MASTPOS --index mastpos2
sorted=$(tail -n +2 <<<"$out" | cut -f4 | LC_ALL=C sort -c 2>&1) || { echo "FAIL: not in name order: $sorted"; fails=$((fails + 1)); }

check "index" 0 "$tool" index PETAKOD "BARCODE" b
check "check new index" 0 "$tool" check petakod B
has "check" "sound"
first=$(tail -n +2 <<<"$("$tool" dump PETAKOD --index B)" | head -1 | cut -f3)
check "seek" 0 "$tool" seek PETAKOD B "${first:0:5}"
has "seek" "$first"
check "seek nothing" 1 "$tool" seek PETAKOD B "~~~~"
has "seek nothing" "not found"

# A damaged index: a page's key count made impossible (in the file the
# build wrote, whatever the letter case the folder had it in).
bfile=$(ls | grep -ix 'b.ntx' | head -1)
printf '\xff\x7f' | dd of="$bfile" bs=1 seek=1024 conv=notrunc 2>/dev/null
check "check damaged index" 1 "$tool" check PETAKOD B
# An index of another table's key: every key differs from its record.
"$tool" index MASTPOS "M_NAMA" wrongkey >/dev/null
check "check index against the wrong table" 1 "$tool" check GROUP wrongkey
has "wrong table" "M_NAMA"

check "missing table" 2 "$tool" info NOSUCH
has "missing table" "NOSUCH"
check "unknown command" 2 "$tool" frobnicate
check "wrong arguments" 2 "$tool" seek MASTPOS
check "help" 0 "$tool" --help
has "help" "check TABLE NTX"

if [ "$fails" -eq 0 ]; then echo "dbftool end-to-end: passed"; else exit 1; fi
