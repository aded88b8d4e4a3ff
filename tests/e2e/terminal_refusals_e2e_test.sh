#!/usr/bin/env bash
# In a terminal that cannot take the 25x80 screen (TERM "dumb" or unset), and
# kategori in a folder without a shop: one line on standard error, status 1,
# no screen drawn, no key awaited, nothing in the folder touched.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
bin="$build/bin"
work=$(mktemp -d)
trap 'end_session; rm -rf "$work"' EXIT
"$bin/dbftool" demo "$work/shop" --items 50 >/dev/null || { echo "FAIL: demo"; exit 1; }
mkdir "$work/empty"
fails=0 cases=0

# FOLDER|TERM (- for unset)|WANTED LINE (its beginning)|COMMAND...
rows=(
  "shop|dumb|toko: the console's 25x80 screen needs a terminal with cursor addressing|toko"
  "shop|-|toko: the console's 25x80 screen needs a terminal with cursor addressing|toko"
  "shop|dumb|toolkit: the routines' 25x80 screen needs a terminal with cursor addressing|toolkit call --wav tune.wav PBBA"
  "shop|-|toolkit: the routines' 25x80 screen needs a terminal with cursor addressing|toolkit call MESS hello"
  "shop|dumb|kategori: the job's 25x80 screen needs a terminal with cursor addressing|kategori"
  "empty|xterm-256color|kategori: no MASTPOS.dbf in $work/run: run it in the shop's data folder, or give --shop DIR|kategori"
)
for r in "${rows[@]}"; do
  IFS='|' read -r folder term want command <<<"$r"
  rm -rf "$work/run" && cp -r "$work/$folder" "$work/run"
  if [ "$term" = - ]; then envs=(-u TERM); else envs=(TERM="$term"); fi
  read -ra words <<<"$command"
  words[0]="$bin/${words[0]}"
  start_session "$work/run" LANG=C.UTF-8 -- env "${envs[@]}" sh -c '"$@" 2>"$0"' "$work/err" "${words[@]}"
  status=$(wait_exit)
  end_session
  cases=$((cases + 1))
  what="$command (TERM=$term, $folder)"
  if [ "$status" != 1 ]; then echo "FAIL: $what: status $status"; fails=$((fails + 1)); fi
  if [ "$(wc -l <"$work/err")" != 1 ] || [[ "$(cat "$work/err")" != "$want"* ]]; then
    echo "FAIL: $what: said \"$(cat "$work/err")\""
    fails=$((fails + 1))
  fi
  if ! diff -r "$work/$folder" "$work/run" >/dev/null; then
    echo "FAIL: $what: the folder changed: $(diff -rq "$work/$folder" "$work/run")"
    fails=$((fails + 1))
  fi
done
echo "terminal refusals: $((cases)) cases, $fails failures"
exit $((fails > 0))
