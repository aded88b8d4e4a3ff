#!/usr/bin/env bash
# The README's examples as written, in the order written, each in a terminal
# with the programs on the PATH: every command line of the five programs (and
# a lone `cd DIR`) in its indented blocks, /tmp/ taken as a folder of this test. Each
# must end with status 0; those that wait for keys get them once they show
# what they wait with.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
readme=${2:-$here/../../README.md}
source "$here/tmux_lib.sh"
work=$(mktemp -d)
trap 'end_session; rm -rf "$work"' EXIT
E2E_DEADLINE=60

# The keys an example waits for: "TEXT SHOWN>KEY|..." in turn.
declare -A steps=(
  ["kategori"]="Press any key to continue>Space|selesai>Enter"
  ["toolkit call --hold KOTAK 2 2 22 77 2 8 -- OW 5 10 15 60 Judul 2 .T."]="Judul>Space"
  ["toolkit call --hold ALFABET1 \"Rp 1.500\" 5"]="▀>Space"
  ["toolkit call SETKEY -30 P_CALC -- MESS \"Alt+F1 for the calculator\""]="Alt+F1 for the calculator>Enter"
  ["toolkit call --set DATE=2016-03-08 --set NM_PERS3=TOKO --shop /tmp/shop SYSDATE"]="08/03/2016>Enter"
  ["toolkit call --set HRGKRT=1500 --set PCS=0 --set COS=0 CARIPCS"]="1 karton>Enter"
  ["toko --shop /tmp/toko"]="Daftar Harga>Escape|Keluar?>y"
)

# The examples: indented lines of the blocks, without their comments.
mapfile -t examples < <(sed -n 's/^    \(\(kategori\|toolkit\|dbftool\|prnview\|toko\|cd\)\( .*\)\?\)$/\1/p' "$readme" |
  sed -E 's/ {2,}#.*$//; s/ +$//' | grep -vE '^cd .* ')
[ ${#examples[@]} -gt 20 ] || { echo "FAIL: only ${#examples[@]} examples found in $readme"; exit 1; }
# press_until KEY [TEXT]: KEY, again while neither TEXT shows nor the program
# ended: a key typed while a program still draws may be taken as typed ahead.
press_until() {
  local key=$1 text=${2:-} end=$((SECONDS + E2E_DEADLINE)) n
  while ((SECONDS < end)); do
    keys "$key"
    for ((n = 0; n < 20; n++)); do
      [ -s "$E2E_STATUS" ] && return 0
      [ -n "$text" ] && screen_text | grep -qF -- "$text" && return 0
      sleep 0.05
    done
  done
  fail "$key: neither \"$text\" nor the end within ${E2E_DEADLINE}s"
}

cwd=$work
ran=0
for example in "${examples[@]}"; do
  line=${example//\/tmp\//$work/}
  if [[ $line == "cd "* ]]; then
    cwd=${line#cd }
    [ -d "$cwd" ] || { echo "FAIL: $example: no such folder"; exit 1; }
    continue
  fi
  start_session "$cwd" PATH="$build/bin:$PATH" TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 -- \
    bash -c "$line"
  if [ -n "${steps[$example]:-}" ]; then
    IFS='|' read -ra todo <<<"${steps[$example]}"
    for ((i = 0; i < ${#todo[@]}; i++)); do
      wait_has "${todo[i]%>*}"
      next=""
      ((i + 1 < ${#todo[@]})) && next=${todo[i + 1]%>*}
      press_until "${todo[i]##*>}" "$next"
    done
  fi
  status=$(wait_exit)
  [ "$status" = 0 ] || fail "$example: status $status"
  end_session
  ran=$((ran + 1))
done
echo "README examples: $ran ran as written"
