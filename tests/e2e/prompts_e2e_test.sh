#!/usr/bin/env bash
# Prompts, form input, menu, browser and printer in a real terminal: OK
# answered four ways, ACCEPTAT's masking, a two-field TK_FORM, TK_BROWSE over
# the demo shop's MASTPOS with PgDn and a hot key bound with SETKEY, and
# TK_PRINT through --printer.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
tk="$build/bin/toolkit"
dbftool="$build/bin/dbftool"
[ -x "$tk" ] && [ -x "$dbftool" ] || { echo "toolkit or dbftool not built"; exit 1; }
work=$(mktemp -d)
trap 'end_session; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

# run_toolkit ARG...: the toolkit in a fresh session; its results and status
# are printed after it ends.
run_toolkit() {
  start_session "$work" LANG=C.UTF-8 TERM=xterm-256color -- \
    bash -c '"$0" "$@"; echo "status=$?"; exec sleep 600' "$tk" "$@"
}

# wait_bar ROW TEXT: until TEXT on ROW is drawn black on white (the light bar).
wait_bar() {
  local row=$1 text=$2 end=$((SECONDS + E2E_DEADLINE))
  while ((SECONDS < end)); do
    tmx capture-pane -p -e -t "$E2E_SESSION" | sed -n "$(($row + 1))p" |
      grep -qF -- $'\e[30m\e[47m'"$text" && return 0
    sleep 0.05
  done
  fail "\"$text\" not under the bar on row $row within ${E2E_DEADLINE}s"
}

# OK: Enter takes Yes; Y and n answer at once; Esc puts the bar on No.
for answer in "Enter:.T." "Y:.T." "n:.F." "Escape Enter:.F."; do
  typed=${answer%%:*}
  want=${answer#*:}
  run_toolkit call OK
  wait_row 17 52 "Correct?"
  wait_bar 20 " Yes  "
  for k in $typed; do
    keys "$k"
    [ "$k" = Escape ] && wait_bar 19 " No   "
  done
  wait_has "status=0"
  screen_text | grep -qxF "OK = $want" || fail "OK after $typed: wanted $want"
  screen_text | grep -q "Correct?" && fail "OK after $typed: the box is left on the screen"
  end_session
done

# ACCEPTAT: asterisks only, the letters nowhere in the pane, not even echoed.
run_toolkit call ACCEPTAT 5 10 "Sandi : "
wait_row 5 10 "Sandi :"  # the pane drops trailing blanks
keys q z j
wait_row 5 18 "***"
screen_text | grep -q "[qzj]" && fail "ACCEPTAT: a typed letter is on the screen"
keys BSpace
wait_gone 5 "***"
[ "$(screen_row 5)" = "          Sandi : **" ] || fail "ACCEPTAT: Backspace left $(screen_row 5)"
keys Enter
wait_has "status=0"
screen_text | grep -qxF 'ACCEPTAT = "qz"' || fail "ACCEPTAT result"
end_session

# TK_FORM: two fields, a number through "9999 pcs" and a text through "@!".
run_toolkit call TK_FORM 5 10 0 "9999 pcs" 6 10 '"ab   "' "@!"
wait_row 5 10 "   0 pcs"
wait_row 6 10 "AB"
keys 2 4 Enter
wait_row 5 10 "  24 pcs"
keys x y Enter
wait_has "status=0"
screen_text | grep -qxF 'TK_FORM = "F1=24 F2="XY   " LASTKEY=13"' || fail "TK_FORM result"
end_session

# TK_MENU: the bar starts on the second prompt; a letter takes its prompt.
run_toolkit call TK_MENU 5 10 '" No   "' 6 10 '" Yes  "' 2
wait_bar 6 " Yes  "
keys Down n
wait_has "status=0"
screen_text | grep -qxF 'TK_MENU = "CHOICE=1 LASTKEY=110"' || fail "TK_MENU result"
end_session

# TK_BROWSE on the demo shop: PgDn moves a screen on; F9 bound to MESS opens
# the message box on top and the browse goes on after it.
"$dbftool" demo "$work/shop" >/dev/null || fail "demo shop"
names=$(cd "$work/shop" && "$dbftool" dump MASTPOS --index MASTPOS2 | cut -f4)
first=$(sed -n 2p <<<"$names")
twentysecond=$(sed -n 23p <<<"$names")
start_session "$work/shop" LANG=C.UTF-8 TERM=xterm-256color -- \
  bash -c '"$0" call SETKEY -8 MESS -- TK_BROWSE MASTPOS MASTPOS2 "" M_NAMA Name "" M_KODE Code ""; echo "status=$?"; exec sleep 600' "$tk"
wait_row 1 0 "Name"
wait_row 3 0 "$first"
wait_bar 3 "$first"
keys NPage
wait_row 3 0 "$twentysecond"
wait_bar 3 "$twentysecond"
keys F9
# MESS shows its first argument: the hot key's calling routine.
wait_row 22 33 "TK_BROWSE"
keys Enter
wait_gone 22 "TK_BROWSE"
wait_row 3 0 "$twentysecond"
keys Down Escape
wait_has "status=0"
screen_text | grep -q "TK_BROWSE = \"RECNO=[0-9]* LASTKEY=27\"" || fail "TK_BROWSE result"
end_session

# --printer and --set: the channel replaces the file; the variable is printed after the calls.
echo "old content" >"$work/out.prn"
run_toolkit call --set N=5 --printer "$work/out.prn" TK_PRINT 2 3 abc
wait_has "status=0"
screen_text | grep -qxF 'TK_PRINT = "PROW=2 PCOL=6"' || fail "TK_PRINT result"
screen_text | grep -qxF 'N = 5' || fail "--set value not printed"
[ "$(od -An -c "$work/out.prn" | tr -s ' ')" = " \r \n \r \n a b c" ] ||
  fail "printer bytes: $(od -An -c "$work/out.prn")"
end_session
run_toolkit call --printer "$work/no/such/folder/out.prn" TK_PRINT
wait_has "Cannot open the printer"
keys Enter  # Quit
wait_has "status=1"
end_session

echo "prompts end-to-end: passed"
