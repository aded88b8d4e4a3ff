#!/usr/bin/env bash
# Opname Stok in a real terminal on the demo shop: a count entered in
# cartons and pieces becomes the item's shop stock (I_PCSTK), after a wait
# shown on the bottom row while another program holds the stock record, or
# in a new stock record for an item that had none. STKLOG.dbf holds one
# record per count, and every index of the stock table stays sound.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/toko_lib.sh" "${1:-}"

demo_shop 300 IDLE=0 KONSOL=gudang
# stock SKU: "RECNO PIECES" of the item's stock record, nothing without one.
stock() {
  "$dbftool" dump "$work/shop/indistk" | awk -F'\t' -v s="$1" 'NR == 1 { for (i = 1; i <= NF; i++) c[$i] = i }
    NR > 1 && $2 != "*" && $c["I_SKU"] == s { gsub(/ /, "", $c["I_PCSTK"]); print $1, $c["I_PCSTK"]; exit }'
}
with_stock=$("$dbftool" dump "$work/shop/indistk" | sed -n 4p | cut -f3)
without=$(python3 - "$work/shop" "$dbftool" <<'PY'
import subprocess, sys
def rows(t):
    out = subprocess.run([sys.argv[2], "dump", sys.argv[1] + "/" + t], capture_output=True, text=True).stdout
    r = [l.split("\t") for l in out.splitlines()]
    return {n: i for i, n in enumerate(r[0])}, r[1:]
ic, stock = rows("indistk")
mc, items = rows("MASTPOS")
have = {r[ic["I_SKU"]].strip() for r in stock}
print(next(r[mc["M_SKU"]].strip() for r in items if r[1] != "*" and r[mc["M_SKU"]].strip() not in have))
PY
)
[ -n "$with_stock" ] && [ -n "$without" ] || { echo "FAIL: no items to count"; exit 1; }
read -r held_recno before < <(stock "$with_stock")

start_session "$work/shop" "${ENV[@]}" -- "$toko"
wait_has "Ubah Kategori"
# SKU | held by another program | pieces a carton, cartons, pieces | the count
cases=(
  "$with_stock|held|24 3 5|77"
  "$without||12 2 0|24"
)
for c in "${cases[@]}"; do
  IFS='|' read -r sku held entry count <<<"$c"
  read -r per cartons pieces <<<"$entry"
  if [ -n "$held" ]; then
    python3 "$here/hold_lock.py" "$work/shop/indistk.dbf" $((1000000000 + held_recno)) 600 "$work/held" &
    holder=$!
    for _ in $(seq 500); do [ -e "$work/held" ] && break; sleep 0.02; done
    [ -e "$work/held" ] || fail "no lock holder"
  fi
  keys O
  wait_has "Kode / Barcode / Nama"
  keys "$sku" Enter
  wait_row 15 27 "1 karton     ="
  keys $(echo "$per" | sed 's/./& /g') Enter Enter $(echo "$cartons" | sed 's/./& /g') Enter \
    $(echo "$pieces" | sed 's/./& /g') Enter
  wait_row 17 52 "Benar?"
  keys Y
  if [ -n "$held" ]; then
    wait_row 24 1 "Menunggu barang $sku"
    kill "$holder"
    wait "$holder" 2>/dev/null
    holder=""
  fi
  wait_has "Stok $sku:"
  wait_has "-> $count pcs"
  keys Enter
  wait_gone 12 "Stok $sku:"
  keys Escape
  wait_gone 4 "Opname Stok"
  [ "$(stock "$sku" | cut -d' ' -f2)" = "$count" ] || fail "the stock of $sku is not $count: $(stock "$sku")"
done
keys Escape
wait_has "Keluar?"
keys Enter
[ "$(wait_exit)" = 0 ] || fail "toko did not end with status 0"
end_session

"$dbftool" dump "$work/shop/STKLOG" >"$work/trail" || fail "dbftool cannot read the trail"
got=$(tail -n +2 "$work/trail" | awk -F'\t' 'NR == 1 {} { for (i = 3; i <= NF; i++) gsub(/^ +| +$/, "", $i); print $5 "|" $6 "|" $7 "|" $8 }')
want=$(printf '%s|%s|77|gudang\n%s|0|24|gudang' "$with_stock" "$before" "$without")
[ "$got" = "$want" ] || fail "the trail is not the two counts: $got"
for index in indistk indistk1 indistk2; do
  "$dbftool" check "$work/shop/indistk" "$work/shop/$index" >"$work/check.out" 2>&1 ||
    fail "dbftool check $index: $(head -3 "$work/check.out")"
done
"$dbftool" doctor "$work/shop" >"$work/doctor.out" || fail "the shop is not sound: $(head -5 "$work/doctor.out")"
echo "toko stock count: all passed"
