#!/usr/bin/env bash
# The item the price list ends on (Esc) gets its label from Daftar Harga:
# the printed bytes are the barcode of its code followed by its name and
# price, and the preview toko writes is what prnview draws of them. Barcode
# Label then offers that label again. The list's item can have its price
# changed too.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/toko_lib.sh" "${1:-}" toolkit prnview

demo_shop 300 IDLE=0 PRNT=label.prn
dump() { "$dbftool" dump "$work/shop/MASTPOS"; }
col() { dump | head -1 | tr '\t' '\n' | grep -nx "$1" | cut -d: -f1; }
IFS=$'\t' read -r sku name price < <(dump | awk -F'\t' -v OFS='\t' -v p="$(col M_PAKAI)" -v s="$(col M_SKU)" \
  -v n="$(col M_NAMA)" -v v="$(col M_SELL)" 'NR > 30 && $2 != "*" && $p ~ /^1/ {
    gsub(/ +$/, "", $s); gsub(/ +$/, "", $n); gsub(/ /, "", $v); print $s, $n, $v; exit }')
[ -n "$sku" ] || { echo "FAIL: no listed item"; exit 1; }
shown_price=$(python3 -c "import sys; print(f'{int(float(sys.argv[1])):,}')" "$price")

# What the label must be: the barcode of *CODE* with its text, then the
# item's name and price on lines of their own, and the gap before the next.
(cd "$work" && "$toolkit" call --printer ref.prn BARCODE "*$sku*" 4 >/dev/null) || { echo "FAIL: reference"; exit 1; }
printf '\r\n%s\r\nRp %s\r\n\r\n\r\n' "$name" "$shown_price" >>"$work/ref.prn"

start_session "$work/shop" "${ENV[@]}" -- "$toko"
wait_has "Ubah Kategori"
keys D
wait_has "HARGA"
keys F1
wait_has "KODE/NAMA :"
keys "$sku" Enter
wait_has "$sku"
keys Escape
wait_has "Label barang"
wait_has "Harga: $shown_price"
keys Enter
wait_has "Jumlah label"
wait_has "Nama         : $name"
keys Enter Enter
wait_has "Pratinjau: label.png"
keys Enter
wait_gone 6 "Label Barang"
cmp -s "$work/shop/label.prn" "$work/ref.prn" ||
  fail "the label's bytes are not the barcode of $sku with its name and price"
"$prnview" "$work/shop/label.prn" "$work/drawn.png" 2>"$work/prnview.err" || fail "prnview failed"
[ ! -s "$work/prnview.err" ] || fail "prnview skipped: $(head -3 "$work/prnview.err")"
cmp -s "$work/shop/label.png" "$work/drawn.png" || fail "toko's preview is not what prnview draws"

# Barcode Label offers the last label again, and prints the same bytes.
rm "$work/shop/label.prn"
keys B
wait_has "Label terakhir: $sku"
keys Enter
wait_has "Pratinjau: label.png"
keys Enter
cmp -s "$work/shop/label.prn" "$work/ref.prn" || fail "the label printed again differs"
wait_gone 12 "Pratinjau"

# The other offer: the price of the item the list ended on.
keys D
wait_has "HARGA"
keys F1
wait_has "KODE/NAMA :"
keys "$sku" Enter
wait_has "$sku"
keys Escape
wait_has "Ubah harga"
keys Down Enter
wait_has "Harga baru :"
keys 4 3 2 1 Enter
wait_gone 12 "Harga baru"
end=$((SECONDS + E2E_DEADLINE))
until [ "$(dump | awk -F'\t' -v s="$(col M_SKU)" -v v="$(col M_SELL)" -v k="$sku" \
  '$s ~ "^"k" *$" { gsub(/ /, "", $v); print $v }')" = 4321 ]; do
  ((SECONDS < end)) || fail "the price of $sku was not changed from the list"
  sleep 0.05
done
keys Escape
wait_has "Keluar?"
keys Enter
[ "$(wait_exit)" = 0 ] || fail "toko did not end with status 0"
end_session
echo "toko label from the list: all passed"
