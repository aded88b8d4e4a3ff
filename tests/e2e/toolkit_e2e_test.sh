#!/usr/bin/env bash
# The toolkit in a real terminal: the message box frame and text, the screen
# given back after the key, a clean terminal after exit, and hot keys sent as
# F6 and Alt+F1, under two locales and two terminal types.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
tk="$build/bin/toolkit"
[ -x "$tk" ] || { echo "toolkit not built"; exit 1; }
work=$(mktemp -d)
trap 'end_session; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8  # the emulator itself is a UTF-8 terminal

# Under a UTF-8 locale the frame is UTF-8; under LANG=C it is the terminal's
# line-drawing set, whose cells tmux reads back as the VT100 letters.
for locale in C C.UTF-8; do
  if [ "$locale" = C ]; then
    top="l$(printf 'q%.0s' $(seq 77))k" bottom="m$(printf 'q%.0s' $(seq 77))j" side="x" edge="lqqq"
  else
    top="╒$(printf '═%.0s' $(seq 77))╕" bottom="╘$(printf '═%.0s' $(seq 77))╛" side="│" edge="═"
  fi
  for term in xterm-256color screen; do
    what="LANG=$locale TERM=$term"
    start_session "$work" LANG="$locale" LC_ALL="$locale" TERM="$term" -- \
      bash -c 'echo before-the-toolkit; "$0" call MESS "Data sudah di backup.!"; echo "status=$?"; exec sleep 600' "$tk"
    wait_row 22 27 "Data sudah di backup.!"
    [ "$(screen_row 21)" = "$top" ] || fail "$what: top edge of the frame: $(screen_row 21)"
    [ "$(screen_row 23)" = "$bottom" ] || fail "$what: bottom edge of the frame: $(screen_row 23)"
    # Black on white frame, blinking red text (colour display).
    coloured=$(tmx capture-pane -p -e -t "$E2E_SESSION" | sed -n 23p)
    [[ "$coloured" == $'\e[30m\e[47m'* ]] || fail "$what: frame not black on white: $(cat -v <<<"$coloured")"
    [[ "$coloured" == *$'\e[5m\e[31mData sudah di backup.!'* ]] ||
      fail "$what: text not blinking red: $(cat -v <<<"$coloured")"
    r22=$(screen_row 22)
    [ "${r22:0:1}${r22:78:1}" = "$side$side" ] || fail "$what: side edges on row 22"
    keys Enter
    wait_has "status=0"
    [ "$(screen_row 0)" = "before-the-toolkit" ] || fail "$what: earlier screen not back"
    screen_text | grep -q "$edge" && fail "$what: frame left on the terminal"
    end_session

    # F6 and Alt+F1 bound to the message box: it opens on top of the waiting one.
    start_session "$work" LANG="$locale" LC_ALL="$locale" TERM="$term" -- \
      bash -c '"$0" call SETKEY -5 MESS -- SETKEY -30 MESS -- MESS "Utama"; echo "status=$?"; exec sleep 600' "$tk"
    wait_row 22 35 "Utama"
    keys F6
    wait_row 22 36 "MESS"
    keys Enter
    wait_row 22 35 "Utama"
    keys M-F1
    wait_row 22 36 "MESS"
    keys Enter
    wait_row 22 35 "Utama"
    keys Enter
    wait_has "status=0"
    end_session
  done
done
# SIGTERM while a box waits: the terminal comes back and the status says so.
start_session "$work" LANG=C.UTF-8 TERM=xterm-256color -- \
  bash -c 'echo before-the-toolkit; "$0" call MESS "Tunggu"; echo "status=$?"; exec sleep 600' "$tk"
wait_row 22 35 "Tunggu"
pkill -TERM -f "$tk call MESS Tunggu" || fail "no toolkit process to stop"
wait_has "status=143"
[ "$(screen_row 0)" = "before-the-toolkit" ] || fail "SIGTERM: earlier screen not back"
screen_text | grep -q "═" && fail "SIGTERM: frame left on the terminal"
end_session

echo "toolkit end-to-end: passed"
