#!/usr/bin/env bash
# Records another program holds, met by toko's Del on the item card and by
# Ubah Kategori: the wait stands on the bottom row with the item's code. A
# table another program holds alone, met by the shop's opening when toko
# starts: the bottom row names it while the open is tried again.
# Before Del's question Esc gives up and nothing is deleted; the category
# job waits until the record is free, as it always has, and then completes.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/toko_lib.sh" "${1:-}"

demo_shop 300 IDLE=0
dump() { "$dbftool" dump "$work/shop/MASTPOS"; }
col() { dump | head -1 | tr '\t' '\n' | grep -nx "$1" | cut -d: -f1; }
# sku RECNO: the item code of a record; deleted RECNO: its deletion mark.
sku() { dump | awk -F'\t' -v r="$1" -v c="$(col M_SKU)" '$1 == r { gsub(/ +$/, "", $c); print $c }'; }
deleted() { dump | awk -F'\t' -v r="$1" '$1 == r { print ($2 == "*") ? "yes" : "no" }'; }
# hold RECNO: a record of MASTPOS; hold FILE OFFSET: a byte of another table.
hold() {
  local file=MASTPOS.dbf offset
  if [ $# = 2 ]; then file=$1 offset=$2; else offset=$((1000000000 + $1)); fi
  rm -f "$work/held"
  python3 "$here/hold_lock.py" "$work/shop/$file" "$offset" 600 "$work/held" &
  holder=$!
  for _ in $(seq 500); do [ -e "$work/held" ] && break; sleep 0.02; done
  [ -e "$work/held" ] || fail "no lock holder"
}
let_go() { kill "$holder"; wait "$holder" 2>/dev/null; holder=""; }
record=$(dump | awk -F'\t' 'NR > 10 && $2 != "*" { print $1; exit }')
item=$(sku "$record")

start_session "$work/shop" "${ENV[@]}" -- "$toko"
wait_has "Ubah Kategori"

# --- Del on the card: Esc gives up while another program holds the item.
hold "$record"
keys L
wait_has "Kode / Barcode / Nama"
keys "$item" Enter
wait_has "Kode    : $item"
keys Delete
wait_row 24 1 "Menunggu barang $item"
wait_has "Esc batal"
keys Escape
wait_gone 24 "Menunggu"
wait_has "Kode    : $item"
[ "$(deleted "$record")" = no ] || fail "deleted after Esc"
# Again; the holder lets go, the question comes, Yes deletes it.
keys Delete
wait_row 24 1 "Menunggu barang $item"
let_go
wait_has "Delete"
wait_gone 24 "Menunggu"
keys Enter
wait_gone 8 "Kode    : $item"
[ "$(deleted "$record")" = yes ] || fail "not deleted after Yes"
keys Escape
wait_has "Kode / Barcode / Nama"
keys Escape
wait_gone 4 "Lihat Barang"

# --- Ubah Kategori waits on the bottom row until the record is free.
held=$(dump | awk -F'\t' 'NR > 5 && $2 != "*" { print $1; exit }')
hold "$held"
keys U
wait_has "Valid?"
keys Enter
wait_row 24 1 "Menunggu barang $(sku "$held")"
let_go
wait_has "barang berubah"
wait_gone 24 "Menunggu"
keys Enter
wait_gone 12 "barang berubah"
keys Escape
wait_has "Keluar?"
keys Enter
[ "$(wait_exit)" = 0 ] || fail "toko did not end with status 0"
end_session
"$dbftool" doctor "$work/shop" >"$work/doctor.out" || fail "the shop is not sound: $(head -5 "$work/doctor.out")"

# --- indistk held alone by another program while toko opens the shop: the
# open's tries (five, a second apart) are told until it lets go.
hold indistk.dbf 3000000000
start_session "$work/shop" "${ENV[@]}" -- "$toko"
wait_row 24 1 "Menunggu indistk.dbf, dipakai program lain"
let_go
wait_has "Ubah Kategori"
wait_gone 24 "Menunggu"
keys Escape
wait_has "Keluar?"
keys Enter
[ "$(wait_exit)" = 0 ] || fail "toko did not end with status 0 after the wait"
echo "toko lock waits: all passed"
