#!/usr/bin/env bash
# Two consoles and the category batch on one shop folder at once: one looks
# up an item, deletes the next one and prints a label, the other browses the
# price list, while kategori recodes every item. Afterwards every index is
# sound and the batch's result is the one it gives on a copy of the shop.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
toko="$build/bin/toko"
dbftool="$build/bin/dbftool"
kategori="$build/bin/kategori"
for x in "$toko" "$dbftool" "$kategori"; do [ -x "$x" ] || { echo "$x not built"; exit 1; }; done
work=$(mktemp -d)
batch=""
trap 'end_session; [ -n "$batch" ] && kill "$batch" 2>/dev/null; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
ENV=(LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color)

"$dbftool" demo "$work/shop" --items 20000 >/dev/null || { echo "FAIL: demo"; exit 1; }
cp -r "$work/shop" "$work/reference"
printf 'IDLE=0\nPRNT=label.prn\n' >"$work/shop/toko.conf"

start_session "$work/shop" "${ENV[@]}" -- "$toko"
tmx new-session -d -s second -x 80 -y 25 -c "$work/shop" env "${ENV[@]}" "$toko"
on() { local s=$1; shift; E2E_SESSION=$s "$@"; }  # on SESSION COMMAND...: in that console
on e2e wait_has "Ubah Kategori"
on second wait_has "Ubah Kategori"

# The second console browses the price list while the batch runs.
on second keys D
on second wait_has "HARGA"
(cd "$work/shop" && exec "$kategori" --unattended >"$work/batch.out" 2>"$work/batch.err") &
batch=$!
for _ in 1 2 3 4 5; do on second keys PageDown; done
on second keys End

# The first looks up an item and prints a label meanwhile.
sku=$("$dbftool" dump "$work/reference/MASTPOS" | sed -n 3p | cut -f14)
on e2e keys L
on e2e wait_has "Kode / Barcode"
on e2e keys "$sku" Enter
on e2e wait_has "Kode    : $sku"
# the next item in code order, deleted with the record navigation
next=$("$dbftool" dump "$work/reference/MASTPOS" --index "$work/reference/MASTPOS1" | tail -n +2 |
  cut -f14 | grep -A1 -x "$sku" | sed -n 2p)
on e2e keys PageDown
on e2e wait_has "Kode    : $next"
on e2e keys Delete
on e2e wait_has "Delete"
on e2e keys Enter  # Yes
on e2e wait_gone 20 "Yes"
on e2e keys Escape
on e2e wait_has "Kode / Barcode"
on e2e keys Escape
on e2e wait_gone 4 "Lihat Barang"
on e2e keys B
on e2e wait_has "Jumlah label"
on e2e keys 1 2 3 Enter 0 4 Y 0 1
on e2e wait_has "Pratinjau: label.png"
on e2e keys Enter
on e2e wait_has "Jumlah label"
on e2e keys Escape
on e2e wait_gone 11 "Jumlah label"
on second keys Home

end=$((SECONDS + 300))
while kill -0 "$batch" 2>/dev/null; do
  ((SECONDS < end)) || fail "kategori did not finish within 300s"
  sleep 0.2
done
wait "$batch"
status=$?
batch=""
[ "$status" = 0 ] || fail "kategori ended with $status: $(cat "$work/batch.err")"
on second keys Escape
on second wait_has "Label barang"  # the item the list ended on: its label or price
on second keys Escape
on second wait_gone 12 "Label barang"
for s in e2e second; do on $s keys Escape; on $s wait_has "Keluar?"; on $s keys Enter; done
end_session

(cd "$work/reference" && "$kategori" --unattended >"$work/reference.out") || fail "reference batch failed"
cmp -s "$work/batch.out" "$work/reference.out" || fail "counts differ: $(head -1 "$work/batch.out") / $(head -1 "$work/reference.out")"
"$dbftool" dump "$work/shop/MASTPOS" >"$work/shop.dump"
"$dbftool" dump "$work/reference/MASTPOS" >"$work/reference.dump"
# the same records and codes; only the deleted item is marked
cmp -s <(cut -f1,3- "$work/shop.dump") <(cut -f1,3- "$work/reference.dump") ||
  fail "MASTPOS differs from the batch's result on the copy"
deleted() { awk -F'\t' '$2 == "*"' "$1" | cut -f14 | sort; }
[ "$(deleted "$work/shop.dump")" = "$( (deleted "$work/reference.dump"; echo "$next") | sort)" ] ||
  fail "not only item $next deleted"
for pair in MASTPOS:MASTPOS1 MASTPOS:MASTPOS2 MASTPOS:MASTPOS4 indistk:indistk indistk:indistk1 GROUP:GROUP; do
  "$dbftool" check "$work/shop/${pair%%:*}" "$work/shop/${pair#*:}" >"$work/check.out" 2>&1 ||
    fail "dbftool check ${pair#*:}: $(head -3 "$work/check.out")"
done
"$dbftool" doctor "$work/shop" >"$work/doctor.out" || fail "indexes not sound: $(head -5 "$work/doctor.out")"
echo "toko workstations: all passed"
