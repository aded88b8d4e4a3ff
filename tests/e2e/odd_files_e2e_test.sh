#!/usr/bin/env bash
# Odd files and settings in a shop folder, one table of cases: the settings
# file as the printer, a printer that fails or cannot be read back, FIFOs
# where tables, indexes or the settings belong, a byte-order mark, a date
# format the routines cannot read, a folder that is no shop, control
# characters in names. Every case has a deadline: a hang fails it.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
tk="$build/bin/toolkit"
dbftool="$build/bin/dbftool"
kategori="$build/bin/kategori"
toko="$build/bin/toko"
for x in "$tk" "$dbftool" "$kategori" "$toko"; do [ -x "$x" ] || { echo "$x not built"; exit 1; }; done
work=$(mktemp -d)
reader=""
trap '[ -n "$reader" ] && { pkill -P "$reader"; kill "$reader"; } 2>/dev/null; end_session; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
ENV=(LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color)
DEADLINE=${E2E_DEADLINE:-30}
fails=0 cases=0
miss() { echo "FAIL: $*"; fails=$((fails + 1)); }

"$dbftool" demo "$work/demo" --items 200 >/dev/null || { echo "FAIL: demo"; exit 1; }
# fresh: a new copy of the demo shop at $work/D with the given toko.conf lines.
fresh() {
  rm -rf "$work/D" "$work/E"
  cp -r "$work/demo" "$work/D"
  printf '%s\n' IDLE=0 "$@" >"$work/D/toko.conf"
  cp "$work/D/toko.conf" "$work/conf.before"
  cp "$work/D/MASTPOS.dbf" "$work/mastpos.before"
}
untouched() {
  cmp -s "$work/D/toko.conf" "$work/conf.before" || miss "$1: toko.conf was changed"
  cmp -s "$work/D/MASTPOS.dbf" "$work/mastpos.before" || miss "$1: MASTPOS.dbf was changed"
}

# row DESCRIPTION STATUS TEXT COMMAND...: COMMAND in $work, within the
# deadline; its status, TEXT in what it said, no escape byte in it.
row() {
  local what=$1 want=$2 text=$3; shift 3
  cases=$((cases + 1))
  out=$(cd "$work" && timeout -k 5 "$DEADLINE" "$@" </dev/null 2>&1); local got=$?
  if [ "$got" = 124 ] || [ "$got" = 137 ]; then miss "$what: no end within ${DEADLINE}s"; return; fi
  [ "$got" = "$want" ] || { miss "$what: status $got, wanted $want"; head -5 <<<"$out"; return; }
  [ -z "$text" ] || grep -qF -- "$text" <<<"$out" || { miss "$what: no \"$text\" in:"; head -5 <<<"$out"; }
  [[ "$out" != *$'\e'* ]] || miss "$what: an escape byte reached the terminal"
}

# console DESCRIPTION ACTION...: toko on $work/D in a terminal; each action
# is key:K (keys, space-separated), see:TEXT or gone:TEXT (each waited for
# with the deadline). Then it must still be there, leave on Esc and Enter
# with status 0.
sees() {
  local end=$((SECONDS + DEADLINE))
  while ((SECONDS < end)); do screen_text | grep -qF -- "$1" && return 0; sleep 0.05; done
  return 1
}
gone() {
  local end=$((SECONDS + DEADLINE))
  while ((SECONDS < end)); do screen_text | grep -qF -- "$1" || return 0; sleep 0.05; done
  return 1
}
console() {
  local what=$1 a; shift
  cases=$((cases + 1))
  start_session "$work/D" "${ENV[@]}" -- "$toko"
  if ! sees "Ubah Kategori"; then miss "$what: no menu"; screen_text | head -5; end_session; return; fi
  for a in "$@" "key:Escape" "see:Keluar?" "key:Enter"; do
    case "$a" in
      key:*) # shellcheck disable=SC2086
        keys ${a#key:} ;;
      see:*) sees "${a#see:}" || { miss "$what: \"${a#see:}\" not shown"; screen_text | sed -n 20,24p; end_session; return; } ;;
      gone:*) gone "${a#gone:}" || { miss "$what: \"${a#gone:}\" stays"; end_session; return; } ;;
    esac
  done
  local end=$((SECONDS + DEADLINE))
  until [ -s "$E2E_STATUS" ]; do
    ((SECONDS < end)) || { miss "$what: toko did not end"; end_session; return; }
    sleep 0.05
  done
  [ "$(cat "$E2E_STATUS")" = 0 ] || miss "$what: toko ended with status $(cat "$E2E_STATUS")"
  end_session
}
# A label of code 123, height 4, with text, one copy.
LABEL=(key:B "see:Jumlah label" "key:1 2 3 Enter 0 4 Y 0 1")
LEAVE_LABEL=(key:Enter key:Escape "gone:Jumlah label")

echo "--- the settings file as the printer"
fresh
row "toolkit EJEK to the shop's toko.conf" 1 "settings file of toko" "$tk" call --shop D --set PRNT=D/toko.conf EJEK
row "toolkit --printer toko.conf in the shop" 1 "settings file of toko" sh -c 'cd D && "$0" call --printer TOKO.CONF TK_PRINT 1 1 x' "$tk"
ln "$work/D/toko.conf" "$work/D/other.prn"
row "toolkit EJEK to another name of toko.conf" 1 "settings file of toko" "$tk" call --shop D --set PRNT=other.prn EJEK
untouched "toolkit"
fresh PRNT=toko.conf
console "toko F9 and a label to toko.conf" key:F9 "see:Cetak gagal" key:Enter "gone:Cetak gagal" \
  "${LABEL[@]}" "see:Cetak gagal" "${LEAVE_LABEL[@]}"
untouched "toko F9 to toko.conf"

echo "--- a printer that fails"
fresh PRNT=MASTPOS.dbf
console "toko F9 to MASTPOS.dbf, twice" key:F9 "see:Cetak gagal" key:Enter "gone:Cetak gagal" \
  key:F9 "see:Cetak gagal" key:Enter "gone:Cetak gagal" key:E "see:Cetak gagal" key:Enter "gone:Cetak gagal"
untouched "toko F9 to MASTPOS.dbf"
fresh PRNT=/dev/full
console "toko F9 and a label to /dev/full" key:F9 "see:Cetak gagal" key:Enter "gone:Cetak gagal" \
  "${LABEL[@]}" "see:Cetak gagal" "${LEAVE_LABEL[@]}"

echo "--- a printer that is never read back"
fresh PRNT=zero
ln -s /dev/zero "$work/D/zero"
console "a label to a link to /dev/zero" "${LABEL[@]}" "see:Label dicetak ke zero" "${LEAVE_LABEL[@]}"
fresh PRNT=pipe
mkfifo "$work/D/pipe"
# Its own output away from ours: a reader left behind must not hold it.
(while cat "$work/D/pipe" >>"$work/printed"; do :; done) </dev/null >/dev/null 2>&1 &
reader=$!
console "a label to a FIFO read by cat" "${LABEL[@]}" "see:Label dicetak ke pipe" "${LEAVE_LABEL[@]}"
pkill -P "$reader" 2>/dev/null; kill "$reader" 2>/dev/null; wait "$reader" 2>/dev/null; reader=""
grep -qa '\*123\*' "$work/printed" || miss "a label to a FIFO: the reader got no label"
[ -e "$work/D/pipe.png" ] && miss "a label to a FIFO: a preview was drawn"

echo "--- FIFOs where tables, indexes and settings belong"
fresh
mkfifo "$work/D/zz.ntx" "$work/f.dbf" "$work/g.ntx"
row "toolkit --shop with a FIFO index in the folder" 0 "HARI" "$tk" call --shop D HARI
row "dbftool info of a table beside a FIFO index" 0 "MASTPOS1" "$dbftool" info D/MASTPOS
for c in info dump; do
  row "dbftool $c of a FIFO table" 2 "f.dbf: is a FIFO" "$dbftool" "$c" f.dbf
done
row "dbftool check of a FIFO index" 2 "is a FIFO" "$dbftool" check D/MASTPOS g
row "dbftool check of a FIFO table" 2 "is a FIFO" "$dbftool" check f D/MASTPOS1
row "dbftool info of a FIFO index" 2 "g.ntx: is a FIFO" "$dbftool" info g.ntx
rm "$work/D/toko.conf"
mkfifo "$work/D/toko.conf"
row "toko with a FIFO as toko.conf" 2 "toko.conf is not an ordinary file (a FIFO)" "$toko" --shop D

echo "--- settings"
fresh
printf '\xef\xbb\xbfIDLE=5\n' >"$work/D/toko.conf"
row "toko.conf with a byte-order mark" 1 "needs a terminal" "$toko" --shop D
printf 'IDLE=5\nDATEFORMAT=yyyy-mm-dd\n' >"$work/D/toko.conf"
row "toko with DATEFORMAT=yyyy-mm-dd" 2 "toko.conf line 2: DATEFORMAT=yyyy-mm-dd is wrong" "$toko" --shop D
printf 'DATEFORMAT=mm/dd/yy\n' >"$work/D/toko.conf"
row "toko with DATEFORMAT=mm/dd/yy" 2 "toko.conf line 1: DATEFORMAT=mm/dd/yy is wrong" "$toko" --shop D
printf 'DATEFORMAT=DD.MM.YYYY\n' >"$work/D/toko.conf"
row "toko with DATEFORMAT=DD.MM.YYYY" 1 "needs a terminal" "$toko" --shop D
mkdir "$work/E"
row "toko on a folder without the shop" 1 "toko: E is no shop folder: MASTPOS.dbf" "$toko" --shop E
[ -z "$(ls -A "$work/E")" ] || miss "toko on a folder without the shop wrote $(ls -A "$work/E")"

echo "--- control characters in names"
odd=$'shop\e]2;PWNED\a'
row "kategori --dry-run --shop with an escape" 1 'shop\e]2;PWNED\a' "$kategori" --dry-run --shop "$odd"
row "dbftool info of a name with an escape" 2 'shop\e]2;PWNED\a' "$dbftool" info "$odd"
row "toko --shop with an escape" 2 'shop\e]2;PWNED\a' "$toko" --shop "$odd"
row "toolkit --shop with an escape" 2 'shop\e]2;PWNED\a' "$tk" call --shop "$odd" HARI

echo "$((cases - fails)) of $cases cases passed"
[ "$fails" = 0 ]
