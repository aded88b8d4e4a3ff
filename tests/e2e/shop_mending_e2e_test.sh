#!/usr/bin/env bash
# Doctor, reindex, doctor on a small shop damaged in every way one case at a
# time: afterwards each index passes check, or reindex named it, ended with a
# status other than 0 and left it as it was; doctor never calls the folder
# sound while damage stands. Then builds over planted links, a rebuild while
# another program appends, and keys given with --key.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
tool="$build/bin/dbftool"
toolkit="$build/bin/toolkit"
kategori="$build/bin/kategori"
for p in "$tool" "$toolkit" "$kategori"; do [ -x "$p" ] || { echo "$p not built"; exit 1; }; done
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
until_true() {  # until_true SECONDS COMMAND...: waits for it with a deadline
  local end=$((SECONDS + $1)); shift
  until "$@"; do [ $SECONDS -ge $end ] && return 1; sleep 0.1; done
}
state() { if [ -L "$1" ]; then echo "link $(readlink "$1")"; elif [ -d "$1" ]; then echo folder;
          elif [ -p "$1" ]; then echo fifo; elif [ -e "$1" ]; then md5sum <"$1"; else echo none; fi; }

"$tool" demo "$work/shop" --items 300 >/dev/null || { echo "FAIL: demo"; exit 1; }
declare -A table_of=([MASTPOS1.ntx]=MASTPOS [MASTPOS2.ntx]=MASTPOS [MASTPOS4.ntx]=MASTPOS
                     [B.ntx]=PETAKOD [GROUP.ntx]=GROUP)

truncated() { truncate -s 700 "$1"; }
zeroed() { local n; n=$(stat -c %s "$1"); head -c "$n" /dev/zero >"$1.z" && mv "$1.z" "$1"; }
garbled() { printf 'garbled header bytes' | dd of="$1" conv=notrunc status=none; }
deleted() { rm "$1"; }
folder() { rm "$1" && mkdir "$1"; }
fifo() { rm "$1" && mkfifo "$1"; }
dangling() { rm "$1" && ln -s "nowhere-$1" "$1"; }
other_table() { cp GROUP.ntx "$1"; }

run_case() {  # run_case FILE DAMAGE
  local file=$1 damage=$2 dir="$work/case"
  rm -rf "$dir" && cp -a "$work/shop" "$dir"
  (cd "$dir" && "$damage" "$file")
  "$tool" doctor "$dir" >/dev/null 2>&1 && fail "$file $damage: doctor calls it sound before"
  declare -A before=()
  for ix in "${!table_of[@]}"; do before[$ix]=$(state "$dir/$ix"); done
  local out status
  out=$("$tool" reindex "$dir" 2>&1 </dev/null); status=$?
  local standing=0
  for ix in "${!table_of[@]}"; do
    # check waits for a writer on a FIFO: only ordinary files are checked.
    if [ -f "$dir/${table_of[$ix]}.dbf" ] && [ -f "$dir/$ix" ] && [ ! -L "$dir/$ix" ] &&
       "$tool" check "$dir/${table_of[$ix]}" "$dir/$ix" >/dev/null 2>&1; then continue; fi
    standing=1
    [ "$status" = 0 ] && fail "$file $damage: reindex status 0 while $ix fails check: $out"
    grep -qF "$ix" <<<"$out" || grep -qF "${table_of[$ix]}.dbf" <<<"$out" ||
      fail "$file $damage: reindex does not name $ix or its table: $out"
    [ "$(state "$dir/$ix")" = "${before[$ix]}" ] || fail "$file $damage: reindex changed $ix it could not rebuild"
  done
  case $file in *.dbf) [ "$status" = 0 ] && fail "$file $damage: reindex status 0 with its table damaged: $out"; standing=1;; esac
  if [ $standing = 1 ] && "$tool" doctor "$dir" >/dev/null 2>&1; then
    fail "$file $damage: doctor calls the folder sound after reindex"
  fi
  if [ $standing = 0 ] && ! "$tool" doctor "$dir" >/dev/null 2>&1; then
    fail "$file $damage: every index passes check, yet doctor finds: $("$tool" doctor "$dir" 2>&1 | head -4)"
  fi
}

for file in MASTPOS1.ntx B.ntx GROUP.ntx MASTPOS.dbf PETAKOD.dbf GROUP.dbf; do
  for damage in truncated zeroed garbled deleted folder fifo dangling; do
    run_case "$file" "$damage"
  done
done
run_case MASTPOS1.ntx other_table

# An empty folder is no shop for either command.
mkdir "$work/empty"
"$tool" reindex "$work/empty" >/dev/null 2>&1 && fail "reindex of an empty folder ends with 0"
"$tool" doctor "$work/empty" >/dev/null 2>&1 && fail "doctor of an empty folder ends with 0"

# Without the key file an index only it knew is named with the way to give
# its key; --key mends it.
dir="$work/keys"; cp -a "$work/shop" "$dir"
"$tool" index "$dir/PETAKOD" KODE "$dir/KODEX" >/dev/null || fail "index KODEX"
"$tool" doctor "$dir" >/dev/null || fail "doctor after KODEX"
rm "$dir/ntxkeys.txt"
zeroed_at() { local n; n=$(stat -c %s "$1"); head -c "$n" /dev/zero >"$1.z" && mv "$1.z" "$1"; }
zeroed_at "$dir/KODEX.ntx"; zeroed_at "$dir/B.ntx"
out=$("$tool" reindex "$dir" 2>&1); status=$?
[ "$status" != 0 ] || fail "reindex with an unknown key ends with 0"
grep -qF -- "--key KODEX=" <<<"$out" || fail "reindex does not say how to name KODEX's key: $out"
"$tool" reindex "$dir" --key KODEX=KODE >/dev/null 2>&1 || fail "reindex --key KODEX=KODE: $("$tool" doctor "$dir" 2>&1 | head -4)"
"$tool" check "$dir/PETAKOD" "$dir/KODEX" >/dev/null 2>&1 || fail "KODEX after --key"
"$tool" check "$dir/PETAKOD" "$dir/B" >/dev/null 2>&1 || fail "B after --key"

# Builds over planted links replace the link and leave its target alone.
dir="$work/links"; cp -a "$work/shop" "$dir"
echo precious >"$dir/precious.txt"
rm "$dir/B.ntx"; ln -s precious.txt "$dir/B.ntx"
(cd "$dir" && "$kategori" --unattended >/dev/null 2>&1) || fail "kategori over a B.ntx link"
[ "$(cat "$dir/precious.txt")" = precious ] || fail "kategori wrote through the B.ntx link"
[ -L "$dir/B.ntx" ] && fail "kategori left the B.ntx link"
rm "$dir/GROUP.ntx"; ln -s precious.txt "$dir/GROUP.ntx"
"$tool" index "$dir/GROUP" G_KODE "$dir/GROUP" --force >/dev/null 2>&1 || fail "index over a GROUP.ntx link"
[ "$(cat "$dir/precious.txt")" = precious ] || fail "dbftool index wrote through the GROUP.ntx link"
cp -a "$work/shop" "$work/other"
other=$(state "$work/other/MASTPOS1.ntx")
rm "$dir/MASTPOS1.ntx"; ln "$work/other/MASTPOS1.ntx" "$dir/MASTPOS1.ntx"
"$tool" reindex "$dir" MASTPOS >/dev/null 2>&1 || fail "reindex over a linked MASTPOS1.ntx"
[ "$(state "$work/other/MASTPOS1.ntx")" = "$other" ] || fail "reindex wrote into another shop's index"
"$tool" check "$dir/MASTPOS" "$dir/MASTPOS1" >/dev/null 2>&1 || fail "MASTPOS1 after the link"

# A rebuild paused after its sort (another program holds MASTPOS2's index
# lock) while toolkit appends: the appended record has its entry afterwards.
dir="$work/append"; cp -a "$work/shop" "$dir"
# A reader's shared hold: the examination reads past it, the new index waits.
python3 - "$dir/MASTPOS2.ntx" "$work/held" <<'PY' & pids+=($!); holder=$!
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDONLY)
fcntl.lockf(fd, fcntl.LOCK_SH | fcntl.LOCK_NB, 1, 1000000000)
open(sys.argv[2], "w").close()
time.sleep(300)
PY
until_true 60 test -e "$work/held" || fail "the index lock was not taken"
"$tool" reindex "$dir" MASTPOS >"$work/reindex.out" 2>"$work/reindex.err" & pids+=($!); rebuild=$!
until_true 120 grep -q "waiting for MASTPOS2.ntx" "$work/reindex.err" || fail "no word of the wait for MASTPOS2.ntx"
"$toolkit" call --shop "$dir" ADD_REC 5 >"$work/add.out" 2>&1 & pids+=($!); adder=$!
waiting_for_lock() { grep -q lock "/proc/$adder/wchan" 2>/dev/null || grep -q lock "/proc/$adder/stack" 2>/dev/null; }
until_true 60 waiting_for_lock || echo "note: could not see toolkit wait for the append lock"
kill "$holder"
wait "$rebuild" || fail "reindex while appending: $(cat "$work/reindex.err")"
wait "$adder" || fail "toolkit ADD_REC: $(cat "$work/add.out")"
for ix in MASTPOS1 MASTPOS2 MASTPOS4; do
  "$tool" check "$dir/MASTPOS" "$dir/$ix" >"$work/check.out" 2>&1 || fail "$ix after the append: $(head -3 "$work/check.out")"
done

# --max-wait gives up a lock and leaves the index as it was.
dir="$work/wait"; cp -a "$work/shop" "$dir"
rm -f "$work/held"
python3 - "$dir/GROUP.ntx" "$work/held" <<'PY' & pids+=($!); holder=$!
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDONLY)
fcntl.lockf(fd, fcntl.LOCK_SH | fcntl.LOCK_NB, 1, 1000000000)
open(sys.argv[2], "w").close()
time.sleep(300)
PY
until_true 60 test -e "$work/held" || fail "the GROUP index lock was not taken"
was=$(state "$dir/GROUP.ntx")
out=$("$tool" reindex "$dir" GROUP --max-wait 1 2>&1) && fail "reindex --max-wait ends with 0 on a held lock"
grep -qF "GROUP.ntx" <<<"$out" || fail "reindex --max-wait does not name GROUP.ntx: $out"
[ "$(state "$dir/GROUP.ntx")" = "$was" ] || fail "a given-up rebuild changed GROUP.ntx"
kill "$holder"

[ $fails = 0 ] && echo "all passed"
exit $((fails > 0))
