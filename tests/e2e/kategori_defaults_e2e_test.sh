#!/usr/bin/env bash
# kategori in a real terminal on a demo shop that lacks a table (or holds
# something else under its name), with Default answered at every alert and
# any key pressed wherever the job waits: the job never crashes, ends with
# status 1 and one line on standard error naming the file once the terminal
# is given back, and leaves every item as it was.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
kategori="$build/bin/kategori"
dbftool="$build/bin/dbftool"
[ -x "$kategori" ] && [ -x "$dbftool" ] || { echo "kategori or dbftool not built"; exit 1; }
work=$(mktemp -d)
trap 'end_session; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
"$dbftool" demo "$work/demo" --items 300 >/dev/null || { echo "FAIL: dbftool demo"; exit 1; }

# case | what is done to the shop | what the line on standard error names
cases=(
  "no PETAKOD|rm PETAKOD.dbf|PETAKOD.dbf"
  "no GROUP|rm GROUP.dbf|GROUP.dbf"
  "GROUP empty|: >GROUP.dbf|GROUP.dbf"
  "GROUP header zeroed|dd if=/dev/zero of=GROUP.dbf bs=32 count=1 conv=notrunc status=none|GROUP.dbf"
  "GROUP a folder|rm GROUP.dbf; mkdir GROUP.dbf|GROUP.dbf"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name damage names <<<"$row"
  rm -rf "$work/shop"
  cp -r "$work/demo" "$work/shop"
  (cd "$work/shop" && eval "$damage") || { echo "FAIL: $name: cannot prepare"; exit 1; }
  # The items as they were, the first byte (the mark) aside.
  tail -c +2 "$work/shop/MASTPOS.dbf" >"$work/before"
  start_session "$work/shop" LANG=C.UTF-8 TERM=xterm-256color -- \
    sh -c '"$0" 2>"$1"' "$kategori" "$work/err"
  end=$((SECONDS + 60)) answered=0
  while ((SECONDS < end)) && [ ! -s "$E2E_STATUS" ]; do
    text=$(screen_text)
    if [[ "$text" == *"Quit"*"Default"* ]]; then
      keys d; answered=$((answered + 1))
      # The alert goes before the next look.
      for _ in $(seq 100); do [[ "$(screen_text)" == *"Quit"*"Default"* ]] || break; sleep 0.02; done
    elif [[ "$text" == *"Press any key"* ]]; then
      keys x
    fi
    sleep 0.05
  done
  status=$(wait_exit)
  end_session
  [ "$answered" -gt 0 ] || { echo "FAIL: $name: no alert was answered"; exit 1; }
  [ "$status" = 1 ] || { echo "FAIL: $name: status $status"; cat "$work/err"; exit 1; }
  [ "$(wc -l <"$work/err")" = 1 ] || { echo "FAIL: $name: not one line:"; cat "$work/err"; exit 1; }
  grep -q "^kategori: .*$names" "$work/err" || { echo "FAIL: $name: the line does not name $names:"; cat "$work/err"; exit 1; }
  cmp -s "$work/before" <(tail -c +2 "$work/shop/MASTPOS.dbf") ||
    { echo "FAIL: $name: MASTPOS.dbf changed"; exit 1; }
  echo "$name: $(cat "$work/err")"
done
echo "kategori with Default answered end-to-end: passed"
