#!/usr/bin/env bash
# toko's item look-up by part of a name, in a real terminal on the demo
# shop: one match opens the card, several the pick list (ordered by name,
# Enter opens the card of the item under the bar), none says so. What
# matches is worked out from the table's dump, not from toko.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/toko_lib.sh" "${1:-}"

demo_shop 300 IDLE=0
"$dbftool" dump "$work/shop/MASTPOS" >"$work/items.tsv"

# matches TEXT: the codes of the items not deleted whose name holds TEXT or
# whose code or barcode begins with it, by name then code.
matches() {
  python3 - "$work/items.tsv" "$1" <<'PY'
import sys
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1], encoding="utf-8")]
head, want = rows[0], sys.argv[2].upper()
c = {n: i for i, n in enumerate(head)}
found = [(r[c["M_NAMA"]].ljust(30) + r[c["M_SKU"]].ljust(8), int(r[0]), r[c["M_SKU"]].strip())
         for r in rows[1:] if r[1] != "*" and (want in r[c["M_NAMA"]].upper()
         or r[c["M_SKU"]].startswith(want) or r[c["M_URT"]].startswith(want))]
for _, _, sku in sorted(found):
    print(sku)
PY
}
# A piece of a name that only one item holds, and a word several hold.
one=$(python3 - "$work/items.tsv" <<'PY'
import sys
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1], encoding="utf-8")]
c = {n: i for i, n in enumerate(rows[0])}
names = [r[c["M_NAMA"]].upper() for r in rows[1:] if r[1] != "*"]
for n in names:
    for w in n.split():
        if len(w) >= 5 and w.isalpha() and sum(w in m for m in names) == 1:
            print(w.lower()); sys.exit(0)
PY
)
[ -n "$one" ] || { echo "FAIL: the demo shop has no name piece of one item"; exit 1; }
several=susu
mapfile -t listed < <(matches "$several")
((${#listed[@]} >= 3)) || { echo "FAIL: only ${#listed[@]} items hold $several"; exit 1; }
[ "$(matches "$one" | wc -l)" = 1 ] || { echo "FAIL: $one is not one item's"; exit 1; }

start_session "$work/shop" "${ENV[@]}" -- "$toko"
wait_has "Ubah Kategori"
keys L
wait_has "Kode / Barcode / Nama"

# TYPED | what the screen shows then | keys that go back to the prompt
cases=(
  "$one|Kode    : $(matches "$one")|Escape"
  "$several|${#listed[@]} barang   Enter lihat|Down Enter;Kode    : ${listed[1]};Escape"
  "xqzq|Barang XQZQ tidak ada|Enter"
)
for c in "${cases[@]}"; do
  IFS='|' read -r typed shows back <<<"$c"
  keys "$typed" Enter
  wait_has "$shows"
  IFS=';' read -r -a steps <<<"$back"
  keys ${steps[0]}
  if ((${#steps[@]} > 1)); then
    wait_has "${steps[1]}"
    keys ${steps[2]}
  fi
  wait_has "Kode / Barcode / Nama"
  wait_gone 8 "Kode    :"
done

# The pick list: the lines by name, each with the item's code first.
keys "$several" Enter
wait_has "${#listed[@]} barang"
for i in 0 1 2; do
  line=$(screen_row $((6 + i)))
  [ "${line:3:8}" = "${listed[$i]}" ] ||
    fail "line $((i + 1)) of the pick list is not item ${listed[$i]}"
done
keys Escape
wait_gone 20 "barang   Enter lihat"
wait_has "Kode / Barcode / Nama"
keys Escape
wait_gone 4 "Lihat Barang"
keys Escape
wait_has "Keluar?"
keys Enter
[ "$(wait_exit)" = 0 ] || fail "toko did not end with status 0"
end_session
echo "toko item search: all passed"
