#!/usr/bin/env bash
# The console's screens in a terminal: one item's price as the same text on
# every screen that shows it; Left and Right crossing the menu's columns;
# every entry, taken to its end, giving the main screen back whole (text and
# colours), its panel never beside pieces of the menu.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/toko_lib.sh" "${1:-}"

demo_shop 200 IDLE=0 PRNT=label.prn
start_session "$work/shop" "${ENV[@]}" -- "$toko"
wait_has "Ubah Kategori"

colours() { tmx capture-pane -p -e -t "$E2E_SESSION"; }
# settled: the menu with the bar on its first entry, once it stands still.
settled() {
  local a b end=$((SECONDS + E2E_DEADLINE))
  keys Home
  while ((SECONDS < end)); do
    a=$(colours); sleep 0.1; b=$(colours)
    [ "$a" = "$b" ] && [[ "$a" == *"Eject Kertas"* ]] && [[ "$a" == *"Daftar harga barang"* ]] && { echo "$a"; return 0; }
  done
  fail "the menu does not settle (${step:-})"
}
# run_keys KEY...: keys in turn; wait:TEXT waits for TEXT (a dot for a
# blank) and then runs the checks named in $during, gone:TEXT until a message
# is gone (a key sent sooner may be dropped with it), text:WORD types WORD as it stands;
# an Esc is followed only once the screen took it.
during=""
run_keys() {
  local k t before end
  for k in "$@"; do
    case "$k" in
      wait:*)
        t=${k#wait:}
        wait_has "${t//./ }"
        for t in $during; do $t; done ;;
      gone:*)
        t=${k#gone:}
        end=$((SECONDS + E2E_DEADLINE))
        while screen_text | grep -qF "${t//./ }"; do ((SECONDS < end)) || fail "\"$t\" stays (${step:-})"; sleep 0.05; done ;;
      text:*) keys -l "${k#text:}" ;;
      Escape)
        before=$(colours); keys Escape; end=$((SECONDS + E2E_DEADLINE))
        while [ "$(colours)" = "$before" ]; do ((SECONDS < end)) || fail "Esc changed nothing (${step:-})"; sleep 0.05; done ;;
      *) keys "$k" ;;
    esac
  done
}

# --- one price, one text: the item of the price list's first row on each
# screen that shows its price, against M_SELL in the table.
keys F6
wait_has "HARGA"
end=$((SECONDS + E2E_DEADLINE))
until row=$(screen_text | grep -m1 -E "│ *[0-9,]+│ *[0-9]+│[0-9]"); do
  ((SECONDS < end)) || fail "no item row in the price list"
  sleep 0.05
done
sku=$(awk -F'│' '{ gsub(/ /, "", $6); print $6 }' <<<"$row")
[ -n "$sku" ] || fail "no item row in the price list"
keys Escape
wait_has "Eject Kertas"
price=$("$dbftool" dump "$work/shop/MASTPOS" | awk -F'\t' -v sku="$sku" '
  NR == 1 { for (i = 1; i <= NF; i++) { if ($i == "M_SKU") s = i; if ($i == "M_SELL") p = i } next }
  $s == sku { print $p; exit }')
want=$(python3 -c "import sys; print(f'{round(float(sys.argv[1])):,}')" "$price")
[ "$want" != "${want/,/}" ] || fail "item $sku's price $price has no thousands: pick another item"
# screen | keys to it | the text before the price on its row | keys back
screens=(
  "price list|F6 wait:HARGA wait:│$sku|│|Escape"
  "item card|L wait:Kode text:$sku Enter wait:Krt/Box/Pcs|Harga   : |Escape wait:Kode Escape"
  "label entry|B wait:Jumlah text:$sku Enter text:04Y01 wait:Pratinjau|Harga        : |Enter gone:Pratinjau Escape"
  "price list's item|D wait:HARGA Escape wait:Label.barang|Harga: |Escape"
)
for s in "${screens[@]}"; do
  IFS='|' read -r name to lead back <<<"$s"
  step="$name"
  # shellcheck disable=SC2086
  run_keys $to
  if [ "$name" = "price list" ]; then
    shown=$(screen_text | grep -F "│$sku" | awk -F'│' '{ gsub(/ /, "", $4); print $4 }')
  else
    shown=$(screen_text | grep -oE "${lead}[^ ]+" | head -1 | sed "s/^${lead}//")
  fi
  [ "$shown" = "$want" ] || fail "$name shows item $sku's price as \"$shown\", wanted \"$want\""
  # shellcheck disable=SC2086
  run_keys $back
  wait_has "Eject Kertas"
done

# --- Left and Right cross to the entry on the same row of the other column.
# keys from the first entry | the help of the entry the bar ends on
moves=(
  "Right|Stok setelah faktur terakhir"
  "Right Right|Catatan (Alt+F2)"
  "Right Right Right|Catatan (Alt+F2)"
  "Right Left|Daftar harga barang (F6)"
  "Left|Daftar harga barang (F6)"
  "Down Down Right|Hitung ulang kategori semua barang"
  "End Left|Periksa file, bangun ulang index"
  "Down Down Down Down Right Right|Kalkulator (Alt+F1)"
)
for m in "${moves[@]}"; do
  IFS='|' read -r ks help <<<"$m"
  step="moves $ks"
  settled >/dev/null
  # shellcheck disable=SC2086
  keys $ks
  wait_row 24 35 "$help"
done

# --- every entry to its end, then the main screen as it was.
# no_pieces: no piece of the menu left beside an entry's panel, as the "D"
# of a half-covered "Daftar Harga" against the panel's left edge.
no_pieces() {
  local piece
  piece=$(screen_text | grep -nE "[[:alnum:]][│┌└]|[│┐┘][[:alnum:]]") &&
    fail "a piece of the menu beside the panel: $piece (${step:-})"
  return 0
}
# frame_behind: the main screen's frame and date around what the entry shows.
frame_behind() {
  [[ "$(screen_row 0)" == ╔*╗ ]] && [[ "$(screen_row 23)" == ╚*╝ ]] && screen_row 24 | grep -q "Desember\|Januari\|[a-z] 20[0-9][0-9]" ||
    fail "the main screen is not behind the entry (${step:-})"
}
# letter | shown | keys to the entry's end | checks on each screen waited for
entries=(
  "D|HARGA|Escape wait:Label.barang Escape|no_pieces"
  "L|Kode / Barcode|text:$sku Enter wait:Krt/Box/Pcs Escape wait:Kode Escape|no_pieces"
  "L|Kode / Barcode|text:ZZZ Enter wait:tidak.ada x gone:tidak.ada Escape|no_pieces"
  "L|Kode / Barcode|F6 wait:HARGA Escape wait:Kode Escape|"
  "B|Ulang.label.terakhir|Down Enter wait:Jumlah text:$sku Enter text:04Y01 wait:Pratinjau Enter gone:Pratinjau Escape|no_pieces"
  "B|Ulang.label.terakhir|Down Enter wait:Jumlah text:ZZZ Enter text:03Y01 wait:Tinggi.harus.genap Enter gone:Tinggi.harus.genap Escape|no_pieces"
  "O|Kode./.Barcode./.Nama|Escape|"
  "R|Kode.barang.atau.tanggal|Escape|"
  "S|PERSEDIAAN STOCK|Escape|"
  "G|Change Date|Escape wait:Valid? Escape Enter|"
  "U|Valid?|Down Enter wait:barang.berubah Enter|frame_behind no_pieces"
  "P|Bangun ulang index|Down Enter wait:End.Of.Indexing Enter gone:End.Of.Indexing Escape|"
  "K|│Esc│|Escape|"
  "N|╘══════════════════════════════╛|Escape|"
  "H|SETTING PRINTER|Escape|"
  "I|STOK OPNAME|Escape|"
  "E|Eject Kertas||"
)
for e in "${entries[@]}"; do
  IFS='|' read -r letter shows to check <<<"$e"
  step="entry $letter ${to%% *}"
  before=$(settled)
  keys "$letter"
  run_keys "wait:$shows"
  during=$check
  # shellcheck disable=SC2086
  run_keys $to
  during=""
  end=$((SECONDS + E2E_DEADLINE))
  keys Home
  until [ "$(colours)" = "$before" ]; do
    ((SECONDS < end)) || { echo "--- wanted:"; echo "$before"; fail "the main screen is not whole after ${step}"; }
    sleep 0.05; keys Home
  done
done

keys Escape
wait_has "Keluar?"
keys Enter
[ "$(wait_exit)" = 0 ] || fail "toko did not end with status 0"
echo "toko screens: all passed"
