#!/usr/bin/env bash
# The date change and the carton entry in a real terminal, on the demo shop:
# a typed date confirmed and shown at row 1, column 67 with the year's copy
# of pers.dbf made before the question; the carton form's worked example,
# both ways out with Esc, and No with another number of pieces per carton.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
tk="$build/bin/toolkit"
tool="$build/bin/dbftool"
[ -x "$tk" ] && [ -x "$tool" ] || { echo "toolkit or dbftool not built"; exit 1; }
work=$(mktemp -d)
trap 'end_session; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
"$tool" demo "$work/shop" >/dev/null || { echo "FAIL: dbftool demo"; exit 1; }

run() {  # run ARG...: toolkit call ARG... in the shop, its status echoed after
  start_session "$work/shop" LANG=C.UTF-8 TERM=xterm-256color -- \
    bash -c '"$0" call "$@"; echo "status=$?"; exec sleep 600' "$tk" "$@"
}
output_has() { wait_has "status="; screen_text | grep -qxF -- "$1" || fail "no line \"$1\""; }

# SYSDATE: type 01012017, the copy is there at the question, Yes shows the date.
run --set DATE=2016-03-08 --set NM_PERS3=TOKO --shop . SYSDATE -- MESS "Tanggal diganti"
wait_row 12 32 "Change Date...:"
wait_row 12 48 "08/03/2016"
keys 0 1 0 1 2 0 1 7
wait_row 15 37 " Valid?"
[ -f "$work/shop/2017/pers.dbf" ] || fail "no 2017/pers.dbf before the question"
cmp -s "$work/shop/pers.dbf" "$work/shop/2017/pers.dbf" || fail "the copy differs from pers.dbf"
keys Y
wait_row 22 30 "Tanggal diganti"
wait_row 1 67 "01/01/2017"
keys Enter
output_has "SYSDATE = .T."
output_has "DATE = 2017-01-01"
end_session

# HARI on a fixed day of the wall clock, in words on row 24.
run --today 2016-12-05 HARI -- MESS "Hari ini"
wait_row 22 34 "Hari ini"
wait_row 24 1 "Senin,"
wait_row 24 10 " 5 Desember 2016"
keys Enter
output_has "HARI = NIL"
end_session

carton() { run --set HRGKRT=1500 --set PCS=-1 --set COS=-1 --set SEL=-1 CARIPCS; wait_row 15 27 "1 karton     ="; }

# The worked example: 1,500 a piece, 24 a carton, 3 cartons and 5 pieces.
carton
keys 2 4 Enter
wait_row 16 42 "         36,000"
keys Enter 3 Enter 5 Enter
wait_row 17 52 "Benar?"
keys Y
output_has "CARIPCS = 0"
output_has "PCS = 77"
output_has "COS = 1500"
output_has "SEL = 1500"
output_has "KEYS = 13"
end_session

# Esc in the first field goes on to the price; Esc there ends without results.
carton
keys Escape
wait_row 17 27 "Terima/kirim ="
wait_row 16 42 "              0"
keys Escape
output_has "CARIPCS = NIL"
output_has "PCS = -1"
output_has "COS = -1"
screen_text | grep -q "^KEYS =" && fail "a key was left after Esc"
end_session

# No, then 12 pieces a carton: the price follows at 1,500 a piece.
carton
keys 2 4 Enter
wait_row 16 42 "         36,000"
keys Enter 3 Enter 5 Enter
wait_row 17 52 "Benar?"
keys N
wait_row 15 42 "  24 pcs"
keys 1 2 Enter
wait_row 16 42 "         18,000"
keys Enter Enter Enter
wait_row 17 52 "Benar?"
keys Y
output_has "CARIPCS = 0"
output_has "PCS = 41"
output_has "COS = 1500"
output_has "KEYS = 13"
end_session
echo "lookups e2e: ok"
