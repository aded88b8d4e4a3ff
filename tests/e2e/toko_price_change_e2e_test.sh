#!/usr/bin/env bash
# A price changed at one console while a second has the price list open and
# another program holds the item's record: the change waits on the bottom
# row (Esc gives up and changes nothing), then goes through once the lock
# is free. Both consoles show the new price, the trail holds one record
# naming the console, and every index is sound.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/toko_lib.sh" "${1:-}"

demo_shop 300 IDLE=0 KONSOL=kasir1
dump() { "$dbftool" dump "$work/shop/MASTPOS"; }
col() { dump | head -1 | tr '\t' '\n' | grep -nx "$1" | cut -d: -f1; }
# An item the price list shows (M_PAKAI 1), and a price no item has.
read -r recno sku old < <(dump | awk -F'\t' -v p="$(col M_PAKAI)" -v s="$(col M_SKU)" -v v="$(col M_SELL)" \
  'NR > 20 && $2 != "*" && $p ~ /^1/ { gsub(/ /, "", $s); gsub(/ /, "", $v); print $1, $s, $v; exit }')
[ -n "$sku" ] || { echo "FAIL: no listed item"; exit 1; }
new=7654321
dump | cut -f"$(col M_SELL)" | grep -qx " *$new" && { echo "FAIL: $new is a price already"; exit 1; }

start_session "$work/shop" "${ENV[@]}" -- "$toko"
tmx new-session -d -s second -x 80 -y 25 -c "$work/shop" env "${ENV[@]}" "$toko"
on() { local s=$1; shift; E2E_SESSION=$s "$@"; }  # on SESSION COMMAND...: in that console
on e2e wait_has "Ubah Kategori"
on second wait_has "Ubah Kategori"

# The second console has the price list open on the item.
on second keys D
on second wait_has "HARGA"
on second keys F1
on second wait_has "KODE/NAMA :"
on second keys "$sku" Enter
on second wait_has "$sku"

# Another program holds the item's record.
python3 "$here/hold_lock.py" "$work/shop/MASTPOS.dbf" $((1000000000 + recno)) 600 "$work/held" &
holder=$!
for _ in $(seq 500); do [ -e "$work/held" ] && break; sleep 0.02; done
[ -e "$work/held" ] || fail "no lock holder"

on e2e keys L
on e2e wait_has "Kode / Barcode / Nama"
on e2e keys "$sku" Enter
on e2e wait_has "Kode    : $sku"
price_form() {
  on e2e keys F2
  on e2e wait_has "Harga baru :"
  on e2e keys "$new" Enter
  on e2e wait_row 24 1 "Menunggu barang $sku"
}
# Esc gives up: nothing changed, no trail written.
price_form
on e2e keys Escape
on e2e wait_has "Harga tidak diubah"
on e2e keys Enter
on e2e wait_gone 24 "Menunggu"
[ "$(dump | awk -F'\t' -v r="$recno" -v v="$(col M_SELL)" '$1 == r { gsub(/ /, "", $v); print $v }')" = "$old" ] ||
  fail "the price changed after Esc"
[ ! -e "$work/shop/HRGLOG.dbf" ] || [ "$("$dbftool" dump "$work/shop/HRGLOG" | tail -n +2 | wc -l)" = 0 ] ||
  fail "the trail has a record of a change given up"

# Again, and the holder lets go while the console waits.
price_form
kill "$holder"
wait "$holder" 2>/dev/null
holder=""
on e2e wait_has "Harga   : 7,654,321"
on e2e wait_gone 24 "Menunggu"

# The price list of the second console shows it once it reads the row again.
on second keys F1
on second wait_has "KODE/NAMA :"
on second keys "$sku" Enter
on second wait_has "7,654,321"

on e2e keys Escape
on e2e wait_has "Kode / Barcode / Nama"
on e2e keys Escape
on e2e wait_gone 4 "Lihat Barang"
# Riwayat Harga lists the change by the item's code and by today's date.
for asked in "$sku" ""; do
  on e2e keys R
  on e2e wait_has "Kode barang atau tanggal"
  on e2e keys "$asked" Enter
  on e2e wait_has "1 perubahan"
  on e2e wait_has "$sku $(printf '%13s %13s' "$(python3 -c "print(f'{$old:,}')")" 7,654,321)  kasir1"
  on e2e keys Escape
  on e2e wait_gone 20 "1 perubahan"
  on e2e keys Escape
  on e2e wait_gone 4 "Riwayat Harga"
done
on second keys Escape
on second wait_has "Label barang"
on second keys Escape
on second wait_gone 12 "Label barang"
for s in e2e second; do
  on $s keys Escape
  on $s wait_has "Keluar?"
  on $s keys Enter
done
end_session

[ "$(dump | awk -F'\t' -v r="$recno" -v v="$(col M_SELL)" '$1 == r { gsub(/ /, "", $v); print $v }')" = "$new" ] ||
  fail "MASTPOS does not hold the new price"
"$dbftool" dump "$work/shop/HRGLOG" >"$work/trail" || fail "dbftool cannot read the trail"
[ "$(tail -n +2 "$work/trail" | wc -l)" = 1 ] || fail "the trail has not one record: $(cat "$work/trail")"
tcol() { head -1 "$work/trail" | tr '\t' '\n' | grep -nx "$1" | cut -d: -f1; }
trail() { sed -n 2p "$work/trail" | cut -f"$(tcol "$1")" | sed 's/^ *//; s/ *$//'; }
[ "$(trail KODE)|$(trail LAMA)|$(trail BARU)|$(trail KONSOL)" = "$sku|$old|$new|kasir1" ] ||
  fail "the trail's record is wrong: $(sed -n 2p "$work/trail")"
[ "$(trail TANGGAL)" = "$(date +%Y-%m-%d)" ] || [ "$(trail TANGGAL)" = "$(date +%Y%m%d)" ] ||
  fail "the trail's date is not today: $(trail TANGGAL)"
for index in MASTPOS1 MASTPOS2 MASTPOS4; do
  "$dbftool" check "$work/shop/MASTPOS" "$work/shop/$index" >"$work/check.out" 2>&1 ||
    fail "dbftool check $index: $(head -3 "$work/check.out")"
done
"$dbftool" doctor "$work/shop" >"$work/doctor.out" || fail "the shop is not sound: $(head -5 "$work/doctor.out")"
echo "toko price change: all passed"
