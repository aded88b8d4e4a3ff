#!/usr/bin/env bash
# The shop's console in a real terminal on the demo shop: every entry of the
# menu reached and left with Esc, the hot keys from the menu and from inside
# an entry's wait, the stock display after idle time, a barcode label read
# back from its preview, the category batch against kategori --unattended,
# and the settings file.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
toko="$build/bin/toko"
dbftool="$build/bin/dbftool"
kategori="$build/bin/kategori"
for x in "$toko" "$dbftool" "$kategori"; do [ -x "$x" ] || { echo "$x not built"; exit 1; }; done
work=$(mktemp -d)
trap 'end_session; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
ENV=(LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color)

"$dbftool" demo "$work/shop" --items 300 >/dev/null || { echo "FAIL: demo"; exit 1; }
cp -r "$work/shop" "$work/copy"

# --- the settings file: never written by a run, a wrong value named with its line.
"$toko" --shop "$work/shop" </dev/null >/dev/null 2>"$work/err"
[ -e "$work/shop/toko.conf" ] && fail "a run wrote toko.conf"
"$toko" --help | grep -q "IDLE" || fail "toko --help lists no settings"
cases=(
  "IDLE=soon|line 1: IDLE=soon is wrong"
  "DATE=2024-02-30|line 1: DATE=2024-02-30 is wrong"
  "COLOR=|line 1: COLOR= is wrong"
  "# fine\nPAPER=A4|line 2: unknown setting PAPER"
  "# fine\n\nno equals sign|line 3: \"no equals sign\" is no KEY=VALUE"
)
for c in "${cases[@]}"; do
  IFS='|' read -r text want <<<"$c"
  printf "$text\n" >"$work/shop/toko.conf"
  "$toko" --shop "$work/shop" </dev/null >/dev/null 2>"$work/err"
  status=$?
  [ "$status" = 2 ] || fail "settings \"$text\": status $status"
  grep -qF "toko.conf $want" "$work/err" || fail "settings \"$text\": got $(cat "$work/err")"
done
# An index out of order for the table care: the first two keys of GROUP.ntx swapped.
python3 - "$work/shop/GROUP.ntx" <<'PY'
import struct, sys
with open(sys.argv[1], "r+b") as f:
    f.seek(4); root = struct.unpack("<I", f.read(4))[0]
    f.seek(root + 2); a, b = struct.unpack("<HH", f.read(4))
    f.seek(root + 2); f.write(struct.pack("<HH", b, a))
PY
"$dbftool" doctor "$work/shop" >/dev/null && fail "the damaged index is not found"
# The console from here on: no idle display, labels to a file in the shop.
{ echo "IDLE=0"; echo "PRNT=label.prn"; } >"$work/shop/toko.conf"

# menu_screen: the menu once it stands still.
menu_screen() {
  local a b end=$((SECONDS + E2E_DEADLINE))
  while ((SECONDS < end)); do
    a=$(screen_text); sleep 0.1; b=$(screen_text)
    [ "$a" = "$b" ] && [[ "$a" == *"Eject Kertas"* ]] && { echo "$a"; return 0; }
  done
  fail "the menu does not settle"
}
# wait_screen TEXT: until the whole screen is TEXT again.
wait_screen() {
  local end=$((SECONDS + E2E_DEADLINE))
  while ((SECONDS < end)); do
    [ "$(screen_text)" = "$1" ] && return 0
    sleep 0.05
  done
  echo "--- wanted:" >&2; echo "$1" >&2
  fail "the menu is not back as it was (${step:-})"
}

# press KEY: the key, then until the screen (colours included) shows it was
# taken, so that an Esc is never read together with the next key.
press() {
  local before end=$((SECONDS + E2E_DEADLINE))
  before=$(tmx capture-pane -p -e -t "$E2E_SESSION")
  keys "$1"
  while ((SECONDS < end)); do
    [ "$(tmx capture-pane -p -e -t "$E2E_SESSION")" != "$before" ] && return 0
    sleep 0.05
  done
  fail "key $1 changed nothing (${step:-})"
}

start_session "$work/shop" "${ENV[@]}" -- "$toko"
wait_has "Ubah Kategori"
wait_has "Desember"  # HARI's day and date on the bottom row
screen_row 24 | grep -qE "^ (Senin|Selasa|Rabu|Kamis|Jumat|Sabtu|Minggu)," || fail "no day on row 24"
# The bottom row tells what the entry under the bar does.
wait_row 24 35 "Daftar harga barang"
keys Down
wait_row 24 35 "Cari barang"
keys Up
wait_row 24 35 "Daftar harga barang"

# Each entry by its letter: what it shows, and the keys that leave it
# ("wait:TEXT" waits for TEXT between keys).
entries=(
  "D|HARGA|Escape wait:kembali Escape"
  "L|Kode / Barcode|Escape"
  "B|Jumlah label|Escape"
  "O|Kode / Barcode / Nama|Escape"
  "R|Kode barang atau tanggal|Escape"
  "S|PERSEDIAAN STOCK|Escape"
  "G|Change Date|Escape wait:Valid? Escape Enter"
  "U|Valid?|Escape Enter"
  "P|Bangun ulang index|Escape"
  "K|│Esc│|Escape"
  "N|╘══════════════════════════════╛|Escape"
  "H|SETTING PRINTER|Escape"
  "I|STOK OPNAME|Escape"
)
for e in "${entries[@]}"; do
  IFS='|' read -r letter shows leave <<<"$e"
  step="entry $letter"
  keys Home
  sleep 0.2
  keys Up  # the bar on the first entry, the screen settled
  before=$(menu_screen)
  keys "$letter"
  wait_has "$shows"
  for k in $leave; do
    case "$k" in
      wait:*) wait_has "${k#wait:}" ;;
      *) press "$k" ;;
    esac
  done
  # the menu comes back with the bar on the entry chosen; Home puts it first
  # once the entry is gone (an Esc read together with the next key would be
  # another key)
  end=$((SECONDS + E2E_DEADLINE))
  while screen_text | grep -qF -- "$shows"; do
    ((SECONDS < end)) || fail "entry $letter still open"
    sleep 0.05
  done
  keys Home
  wait_screen "$before"
done
# --- table care: the finding listed, the index rebuilt, the folder sound.
step="table care"
keys P
wait_has "GROUP.ntx: "
# The findings in the menus' language, the rebuild offered on the screen.
wait_has "GROUP.ntx: halaman 0x"
screen_text | grep -qF "tidak urut" || fail "the finding is not said in the menus' language"
screen_text | grep -qF "bangun ulang: pilih index ini di bawah" || fail "no rebuild offered for the finding"
screen_text | grep -qE "out of order|dbftool reindex" && fail "the care shows the examination's English"
# G takes the first prompt beginning with G or g: GROUP.ntx, or glacc.ntx
# (sound, rebuilt all the same) where the list puts it first; then the next
# prompt is GROUP.ntx.
keys G
wait_has "End Of Indexing"
keys Enter
end=$((SECONDS + E2E_DEADLINE))
while screen_text | grep -qF "End Of Indexing"; do ((SECONDS < end)) || fail "the rebuild's message stays"; sleep 0.05; done
until screen_text | grep -qF -e "semua baik" -e "GROUP.ntx: "; do
  ((SECONDS < end)) || fail "the table care did not come back"; sleep 0.05
done
if ! screen_text | grep -qF "semua baik"; then
  keys Down Enter
  wait_has "End Of Indexing"
  keys Enter
fi
wait_has "semua baik"
press Escape
"$dbftool" doctor "$work/shop" >"$work/doctor.out" || fail "not sound after the rebuild: $(head -3 "$work/doctor.out")"
end=$((SECONDS + E2E_DEADLINE))
while screen_text | grep -qF "Bangun ulang"; do ((SECONDS < end)) || fail "table care still open"; sleep 0.05; done

# The paper advance has no screen: line feeds in the printer's file.
keys E
end=$((SECONDS + E2E_DEADLINE))
until [ "$(tr -cd '\n' <"$work/shop/label.prn" 2>/dev/null | wc -c)" -gt 10 ]; do
  ((SECONDS < end)) || fail "no paper advance in label.prn after Eject Kertas"
  sleep 0.05
done

# --- hot keys from the menu.
keys Home
sleep 0.2
before=$(menu_screen)
keys M-F1
wait_has "│Esc│"
keys Escape
wait_screen "$before"
keys F6
wait_has "HARGA"
keys Escape
wait_screen "$before"

# --- hot keys inside an entry's own wait (the look-up form), and the look-up itself.
keys L
wait_has "Kode / Barcode"
inside=$(screen_text)
keys M-F1
wait_has "│Esc│"
keys Escape
wait_screen "$inside"
keys F6
wait_has "HARGA"
keys Escape
wait_screen "$inside"
sku=$("$dbftool" dump "$work/copy/MASTPOS" | sed -n 2p | cut -f14)
keys "$sku" Enter
wait_has "Krt/Box/Pcs"
wait_has "Nama    : $("$dbftool" dump "$work/copy/MASTPOS" | sed -n 2p | cut -f4 | sed 's/ *$//')"
keys Escape
wait_has "Kode / Barcode"
keys Escape
wait_gone 4 "Lihat Barang"
keys Home
wait_screen "$before"

# --- a barcode label to the file, its preview read back.
keys B
wait_has "Jumlah label"
keys C - 4 2 Enter 0 4 Y 0 1
wait_has "Pratinjau: label.png"
keys Enter
wait_has "Jumlah label"
keys Escape
wait_gone 11 "Jumlah label"
[ -s "$work/shop/label.png" ] || fail "no preview written"
if command -v zbarimg >/dev/null; then
  read=$(zbarimg -q --raw -Sdisable -Scode39.enable "$work/shop/label.png" 2>/dev/null)
  [ "$read" = "C-42" ] || fail "label read back as \"$read\""
else
  echo "zbarimg not installed: label read-back skipped"
fi

# --- the category batch: the same table as kategori --unattended on the copy.
keys Home
sleep 0.2
keys U
wait_has "Valid?"
keys Down Enter  # Yes
wait_has "barang berubah"
summary=$(screen_text | grep -o "[0-9]* dari [0-9]* barang berubah")
table=$(screen_text)
keys Enter
(cd "$work/copy" && "$kategori" --unattended >"$work/kategori.out") || fail "kategori --unattended failed"
grep -qxF "$(awk '{print $1 " of " $3 " items changed"}' <<<"$summary")" "$work/kategori.out" ||
  fail "toko said \"$summary\", kategori: $(head -1 "$work/kategori.out")"
# Each code with its count, as kategori counts them, and a bar beside it.
while read -r code count; do
  grep -qE "(^|[^0-9A-Za-z])$code +$count █" <<<"$table" || fail "the table lacks code $code with $count items and a bar"
done < <(sed -n '/^code  items$/,/^total/p' "$work/kategori.out" | sed '1d;$d')
for t in "$work/shop" "$work/copy"; do "$dbftool" dump "$t/MASTPOS" >"$t.dump"; done
cmp -s "$work/shop.dump" "$work/copy.dump" || fail "MASTPOS differs from kategori's on the copy"

# --- Esc at the menu asks first; No stays, Yes ends.
keys Escape
wait_has "Keluar?"
keys Up Enter
# The box stands by the bar, wherever the bar is: gone from the whole screen.
end=$((SECONDS + E2E_DEADLINE))
while screen_text | grep -qF "Keluar?"; do ((SECONDS < end)) || fail "Keluar? stays after No"; sleep 0.05; done
keys Escape
wait_has "Keluar?"
keys Enter
[ "$(wait_exit)" = 0 ] || fail "toko did not end with status 0"
end_session

# --- the stock display after the idle time, and a key back to the menu.
{ echo "IDLE=1"; } >"$work/shop/toko.conf"
start_session "$work/shop" "${ENV[@]}" -- "$toko"
wait_has "Ubah Kategori"
E2E_DEADLINE=$((E2E_DEADLINE + 10)) wait_has "PERSEDIAAN STOCK"
keys x
wait_has "Ubah Kategori"
end_session

echo "toko: all passed"
