#!/usr/bin/env bash
# The label entry in a terminal: a code, height or count it cannot print is
# refused with what it allows and nothing reaches the printer; copies come
# out as labels, one under the other with paper between them, as prnview
# draws the bytes sent.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/toko_lib.sh" "${1:-}" prnview

demo_shop 50 IDLE=0 PRNT=label.prn
start_session "$work/shop" "${ENV[@]}" -- "$toko"
wait_has "Ubah Kategori"

# fill CODE HEIGHT TEXT COPIES: the entry opened and its four fields typed
# (the last three fill their fields, which ends the form). Once a label was
# printed the entry first offers it again: a new one is chosen.
fill() {
  local end=$((SECONDS + E2E_DEADLINE))
  keys B
  until screen_text | grep -qF "Jumlah label"; do
    ((SECONDS < end)) || fail "the label entry does not open"
    if screen_text | grep -qF "Label baru"; then keys Down Enter; wait_gone 12 "Label baru"; fi
    sleep 0.05
  done
  keys -l "$1"
  keys Enter
  keys -l "$2$3$4"
}
close_entry() {
  keys Escape
  wait_gone 11 "Jumlah label"
}

# code | height | text | copies | the message box
faults=(
  " |04|Y|01|Kode belum diisi"
  "C#42|04|Y|01|Kode hanya boleh angka 0-9, huruf A-Z, spasi dan - . \$ / + %"
  "A*B|04|Y|01|Kode hanya boleh angka 0-9"
  "C-42|03|Y|01|Tinggi harus genap, 2 sampai 24"
  "C-42|26|Y|01|Tinggi harus genap, 2 sampai 24"
  "C-42|00|Y|01|Tinggi harus genap, 2 sampai 24"
  "C-42|04|Y|00|Jumlah label 1 sampai 99"
  "C-42|04|Y|-1|Jumlah label 1 sampai 99"
)
for f in "${faults[@]}"; do
  IFS='|' read -r code height text copies want <<<"$f"
  rm -f "$work/shop/label.prn"
  fill "$code" "$height" "$text" "$copies"
  wait_has "$want"
  keys Enter
  wait_gone 22 "$want"
  wait_has "Jumlah label"
  close_entry
  [ -e "$work/shop/label.prn" ] && fail "code $code height $height copies $copies: something was printed"
done

# text | copies: the labels the preview shows, each its bars (and text) with
# at least a line (36/216 inch) of paper before the next, at one pitch.
for c in "Y|03" "T|02"; do
  IFS='|' read -r text copies <<<"$c"
  rm -f "$work/shop/label.prn" "$work/shop/label.png"
  fill "C-42" 04 "$text" "$copies"
  wait_has "Pratinjau: label.png"
  keys Enter
  wait_gone 22 "Pratinjau"
  close_entry
  "$prnview" --scale 1 "$work/shop/label.prn" "$work/page.png" 2>/dev/null || fail "prnview failed"
  python3 "$here/png_bands.py" "$work/page.png" >"$work/bands" || fail "the preview cannot be read"
  # Bars are the tall runs of ink (four bands of 18/216 inch), text the low ones.
  verdict=$(awk -v copies="$copies" '
    { if ($2 - $1 >= 40) { starts[++n] = $1; if (n > 1 && $1 - last_end < 36) touching = 1 } last_end = $2 }
    END {
      if (n != copies) { print "labels: " n; exit }
      if (touching) { print "a label touches the one before"; exit }
      for (i = 3; i <= n; i++) if (starts[i] - starts[i-1] != starts[2] - starts[1]) { print "pitch differs"; exit }
      print "ok"
    }' "$work/bands")
  [ "$verdict" = ok ] || fail "text $text, $copies copies: $verdict ($(tr '\n' ' ' <"$work/bands"))"
done

keys Escape
wait_has "Keluar?"
keys Enter
[ "$(wait_exit)" = 0 ] || fail "toko did not end with status 0"
echo "toko labels: all passed"
