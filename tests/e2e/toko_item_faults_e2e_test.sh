#!/usr/bin/env bash
# toko in a real terminal on the demo shop, as the counter uses it: a delete
# after a hot key acts on the item shown (the table's deleted flags read
# back), a barcode finds its item, a scanner's codes typed at once are each
# read whole, a second label starts from an empty code, and a shop without
# its stock table opens and says so at the entries that need it.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
toko="$build/bin/toko"
dbftool="$build/bin/dbftool"
for x in "$toko" "$dbftool"; do [ -x "$x" ] || { echo "$x not built"; exit 1; }; done
work=$(mktemp -d)
trap 'end_session; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
ENV=(LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color)

"$dbftool" demo "$work/shop" --items 300 >/dev/null || { echo "FAIL: demo"; exit 1; }
{ echo "IDLE=0"; echo "PRNT=label.prn"; } >"$work/shop/toko.conf"
cp -r "$work/shop" "$work/nostock"
rm -f "$work/nostock"/indistk*

# field RECNO NAME: a field of MASTPOS's record, blanks at the end cut.
dump() { "$dbftool" dump "$work/shop/MASTPOS"; }
col() { dump | head -1 | tr '\t' '\n' | grep -nx "$1" | cut -d: -f1; }
field() { dump | awk -F'\t' -v r="$1" -v c="$(col "$2")" 'NR > 1 && $1 == r { print $c }' | sed 's/ *$//'; }
deleted() { dump | awk -F'\t' 'NR > 1 && $2 == "*" { print $1 }' | sort -n | tr '\n' ' '; }
# with RECNO...: the records deleted at the start and these.
with() { printf '%s\n' $before "$@" | sort -n | tr '\n' ' '; }

# gone TEXT: until TEXT is nowhere on the screen.
gone() {
  local end=$((SECONDS + E2E_DEADLINE))
  while screen_text | grep -qF -- "$1"; do
    ((SECONDS < end)) || fail "\"$1\" still on the screen after ${E2E_DEADLINE}s"
    sleep 0.05
  done
}

start_toko() {
  start_session "$1" "${ENV[@]}" -- "$toko"
  wait_has "Ubah Kategori"
}
quit_toko() {
  keys Escape
  wait_has "Keluar?"
  keys Enter
  [ "$(wait_exit)" = 0 ] || fail "toko did not end with status 0"
  end_session
}
open_lookup() {
  keys L
  wait_has "Kode / Barcode"
}

start_toko "$work/shop"

# --- a barcode (M_URT) finds its item, whatever the order of the indexes.
open_lookup
keys "$(field 7 M_URT)" Enter
wait_has "Nama    : $(field 7 M_NAMA)"
keys Escape
wait_has "Kode / Barcode"

# --- a scanner's two codes typed at once: the second is read whole.
keys "$(field 2 M_SKU)" Enter "$(field 3 M_SKU)" Enter
wait_has "Nama    : $(field 3 M_NAMA)"
screen_text | grep -q "tidak ada" && fail "a scanned code was not found"
keys Escape
wait_has "Kode / Barcode"

# --- a delete after a hot key: the item shown, not the first record.
before=$(deleted)
[[ " $before" != *" 5 "* && " $before" != *" 6 "* ]] || fail "the demo's items 5 or 6 are deleted: $before"
keys "$(field 5 M_SKU)" Enter
wait_has "Nama    : $(field 5 M_NAMA)"
keys F6
wait_has "HARGA"
keys Escape
wait_has "Nama    : $(field 5 M_NAMA)"
keys DC
wait_has "Delete"
keys Y
gone "Nama    : $(field 5 M_NAMA)"  # the next item in code order, once deleted
[ "$(deleted)" = "$(with 5)" ] || fail "deleted records: \"$(deleted)\", wanted record 5 besides \"$before\""
# ... and once more with the hot key inside the question itself.
keys Escape
wait_has "Kode / Barcode"
keys "$(field 6 M_SKU)" Enter
wait_has "Nama    : $(field 6 M_NAMA)"
keys DC
wait_has "Delete"
keys F6
wait_has "HARGA"
keys Escape
wait_has "Delete"
keys Y
gone "Nama    : $(field 6 M_NAMA)"
[ "$(deleted)" = "$(with 5 6)" ] || fail "deleted records: \"$(deleted)\", wanted records 5 and 6 besides \"$before\""
# An item already deleted is not deleted again, and says so.
keys Escape
wait_has "Kode / Barcode"
keys "$(field 5 M_SKU)" Enter
wait_has "(dihapus)"
keys DC
wait_has "sudah dihapus"
keys Enter
gone "sudah dihapus"
keys Escape
wait_has "Kode / Barcode"
keys Escape
wait_gone 4 "Lihat Barang"

# --- a second label: the code typed is the whole code, no old digits after it.
keys B
wait_has "Jumlah label"
keys "$(field 2 M_SKU)" Enter 0 4 Y 0 1
wait_has "Pratinjau: label.png"
keys Enter
gone "Pratinjau: label.png"
keys 1 2 3 4 Enter 0 4 Y 0 1
wait_has "Pratinjau: label.png"
keys Enter
gone "Pratinjau: label.png"
grep -qa '\*1234\*' "$work/shop/label.prn" || fail "the second label does not read *1234*"
grep -qa "1234$(field 2 M_SKU | cut -c5-)" "$work/shop/label.prn" && fail "the second label kept the first code's digits"
if command -v zbarimg >/dev/null; then
  read=$(zbarimg -q --raw -Sdisable -Scode39.enable "$work/shop/label.png" 2>/dev/null)
  [ "$read" = "1234" ] || fail "the second label's preview reads \"$read\""
fi
keys Escape
wait_gone 11 "Jumlah label"
quit_toko

# --- a shop without its stock table opens; the entries that need it say so.
start_toko "$work/nostock"
for letter in L D S; do
  keys "$letter"
  wait_has "indistk.dbf tidak ada"
  keys Enter
  gone "indistk.dbf tidak ada"
done
screen_text | grep -q "Alias does not exist" && fail "an alert instead of the message"
quit_toko
[ -e "$work/nostock/indistk.dbf" ] && fail "a stock table was made"

echo "toko item faults: all passed"
