#!/usr/bin/env bash
# The reports in a real terminal: the help screens on fixed dates, the note
# pad, the stock display, barcodes printed to a file and read back from the
# print preview, the paper advance and the price list on the demo shop.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
tk="$build/bin/toolkit"
dbftool="$build/bin/dbftool"
prnview="$build/bin/prnview"
for x in "$tk" "$dbftool" "$prnview"; do [ -x "$x" ] || { echo "$x not built"; exit 1; }; done
work=$(mktemp -d)
holder=""
trap 'end_session; [ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
ENV=(LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color)

# run_tk DIR ARGS...: the toolkit in the pane, standard error to DIR/err; its
# results on the screen after it ends, then its status.
run_tk() {
  local d=$1; shift
  start_session "$d" "${ENV[@]}" -- bash -c '"$0" "$@" 2>err; echo "status=$?"; exec sleep 600' "$tk" "$@"
}
# expect_row ROW COL TEXT: TEXT stands there now.
expect_row() {
  local line
  line=$(screen_row "$1")
  [ "${line:$2:${#3}}" = "$3" ] || fail "row $1, column $2: wanted \"$3\", got \"${line:$2:${#3}}\""
}
wait_file() {  # wait_file FILE TEXT
  local end=$((SECONDS + E2E_DEADLINE))
  while ((SECONDS < end)); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "\"$2\" not in $1 within ${E2E_DEADLINE}s: $(cat "$1" 2>/dev/null)"
}

# --- HELPPRIN: every row; F7 itself ends the wait.
run_tk "$work" call SETKEY -6 HELPPRIN -- HELPPRIN
wait_row 2 7 "SETTING PRINTER LX 300 xx"
rows=("SETTING PRINTER LX 300 xx" "Jika pakai kabel paralel LPT, tidak ada setting"
  "$(printf -- '-%.0s' $(seq 72))" "Jika pakai kabel USB, printer harus disharing"
  "  misal nama printer sharing PRINTER2, ip 192.168.1.10"
  "- Buatkan file NIAGO.BAT untuk menjalankan program, isi NIAGO.bat sbb:"
  "      set NIAGOCFG=F100" '      net use lpt1 \\192.168.1.10\printer2 /persistent:yes'
  "      call NIAGO.exe" "      net use lpt1 /dele" "$(printf -- '-%.0s' $(seq 72))"
  "Jika komputer bukan jaringan (stand alone) buatkan LAN loopback"
  "Windows XP : - Control panel - Add hardware - Next - Yes I have already"
  "             - Next - Add a new hardware device - Next - Install the"
  "               hardware that i manually select  from list (advanced) -"
  "               Next - Network adapter - Next - Microsoft - Microsoft"
  "               loopback adapter - Next - Next"
  "Windows 7  : - Di Run ketik HDWWIZ.EXE terus lanjutkan seperti yg diatas")
for i in "${!rows[@]}"; do expect_row $((i + 2)) 7 "${rows[$i]}"; done
expect_row 1 6 "╒═══"
expect_row 20 6 "╘═══"
keys F7
wait_has "status=0"
end_session

# --- HELPSTK on fixed dates: the date texts of boxes 1 and 2.
# date | SKRG | BLKMRN | AWSKRG | GT | OT
cases=(
  "2024-03-05|05/03/2024|01/02/2024 s/d 29/02/2024|01/03/2024|010324|06/03/2024"
  "2023-03-05|05/03/2023|01/02/2023 s/d 28/02/2023|01/03/2023|010323|06/03/2023"
  "2024-01-01|01/01/2024|01/12/2023 s/d 31/12/2023|01/01/2024|010124|02/01/2024"
  "2024-12-31|31/12/2024|01/11/2024 s/d 30/11/2024|01/12/2024|011224|01/01/2025"
  "2024-08-01|01/08/2024|01/07/2024 s/d 31/07/2024|01/08/2024|010824|02/08/2024"
)
for c in "${cases[@]}"; do
  IFS='|' read -r today skrg blkmrn awskrg gt ot <<<"$c"
  run_tk "$work" call --today "$today" HELPSTK
  wait_row 2 2 "SETIAP HARI BUKA ATAU TUTUP TOKO LAKUKAN"
  expect_row 7 2 "Terus masukan tanggal hari ini $skrg"
  expect_row 2 45 "STOK OPNAME"
  expect_row 3 45 "Misal stok opname tgl $skrg"
  expect_row 7 45 "  tgl $blkmrn"
  expect_row 9 45 "  $awskrg s/d tgl STOK OPNAME"
  expect_row 10 45 "  $skrg"
  expect_row 11 45 "4.Nol kan stok pada tgl $skrg"
  expect_row 13 45 "  Isi ambil file dengan GT$gt"
  expect_row 15 45 "  pada tgl $ot"
  expect_row 17 45 "    Tgl di nolkan : $skrg"
  expect_row 18 45 "    Tgl opname    : $ot"
  box1=("SETIAP HARI BUKA ATAU TUTUP TOKO LAKUKAN " "PROSES STOK" "CARANYA:"
    "Pilih menu MAINTENANCE STOK -> STOK TOKO" "-> 10.#PROSES MAINTENANCE STOK")
  for i in "${!box1[@]}"; do expect_row $((i + 2)) 2 "${box1[$i]}"; done
  box2=("STOK OPNAME" "Misal stok opname tgl $skrg  " "1.Semua transaksi barang masuk dan"
    "  keluar harus sudah diinput" "2.Lakukan proses stok bln kemarin " "  tgl $blkmrn"
    "3.Lakukan proses stok bln sekarang" "  $awskrg s/d tgl STOK OPNAME  " "  $skrg"
    "4.Nol kan stok pada tgl $skrg" "  Pilih 9.Entry nolkan stok auto  "
    "  Isi ambil file dengan GT$gt  " "5.Input hasil hitungan stok opname" "  pada tgl $ot"
    "6.Print laporan stok opname       " "    Tgl di nolkan : $skrg " "    Tgl opname    : $ot   ")
  for i in "${!box2[@]}"; do expect_row $((i + 2)) 45 "$(printf "%-34s" "${box2[$i]}")│"; done
  box3=("UNTUK YG PERTAMA KALI PAKAI PROGRAM INI" "1. Input nama barang di MASTER BARANG"
    "2. Hitung stok yg ada di toko kemudian" "   input di TERIMA BARANG dengan nama"
    "   supplier STOK OPNAME TOKO" "3. Isi harga jual di MASTER BARANG dgn"
    "   cara pilih edit harga" "4. Program siap dipakai unutk transaksi")
  for i in "${!box3[@]}"; do expect_row $((i + 10)) 2 "${box3[$i]}"; done
  expect_row 1 1 "╒═══"
  expect_row 9 1 "╒═══"
  expect_row 8 1 "╘═══"
  expect_row 19 1 "╘═══"
  expect_row 1 44 "╒═══"
  expect_row 19 44 "╘═══"
  keys Enter
  wait_has "status=0"
  end_session
done

# --- The demo shop, for the price list and the stock display.
shop="$work/shop"
"$dbftool" demo "$shop" --items 1000 >/dev/null || fail "dbftool demo failed"

# --- HELPSTK with F6 bound: the price list opens on top and the wait goes on.
run_tk "$shop" call --shop . --today 2024-03-05 SETKEY -5 DAFHRG -- HELPSTK
wait_row 2 2 "SETIAP HARI BUKA ATAU TUTUP TOKO LAKUKAN"
keys F6
wait_row 23 10 "F1=KODE/NAMA"
expect_row 3 15 "▓▓  ▓▓▓ ▓▓▓ ▓▓▓ ▓▓▓ ▓▓▓     ▓ ▓ ▓▓▓ ▓▓▓  ▓▓▓▓ ▓▓▓"
keys Escape
wait_row 2 2 "SETIAP HARI BUKA ATAU TUTUP TOKO LAKUKAN"
expect_row 7 2 "Terus masukan tanggal hari ini 05/03/2024"
keys x
wait_has "status=0"
end_session

# --- CHAT: Esc at once.
run_tk "$work" call SETKEY -31 CHAT -- CHAT
wait_row 13 2 "──────────────────────────────"
expect_row 2 1 "╒══════════════════════════════╕"
keys Escape
wait_has "status=0"
wait_has "CHAT = 0"
end_session

# --- CHAT: an empty line, ten more, the eleventh scrolls; Alt+F2 inside does nothing.
run_tk "$work" call SETKEY -31 CHAT -- CHAT
wait_row 13 2 "──────────────────────────────"
keys Enter
for i in $(seq 1 9); do
  keys "line $i" Enter
  wait_row $((3 + i)) 2 "line $i"
done
expect_row 3 2 "$(printf '%30s' '')"
keys "line 10" Enter  # the list is full: the empty line scrolls away
wait_row 12 2 "line 10"
expect_row 3 2 "line 1 "
keys M-F2
keys "line 11" Enter
wait_row 12 2 "line 11"
expect_row 3 2 "line 2 "
expect_row 11 2 "line 10"
screen_text | grep -c "╒" | grep -qx 1 || fail "a second note pad opened"
keys Escape
wait_has "status=0"
end_session

# --- AFTERDAK on the shop: the title after five seconds, Enter handed back.
run_tk "$shop" call AFTERDAK
wait_row 1 18 "PERSEDIAAN STOCK SETELAH PEMBUATAN  FAKTUR TERAKHIR"
expect_row 3 0 "  KODE      N A M A                          SIZE            CRT    BOX    PCS"
wait_row 5 2 "01"
wait_row 7 2 "01"
keys Enter
wait_has "status=0"
wait_has "KEYS = 13"
end_session

# --- AFTERDAK with F6 bound to the price list: F6 ends the five-second wait
# (0 handed back) and the display (F6, -5, handed back as 251); the price
# list runs in neither. The Enter of the message box and F6 go in one write,
# so F6 is there when the wait begins.
run_tk "$shop" call SETKEY -5 DAFHRG -- MESS siap -- AFTERDAK
wait_has "siap"
keys Enter F6
wait_has "status=0"
wait_has "KEYS = 0"
end_session
run_tk "$shop" call SETKEY -5 DAFHRG -- AFTERDAK
wait_row 5 2 "01"
keys F6
wait_has "status=0"
wait_has "KEYS = 251"
end_session

# --- "w+/8" as the terminal receives it: bright white on dark grey (SGR 100),
# not blinking. The calculator's display rows take the colour given.
run_tk "$work" call MESS siap -- F_CALC 0 0 w+/8 w+/8 w+/8
tmx pipe-pane -o -t "$E2E_SESSION" "cat >>'$work/grey.bytes'"
wait_has "siap"
keys Enter
wait_has "0,00"
keys Escape
wait_has "status=0"
end_session
grep -qF $'\e[0;97;100m' "$work/grey.bytes" || fail "no bright white on dark grey: $(cat -v "$work/grey.bytes" | head -c 600)"
grep -qF $'\e[0;97;100;5m' "$work/grey.bytes" && fail "dark grey drawn blinking"

# --- BARCODE to a file, read back through the preview.
if command -v zbarimg >/dev/null; then
  run_tk "$work" call --printer label.prn BARCODE "*ABC-12*" 4
  wait_has "status=0"
  end_session
  "$prnview" "$work/label.prn" "$work/label.png" 2>"$work/prnview.err" || fail "prnview failed"
  [ ! -s "$work/prnview.err" ] || fail "prnview skipped bytes: $(cat "$work/prnview.err")"
  read=$(zbarimg -q --raw -Sdisable -Scode39.enable "$work/label.png" 2>/dev/null)
  [ "$read" = "ABC-12" ] || fail "barcode read back as \"$read\""
else
  echo "zbarimg not installed: barcode read-back skipped"
fi

# --- BARCODE with an odd height: the message, no printer byte, status 1, the lines on stderr.
run_tk "$work" call --printer odd.prn BARCODE "*1*" 3
wait_has "status=1"
[ ! -s "$work/odd.prn" ] || fail "bytes printed for an odd height"
grep -qx "Need to enter a multiple of 2 for the height so paper can be" "$work/err" ||
  fail "message not on standard error: $(cat "$work/err")"
grep -qx "reset to 1/6 lines per inch after barcode is printed." "$work/err" || fail "second line missing"
end_session

# --- EJEK twice: eleven CR LF, the file replaced.
run_tk "$work" call --set PRNT=eject.prn EJEK -- EJEK
wait_has "status=0"
[ "$(od -An -tx1 "$work/eject.prn" | tr -d ' \n')" = "$(printf '0d0a%.0s' $(seq 11))" ] ||
  fail "EJEK sent $(od -An -tx1 "$work/eject.prn")"
end_session

# --- The price list on the demo shop.
dump=$(cd "$shop" && "$dbftool" dump MASTPOS --index MASTPOS2) || fail "dbftool dump failed"
mapfile -t listed < <(awk -F'\t' 'NR > 1 && substr($19, 1, 1) == "1" { print $14 }' <<<"$dump")
hidden=$(awk -F'\t' 'NR > 1 && substr($19, 1, 1) != "1" { print $14; exit }' <<<"$dump")
stock_of() {  # I_PCSTK of a code, empty when it has no stock record
  (cd "$shop" && "$dbftool" seek indistk indistk "$1" 2>/dev/null) | awk -F'\t' '{ print $5 + 0 }'
}
nostock=""
for c in "${listed[@]}"; do [ -z "$(stock_of "$c")" ] && { nostock=$c; break; }; done
[ -n "$hidden" ] && [ -n "$nostock" ] && [ "${#listed[@]}" -gt 3 ] || fail "demo shop lacks the items the test needs"
first=${listed[0]} second=${listed[1]}

run_tk "$shop" call --shop . --set SKU=NIL --set BARCO=NIL SETKEY -5 DAFHRG -- DAFHRG
wait_row 23 10 "F1=KODE/NAMA"
expect_row 2 1 "╒════"
expect_row 23 1 "╘════════F1=KODE/NAMA═"
expect_row 3 15 "▓▓  ▓▓▓ ▓▓▓ ▓▓▓ ▓▓▓ ▓▓▓     ▓ ▓ ▓▓▓ ▓▓▓  ▓▓▓▓ ▓▓▓"
expect_row 6 15 "▓▓  ▓ ▓ ▓    ▓  ▓ ▓ ▓  ▓    ▓ ▓ ▓ ▓ ▓  ▓ ▓▓▓▓ ▓ ▓"
expect_row 7 2 "╒═══"
expect_row 21 2 "╘═══"
expect_row 8 3 "            NAMA BARANG"
screen_row 8 | grep -q "HARGA" && screen_row 9 | grep -q "NORMAL" && screen_row 8 | grep -q "STOK" &&
  screen_row 9 | grep -q "TOKO" && screen_row 8 | grep -q "KODE" || fail "headings"
expect_row 11 60 "$first"
expect_row 11 54 "$(printf '%5s' "$(stock_of "$first")")"
expect_row 12 60 "$second"
keys F6  # no handler inside: nothing happens
keys F1
wait_row 22 4 "KODE/NAMA :"
keys "$hidden" Enter
wait_has " Tidak ketemu "
keys Enter
wait_row 23 10 "F1=KODE/NAMA"
keys F1
wait_row 22 4 "KODE/NAMA :"
keys "$nostock" Enter
wait_has "$nostock"
row=$(screen_text | grep -n "$nostock" | head -1 | cut -d: -f1)
line=$(screen_row $((row - 1)))
[ "${line:54:5}" = "    0" ] || fail "no stock record should show 0: $line"
keys Enter  # a new pass from the top in name order
wait_row 11 60 "$first"
keys Down
keys Escape
wait_has "status=0"
wait_has "DAFHRG = 0"
wait_has "SKU = \"$second\""
screen_text | grep -q "╒" && fail "price list left on the terminal"
end_session

# --- indistk held by another program, on a shop whose files are named in other cases.
held="$work/held"
mkdir -p "$held"
cp "$shop"/*.dbf "$shop"/*.ntx "$held"/
(cd "$held" && for f in *; do mv "$f" "$(tr 'a-zA-Z' 'A-Za-z' <<<"$f")"; done)
ls "$held" >"$work/files.before"
python3 - "$held/INDISTK.DBF" "$work/holder.ready" <<'PY' &
import fcntl, os, struct, sys, time
fd = os.open(sys.argv[1], os.O_RDWR)
# The open-mode byte held for writing: the engine's exclusive open.
fcntl.fcntl(fd, 37, struct.pack("hh4xqqi4x", fcntl.F_WRLCK, 0, 3000000000, 1, 0))  # F_OFD_SETLK
open(sys.argv[2], "w").close()
time.sleep(600)
PY
holder=$!
wait_for_holder() { local end=$((SECONDS + E2E_DEADLINE)); while ((SECONDS < end)); do [ -e "$work/holder.ready" ] && return 0; sleep 0.05; done; fail "lock holder did not start"; }
wait_for_holder
run_tk "$held" call --set invoice=inv01 SETKEY -5 DAFHRG -- DAFHRG -- MESS "after the price list"
wait_row 3 15 "▓▓  ▓▓▓"
wait_row 22 28 "after the price list"
[ "$(screen_row 3 | tr -d ' ')" = "" ] || fail "the price list's layer was left on the screen"
keys F6  # bound again: the price list tries once more, on top of the message
wait_row 3 15 "▓▓  ▓▓▓"
wait_gone 3 "▓"
wait_row 22 28 "after the price list"
keys Enter
wait_has "status=0"
wait_has "DAFHRG = NIL"
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null
ls "$held" | grep -vx err | cmp -s - "$work/files.before" || fail "files were made: $(ls "$held")"
for t in mastpos cUSTOMER SALESMAN; do
  (cd "$held" && "$dbftool" info "$t") | grep -q "first byte: 0x1A (marked)" || fail "$t not marked"
done
(cd "$held" && "$dbftool" info GROUP) | grep -q "not marked" || fail "GROUP marked"
end_session

# --- The item master held (toolkit call --exclusive): the message, then the caller's screen.
run_tk "$shop" call --exclusive MASTPOS SETKEY -5 DAFHRG -- DAFHRG
wait_has "Master file in used, please retry later..."
expect_row 3 15 "▓▓  ▓▓▓"
keys Enter
wait_has "status=0"
wait_has "DAFHRG = NIL"
(cd "$shop" && "$dbftool" info nomor 2>/dev/null) && fail "nomor.dbf was made"
end_session

echo "reports e2e: all passed"
