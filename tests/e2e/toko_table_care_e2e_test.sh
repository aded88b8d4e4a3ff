#!/usr/bin/env bash
# Table care while another console works on the shop: the rebuild of an
# index whose table the other holds (the item master) is refused at once,
# naming the table and the other program, before any try of its own; once
# the other console has ended, the same rebuild runs. Then a damaged shop:
# its findings said in the menus' language.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/toko_lib.sh" "${1:-}"

demo_shop 50 IDLE=0
start_session "$work/shop" "${ENV[@]}" -- "$toko"
tmx new-session -d -s second -x 80 -y 25 -c "$work/shop" \
  sh -c '"$@"; echo $? >"$0"' "$work/second.status" env "${ENV[@]}" "$toko"
on() { local s=$1; shift; E2E_SESSION=$s "$@"; }  # on SESSION COMMAND...: in that console
on e2e wait_has "Ubah Kategori"
on second wait_has "Ubah Kategori"

keys P
wait_has "Bangun ulang index"
# The item master's index keeps its file: no rebuild replaced it.
inode() { stat -c %i "$work/shop/MASTPOS1.ntx"; }
kept=$(inode)
# prompt | the message box, while the other console holds every table it opens
held=(
  "M|MASTPOS.dbf sedang dipakai program lain, coba lagi nanti"
  "Home Enter|Dipakai program lain, coba lagi nanti: "
)
for h in "${held[@]}"; do
  IFS='|' read -r move want <<<"$h"
  # shellcheck disable=SC2086
  keys $move
  wait_has "$want"
  # Several tables: the first named, the rest counted, inside the box.
  [ "$move" = M ] || screen_row 22 | grep -qE "nanti: [A-Za-z]+\.dbf(, [A-Za-z]+\.dbf)* dan [0-9]+ lain +│" ||
    fail "the tables in use do not fit the message box: $(screen_row 22)"
  keys Enter
  wait_gone 22 "$want"
  # The tables nobody holds are rebuilt, each with its message; never a try
  # on a held one.
  end=$((SECONDS + E2E_DEADLINE))
  until screen_row 12 | grep -qF "Bangun ulang index" && ! screen_row 22 | grep -q "[A-Za-z]"; do
    ((SECONDS < end)) || fail "the care does not come back ($move)"
    screen_text | grep -qF "in used" && fail "the rebuild tried a held table ($move)"
    if screen_row 22 | grep -qF "End Of Indexing"; then keys Enter; wait_gone 22 "End Of Indexing"; fi
    sleep 0.05
  done
  [ "$(inode)" = "$kept" ] || fail "MASTPOS1.ntx was rebuilt while another console held MASTPOS ($move)"
done

on second keys Escape
on second wait_has "Keluar?"
on second keys Enter
end=$((SECONDS + E2E_DEADLINE))
until [ -s "$work/second.status" ]; do ((SECONDS < end)) || fail "the second console does not end"; sleep 0.05; done
keys M
wait_has "End Of Indexing"
keys Enter
wait_has "Bangun ulang index"
keys Escape
wait_has "Eject Kertas"
keys Escape
wait_has "Keluar?"
keys Enter
[ "$(wait_exit)" = 0 ] || fail "toko did not end with status 0"
end_session

# damage | the finding's line | the line under it
"$dbftool" demo "$work/damaged" --items 50 >/dev/null || fail "demo"
printf 'IDLE=0\n' >"$work/damaged/toko.conf"
rm "$work/damaged/MASTPOS2.ntx"
printf '\x1a' | dd of="$work/damaged/PETAKOD.dbf" bs=1 count=1 conv=notrunc 2>/dev/null
python3 - "$work/damaged/GROUP.ntx" <<'PY2'
import struct, sys
with open(sys.argv[1], "r+b") as f:  # the first two keys of the root swapped
    f.seek(4); root = struct.unpack("<I", f.read(4))[0]
    f.seek(root + 2); a, b = struct.unpack("<HH", f.read(4))
    f.seek(root + 2); f.write(struct.pack("<HH", b, a))
PY2
findings=(
  "index gone|MASTPOS2.ntx: tidak ada: index toko atas M_NAMA dari MASTPOS|bangun ulang: pilih index ini di bawah"
  "keys out of order|GROUP.ntx: halaman 0x[0-9a-f]+: entri [0-9]+ \(record [0-9]+\) tidak urut|bangun ulang: pilih index ini di bawah"
  "table marked|PETAKOD.dbf: bertanda \(byte pertama 0x1A\): tidak bisa dibuka program|bila tidak ada program memakainya: dbftool unmark PETAKOD"
)
start_session "$work/damaged" "${ENV[@]}" -- "$toko"
wait_has "Ubah Kategori"
keys P
wait_has "3 temuan"
for f in "${findings[@]}"; do
  IFS='|' read -r name line remedy <<<"$f"
  screen_text | grep -A1 -E "│ $line +│" | grep -qF "│   $remedy" || fail "$name: not said as \"$line\" / \"$remedy\""
done
screen_text | grep -qE "missing|marked|out of order|reindex|rinciannya" && fail "a finding is left in the examination's English"
keys Escape
wait_has "Eject Kertas"
end_session
echo "toko table care: all passed"
