#!/usr/bin/env bash
# Long work in a real terminal (tmux) and SIGTERM during it.
#
# The presentation rule: "Please Wait" is on the terminal while the work
# between WAITING and FINISH runs; CREA_NTX's "*** Indexing File" frame while
# a 1,000,000-record index is built; a message box during its tone; the
# job's start key echoed during its passes.
#
# Quit signals: SIGTERM during the passes of an interactive run on 400,000
# items and of an --unattended run on 1,000,000 ends the program within
# 0.5 s with status 143, every record old or new, the indexes sound, no lock
# left and the terminal given back.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
tk="$build/bin/toolkit"
kategori="$build/bin/kategori"
dbftool="$build/bin/dbftool"
rules="$here/../../src/batch/category_rules.cpp"
for exe in "$tk" "$kategori" "$dbftool"; do [ -x "$exe" ] || { echo "$exe not built"; exit 1; }; done
command -v python3 >/dev/null || { echo "python3 not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'end_session; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
E2E_DEADLINE=120  # shops of a million items, on a machine that may be busy
limit_ms=500

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# pid_in_pane NAME: the process NAME started (through a shell) in the pane.
pid_in_pane() {
  local name=$1 pane pid
  pane=$(tmx display -p -t "$E2E_SESSION" '#{pane_pid}')
  for _ in $(seq 100); do
    pid=$(ps -e -o pid=,ppid=,comm= | awk -v root="$pane" -v name="$name" '
      { parent[$1] = $2; comm[$1] = $3 }
      END { for (p in comm) if (comm[p] == name) { q = p
              while (q in parent && q != root && q > 1) q = parent[q]
              if (q == root) { print p; exit } } }')
    [ -n "$pid" ] && { echo "$pid"; return 0; }
    sleep 0.05
  done
  return 1
}

# sound_after DIR: indexes sound, nothing held (an exclusive open succeeds).
sound_after() {
  local dir=$1 what=$2 out
  (cd "$dir" && "$dbftool" check MASTPOS MASTPOS1 >/dev/null && "$dbftool" check PETAKOD B >/dev/null) ||
    fail "$what: an index is not sound"
  out=$(cd "$dir" && "$tk" call NET_USE MASTPOS .T. 1 </dev/null 2>&1)
  [ "$out" = "NET_USE = .T." ] || fail "$what: MASTPOS cannot be opened exclusively after the end: $out"
}

echo "--- writing shops of 1,000,000 and 400,000 items"
"$dbftool" demo "$work/big" --items 1000000 >/dev/null || { echo "FAIL: demo big"; exit 1; }
"$dbftool" demo "$work/mid" --items 400000 >/dev/null || { echo "FAIL: demo mid"; exit 1; }
mkdir "$work/big.before" "$work/mid.before"
cp "$work/big/MASTPOS.dbf" "$work/big.before/"
cp "$work/mid/MASTPOS.dbf" "$work/mid.before/"

echo "--- SIGTERM during the passes of kategori --unattended on 1,000,000 items"
(cd "$work/big" && exec "$kategori" --unattended >"$work/unattended.out" 2>"$work/unattended.err") &
pid=$!
sleep 3
kill -0 "$pid" 2>/dev/null || { echo "FAIL: the unattended run ended within 3 s"; exit 1; }
t0=$(now_ms)
kill -TERM "$pid"
wait "$pid"
status=$?
elapsed=$(($(now_ms) - t0))
echo "unattended, 1,000,000 items: SIGTERM to exit in ${elapsed} ms, status $status"
[ "$status" = 143 ] || { echo "FAIL: unattended status $status"; cat "$work/unattended.err"; exit 1; }
((elapsed <= limit_ms)) || { echo "FAIL: unattended run took ${elapsed} ms to end"; exit 1; }
python3 "$here/shop_whole.py" "$rules" "$work/big.before" "$work/big" || { echo "FAIL: big shop not whole"; exit 1; }
sound_after "$work/big" "unattended"

echo "--- SIGTERM during an index build of 1,000,000 records"
(cd "$work/big" && exec "$dbftool" index MASTPOS "M_NAMA+M_URT" BYNAME) &
pid=$!
sleep 0.3
if kill -0 "$pid" 2>/dev/null; then
  t0=$(now_ms)
  kill -TERM "$pid"
  wait "$pid"
  status=$?
  elapsed=$(($(now_ms) - t0))
  echo "index build: SIGTERM to exit in ${elapsed} ms, status $status"
  [ "$status" = 143 ] || [ "$status" = 0 ] || { echo "FAIL: index build status $status"; exit 1; }
  ((elapsed <= limit_ms)) || { echo "FAIL: the index build took ${elapsed} ms to end"; exit 1; }
  # Ended while reading or sorting: no index written; or after the write: a sound one.
  if [ -e "$work/big/BYNAME.ntx" ]; then
    (cd "$work/big" && "$dbftool" check MASTPOS BYNAME >/dev/null) || { echo "FAIL: BYNAME.ntx half written"; exit 1; }
  fi
else
  wait "$pid"
  echo "index build: done within 0.3 s, nothing to stop"
fi

echo "--- the start key's echo during the passes, then SIGTERM, on 400,000 items"
start_session "$work/mid" LANG=C.UTF-8 TERM=xterm-256color -- \
  bash -c 'echo before-kategori; "$0"; echo "status=$?"; exec sleep 600' "$kategori"
wait_row 1 0 "Press any key to continue..."
keys x
wait_row 1 0 "Press any key to continue...x"
screen_text | grep -q "Ganti kategori selesai" && fail "the echo came only with the end of the passes"
pid=$(pid_in_pane kategori) || fail "no kategori process in the pane"
sleep 1
screen_text | grep -q "Ganti kategori selesai" && fail "400,000 items done within a second: no passes to stop"
t0=$(now_ms)
kill -TERM "$pid"
while kill -0 "$pid" 2>/dev/null; do sleep 0.005; done
elapsed=$(($(now_ms) - t0))
echo "interactive, 400,000 items: SIGTERM to exit in ${elapsed} ms"
((elapsed <= limit_ms)) || fail "interactive run took ${elapsed} ms to end"
wait_has "status=143"
[ "$(screen_row 0)" = "before-kategori" ] || fail "SIGTERM: the earlier screen is not back"
screen_text | grep -q "Press any key" && fail "SIGTERM: the job's screen is left on the terminal"
end_session
python3 "$here/shop_whole.py" "$rules" "$work/mid.before" "$work/mid" || { echo "FAIL: mid shop not whole"; exit 1; }
sound_after "$work/mid" "interactive"

echo "--- \"Please Wait\" while the work between WAITING and FINISH runs"
start_session "$work/mid" LANG=C.UTF-8 TERM=xterm-256color -- "$tk" call WAITING -- SOUND -- SOUND -- FINISH
wait_row 7 54 "Please Wait"
screen_text | grep -q "End of Process" && fail "\"Please Wait\" shown only with \"End of Process\""
wait_row 7 54 "End of Process"
keys Enter
[ "$(wait_exit)" = 0 ] || fail "WAITING ... FINISH: exit status"
end_session

echo "--- the indexing frame while a 1,000,000-record index is built"
start_session "$work/big" LANG=C.UTF-8 TERM=xterm-256color -- "$tk" call CREA_NTX MASTPOS M_URT MU
wait_has "*** Indexing File : MASTPOS.dbf ***"
screen_text | grep -q "End Of Indexing" && fail "the indexing frame came only with \"End Of Indexing\""
wait_has "End Of Indexing"
keys Enter
[ "$(wait_exit)" = 0 ] || fail "CREA_NTX: exit status"
end_session
(cd "$work/big" && "$dbftool" check MASTPOS MU >/dev/null) || { echo "FAIL: MU not sound"; exit 1; }

echo "--- a message box during its tone"
# The tone lasts 8 ticks (439 ms) before the key wait. A key typed as soon as
# the box shows is read after the tone: the box stays a good while longer.
start_session "$work/mid" LANG=C.UTF-8 TERM=xterm-256color -- "$tk" call MESS "Nada"
wait_row 22 36 "Nada"
t0=$(now_ms)
keys Enter
wait_exit >/dev/null
shown=$(($(now_ms) - t0))
echo "message box: on the terminal ${shown} ms before the key ended it"
((shown >= 150)) || fail "the box was shown only after its tone (${shown} ms)"
end_session

echo "long work end-to-end: passed"
