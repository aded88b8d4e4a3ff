#!/usr/bin/env bash
# toko writes no toko.conf of its own: not into a shop, not into a folder
# that is no shop, and a shop this user may only read still shows its prices
# and says so at a price change.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
toko="$build/bin/toko"
work=$(mktemp -d)
trap 'end_session; chmod -R u+w "$work"; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
"$build/bin/dbftool" demo "$work/shop" --items 60 >/dev/null || { echo "FAIL: demo"; exit 1; }
mkdir "$work/empty"

# Without a terminal, in a shop and in a folder without one: no file left.
for folder in shop empty; do
  "$toko" --shop "$work/$folder" </dev/null >/dev/null 2>&1
  [ -e "$work/$folder/toko.conf" ] && { echo "FAIL: toko.conf written into $folder"; exit 1; }
done

# A shop the user may only read: the menu, the price list with its items,
# Esc out, status 0, nothing written.
[ "$(id -u)" = 0 ] || { echo "not root: the read-only shop is not tried; skipped"; exit 77; }
chmod -R a+rX,a-w "$work/shop"
chmod a+x "$work"
cp -r "$work/shop" "$work/before"
start_session "$work/shop" LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color -- \
  setpriv --reuid=nobody --regid=nogroup --clear-groups sh -c '"$0" 2>"$1"' "$toko" /dev/null
wait_has "Daftar Harga"
keys F6
wait_has "NAMA BARANG"
screen_text | grep -qE "Permission denied|Quit    Retry" && fail "the read-only shop gave an error"
first_item=$(cd "$work/shop" && "$build/bin/dbftool" dump MASTPOS --index MASTPOS2 | sed -n 2p | cut -f4 | cut -c1-12)
wait_has "$first_item"
keys Escape
wait_gone 9 "NAMA BARANG"
# A price change says that the shop may only be read, and writes nothing.
sku=$(cd "$work/shop" && "$build/bin/dbftool" dump MASTPOS | sed -n 2p | cut -f14 | sed 's/ *$//')
keys L
wait_has "Kode / Barcode"
keys "$sku" Enter
wait_has "Kode    : $sku"
keys F2
wait_has "Harga baru"
keys 1 2 3 Enter
wait_has "hanya bisa dibaca"
keys Enter
wait_gone 12 "hanya bisa dibaca"
keys Escape
wait_has "Kode / Barcode"
keys Escape
wait_gone 4 "Lihat Barang"
keys Escape
wait_has "Keluar?"
keys y
status=$(wait_exit)
[ "$status" = 0 ] || fail "status $status"
end_session
[ -e "$work/shop/toko.conf" ] && { echo "FAIL: toko.conf written"; exit 1; }
diff -r "$work/before" "$work/shop" >/dev/null || { echo "FAIL: the read-only shop changed"; exit 1; }
echo "toko in a read-only shop and without one: passed"
