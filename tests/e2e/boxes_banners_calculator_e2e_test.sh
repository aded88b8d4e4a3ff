#!/usr/bin/env bash
# Boxes, a wipe, a banner and the calculator in a real terminal, characters
# and colours as the terminal holds them (capture-pane -e); toolkit call
# --hold keeping the screen until a key; and the WAV file of a tune.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
tk="$build/bin/toolkit"
[ -x "$tk" ] || { echo "toolkit not built"; exit 1; }
work=$(mktemp -d)
trap 'end_session; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

coloured() { tmx capture-pane -p -e -t "$E2E_SESSION"; }
coloured_row() { coloured | sed -n "$(($1 + 1))p"; }
rep() { local s=""; for ((i = 0; i < $2; i++)); do s+="$1"; done; printf '%s' "$s"; }
# run_toolkit ARGS...: the toolkit in a fresh terminal after a line of text.
run_toolkit() {
  start_session "$work" LANG=C.UTF-8 TERM=xterm-256color -- \
    bash -c 'echo before-the-toolkit; "$0" "$@"; echo "status=$?"; exec sleep 600' "$tk" "$@"
}
# wait_for WHAT CONDITION...: until the condition holds, with the deadline.
wait_for() {
  local what=$1 end=$((SECONDS + E2E_DEADLINE))
  shift
  until "$@"; do
    ((SECONDS < end)) || fail "$what"
    sleep 0.05
  done
}
same_as_box() { [ "$(coloured)" = "$box" ]; }
all_cyan() { [ "$(coloured | head -1)" = $'\e[30m\e[46m' ] && [ "$(coloured | grep -c $'\e\[')" = 1 ]; }
# The program is still waiting: it has not printed its status.
still_held() { screen_text | grep -q "status=" && fail "$1: ended without waiting for a key"; return 0; }
clean_after() {
  wait_has "status=0"
  [ "$(screen_row 0)" = "before-the-toolkit" ] || fail "$1: earlier screen not back"
  screen_text | grep -q "[═│╔╒█]" && fail "$1: drawing left on the terminal"
  end_session
}

# KOTAK and a window with a footer, held until a key.
run_toolkit call --hold KOTAK 2 2 22 77 2 8 -- OW 5 10 15 60 Judul 2 .T.
wait_row 6 32 "Judul"
[ "$(screen_row 2)" = "  ╒$(rep ═ 74)╕" ] || fail "KOTAK top edge: $(screen_row 2)"
[ "$(screen_row 22)" = "  ╘$(rep ═ 74)╛" ] || fail "KOTAK bottom edge: $(screen_row 22)"
r7=$(screen_row 7)
[ "${r7:10:51}" = "╠$(rep ═ 49)╣" ] || fail "OW separator: $r7"
r13=$(screen_row 13)
[ "${r13:10:51}" = "╠$(rep ═ 49)╣" ] || fail "OW footer separator: $r13"
# Yellow frames, the shadow dark grey in column 1, the title bright cyan.
[[ "$(coloured_row 2)" == "  "$'\e[93m'"╒"* ]] || fail "KOTAK frame not yellow: $(coloured_row 2 | cat -v)"
[[ "$(coloured_row 3)" == " "$'\e[90m'" "$'\e[93m'"│"* ]] || fail "shadow: $(coloured_row 3 | cat -v)"
[[ "$(coloured_row 6)" == *$'\e[96mJudul\e[93m'* ]] || fail "OW title: $(coloured_row 6 | cat -v)"
still_held "KOTAK"
keys Enter
clean_after "KOTAK --hold"

# Without --hold nothing waits.
run_toolkit call KOTAK 2 2 22 77 2 8
clean_after "KOTAK"

# BKLYR: the whole screen black on cyan, and nothing else on it.
run_toolkit call --hold BKLYR
wait_for "BKLYR: the screen is not all black on cyan" all_cyan
[ -z "$(screen_text | tr -d ' \n')" ] || fail "BKLYR: text left on the screen"
still_held "BKLYR"
keys Space
clean_after "BKLYR"

# ALFABET1: Rp 1.500 at column 5, frame from column 4 to 37.
run_toolkit call --hold ALFABET1 "Rp 1.500" 5
wait_row 15 4 "╚$(rep ═ 32)╝"
[ "$(screen_row 11)" = "    ╔$(rep ═ 32)╗" ] || fail "ALFABET1 top: $(screen_row 11)"
# The first 0 loses its backslash to the second one's blank column.
[ "$(screen_row 12)" = "    ║ █▀▀█     ▀█     █▀▀▀ █▀▀█ █▀▀█\\║" ] ||
  fail "ALFABET1 row 12: $(screen_row 12)"
[ "$(screen_row 14)" = "    ║ █▀▀█    ▄██▄ ██ ██▄█ ██▄█ ██▄█ ║" ] ||
  fail "ALFABET1 row 14: $(screen_row 14)"
still_held "ALFABET1"
keys Enter
clean_after "ALFABET1"

# The calculator on Alt+F1 over a waiting message box.
run_toolkit call SETKEY -30 P_CALC -- MESS "Tekan Alt+F1"
wait_row 22 32 "Tekan Alt+F1"
box=$(coloured)
keys M-F1
wait_row 1 0 "│                  0,00 │"
[ "$(screen_row 14)" = "│ │ 0 ││ . ││◄┘ │ │C│←│ │" ] || fail "keypad row: $(screen_row 14)"
keys 1 2 + 3 0 Enter
wait_row 1 0 "│                 42,00 │"
[[ "$(coloured_row 1)" == *$'\e[30m\e[47m                42,00'* ]] ||
  fail "display not black on grey: $(coloured_row 1 | cat -v)"
keys 7 / 2 Enter
wait_row 1 0 "│                  3,50 │"
keys Escape
wait_gone 1 "3,50"
wait_for "the message box is not back cell for cell" same_as_box
keys M-F1
wait_row 1 0 "│                  0,00 │"
keys Escape
wait_gone 1 "0,00"
wait_for "the message box is not back after the second calculator" same_as_box
keys Enter
clean_after "calculator"

# A tune into a WAV file: 48 samples for each of its whole milliseconds.
"$tk" call --wav "$work/pbba.wav" PBBA </dev/null >"$work/out" || { echo "FAIL: toolkit --wav"; exit 1; }
frames=$(python3 -c 'import sys, wave; w = wave.open(sys.argv[1]); print(w.getnframes(), w.getframerate(), w.getsampwidth(), w.getnchannels())' "$work/pbba.wav")
# PBBA: 42 tones of 219 ms, 20 of 439 ms, 4 of 879 ms: 21494 ms.
[ "$frames" = "$((21494 * 48)) 48000 2 1" ] || { echo "FAIL: PBBA.wav is $frames"; exit 1; }
"$tk" call --wav /nonexistent-folder/x.wav PBBA </dev/null 2>"$work/err" && { echo "FAIL: unwritable WAV accepted"; exit 1; }
grep -q "cannot write" "$work/err" || { echo "FAIL: no reason for the unwritable WAV"; exit 1; }

echo "boxes, banners and calculator end-to-end: passed"
