#!/usr/bin/env bash
# Output that goes wrong in headless runs: a printer move beyond the paper,
# quit signals while a WAV is written and while printing (also while the
# printer's open blocks), a WAV on a disk that fills up, and standard output
# that cannot be written, for each program. No terminal is needed; every
# wait has a deadline.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
tk="$build/bin/toolkit"
kategori="$build/bin/kategori"
dbftool="$build/bin/dbftool"
prnview="$build/bin/prnview"
for exe in "$tk" "$kategori" "$dbftool" "$prnview"; do [ -x "$exe" ] || { echo "$exe not built"; exit 1; }; done
command -v python3 >/dev/null || { echo "python3 not installed: skipped"; exit 77; }
command -v prlimit >/dev/null || { echo "prlimit not installed: skipped"; exit 77; }
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
fails=0 cases=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# row DESCRIPTION STATUS TEXT COMMAND...: the status, and TEXT in what it said.
row() {
  local what=$1 want=$2 text=$3; shift 3
  cases=$((cases + 1))
  out=$("$@" </dev/null 2>&1); local got=$?
  [ "$got" = "$want" ] || { fail "$what: status $got, wanted $want"; head -5 <<<"$out"; return; }
  [ -z "$text" ] || grep -qF -- "$text" <<<"$out" || { fail "$what: no \"$text\" in:"; head -5 <<<"$out"; }
}

# wait_until DESCRIPTION COMMAND...: polls COMMAND for up to 60 s.
wait_until() {
  local what=$1; shift
  for _ in $(seq 3000); do "$@" && return 0; sleep 0.02; done
  fail "$what: not within 60 s"; return 1
}
size() { stat -c %s "$1" 2>/dev/null || echo 0; }
bigger() { [ "$(size "$1")" -gt "$2" ]; }

# wav_whole FILE: the data chunk the header announces ends where the file
# ends, and the RIFF size is the file's.
wav_whole() {
  python3 - "$1" <<'PY'
import struct, sys
d = open(sys.argv[1], 'rb').read()
riff = struct.unpack('<I', d[4:8])[0]
at = 12
while at + 8 <= len(d):
    cid, n = d[at:at + 4], struct.unpack('<I', d[at + 4:at + 8])[0]
    if cid == b'data':
        sys.exit(0 if at + 8 + n == len(d) and riff + 8 == len(d) and n > 0 else 1)
    at += 8 + n + (n & 1)
sys.exit(1)
PY
}

"$dbftool" demo "$work/shop" --items 200 >/dev/null || { echo "FAIL: demo"; exit 1; }
cd "$work/shop" || exit 1

echo "--- printer moves beyond the paper"
for r in "600000000 0" "1e9 0" "0 1e9" "4753 0" "0 273"; do
  rm -f "$work/out.prn"
  # shellcheck disable=SC2086
  row "TK_PRINT $r x" 1 "more than paper holds" "$tk" call --printer "$work/out.prn" TK_PRINT $r x
  [ "$(size "$work/out.prn")" = 0 ] || fail "TK_PRINT $r x: $(size "$work/out.prn") bytes printed"
done
row "TK_PRINT 4752 272 x" 0 'PROW=4752 PCOL=273' "$tk" call --printer "$work/out.prn" TK_PRINT 4752 272 x
[ "$(size "$work/out.prn")" = $((4752 * 2 + 272 + 1)) ] || fail "TK_PRINT 4752 272 x: $(size "$work/out.prn") bytes"

echo "--- SIGTERM while a headless run writes a WAV"
# 40,000 tones would be 1.7 GB: the signal comes once the file has grown.
# The file size limit keeps a run that ignores the signal off the disk.
bells=()
for _ in $(seq 40000); do bells+=(BELL --); done
prlimit --fsize=1500000000 "$tk" call --wav "$work/long.wav" "${bells[@]}" BELL >/dev/null 2>"$work/wav.err" &
pid=$!
pids+=("$pid")
cases=$((cases + 1))
if wait_until "the WAV growing" bigger "$work/long.wav" 65536; then
  kill -TERM "$pid"
  wait "$pid"; status=$?
  [ "$status" = 143 ] || fail "SIGTERM during --wav: status $status ($(head -2 "$work/wav.err"))"
  wav_whole "$work/long.wav" || fail "SIGTERM during --wav: the header does not match the $(size "$work/long.wav") bytes"
  bigger "$work/long.wav" 1000000000 && fail "SIGTERM during --wav: every tone was written"
fi
rm -f "$work/long.wav"

echo "--- SIGTERM while printing to a slow reader, and to none"
mkfifo "$work/printer"
# A printer that takes 16 KB every 10 ms, as a slow device would.
python3 -c '
import sys, time
with open(sys.argv[1], "rb") as src, open(sys.argv[2], "wb") as out:
    while True:
        b = src.read(16384)
        if not b: break
        out.write(b); out.flush(); time.sleep(0.01)
' "$work/printer" "$work/printed" &
reader=$!
pids+=("$reader")
moves=()
for _ in $(seq 3000); do moves+=(4752 0 x 0 0 y); done  # about 28 MB
"$tk" call --printer "$work/printer" --wav "$work/print.wav" BELL -- TK_PRINT "${moves[@]}" >/dev/null 2>"$work/print.err" &
pid=$!
pids+=("$pid")
cases=$((cases + 1))
if wait_until "the printout growing" bigger "$work/printed" 262144; then
  kill -TERM "$pid"
  wait "$pid"; status=$?
  [ "$status" = 143 ] || fail "SIGTERM while printing: status $status ($(head -2 "$work/print.err"))"
  wav_whole "$work/print.wav" || fail "SIGTERM while printing: the WAV is not whole"
  wait "$reader"
  bigger "$work/printed" 20000000 && fail "SIGTERM while printing: everything was printed"
  # What went out is the stream's beginning, x and y each on their line.
  python3 -c '
import sys
d = open(sys.argv[1], "rb").read()
one = b"\r\n" * 4752 + b"x" + b"\x0c\r" + b"y"
whole = one * (len(d) // len(one) + 1)
sys.exit(0 if whole.startswith(d) else 1)' "$work/printed" || fail "SIGTERM while printing: the printout is not the stream's beginning"
fi
rm -f "$work/printer"
mkfifo "$work/printer"
"$tk" call --printer "$work/printer" TK_PRINT 1 1 x >/dev/null 2>"$work/open.err" &
pid=$!
pids+=("$pid")
cases=$((cases + 1))
# Blocked: asleep in the open, which no reader will ever let through (the
# kernel names the wait where it can).
blocked() {
  [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" = S ] || return 1
  local where; where=$(cat "/proc/$pid/wchan" 2>/dev/null)
  [ -z "$where" ] || [ "$where" = 0 ] || [[ "$where" == *fifo* || "$where" == *partner* ]]
}
if wait_until "the printer's open blocking" blocked; then
  kill -TERM "$pid"
  wait "$pid"; status=$?
  [ "$status" = 143 ] || fail "SIGTERM in the printer's open: status $status ($(head -2 "$work/open.err"))"
  grep -q "Interrupted" "$work/open.err" && fail "SIGTERM in the printer's open: $(head -1 "$work/open.err")"
fi

echo "--- --wav on a disk that fills up"
cases=$((cases + 1))
mkdir "$work/small"
if unshare -rm sh -c 'mount -t tmpfs -o size=256k tmpfs "$1"' sh "$work/small" 2>/dev/null; then
  unshare -rm sh -c '
    mount -t tmpfs -o size=256k tmpfs "$1" || exit 99
    "$2" call --wav "$1/full.wav" BELL -- BELL -- BELL -- BELL -- BELL -- BELL -- BELL -- BELL >/dev/null 2>"$3/full.err"
    echo $? >"$3/full.status"
    if [ -e "$1/full.wav" ]; then cp "$1/full.wav" "$3/left.wav"; fi' \
    sh "$work/small" "$tk" "$work"
  status=$(cat "$work/full.status" 2>/dev/null)
  [ "$status" = 1 ] || fail "--wav on a full disk: status $status"
  grep -q "full.wav" "$work/full.err" || fail "--wav on a full disk: the file is not named: $(head -2 "$work/full.err")"
  if [ -e "$work/left.wav" ] && ! wav_whole "$work/left.wav"; then
    fail "--wav on a full disk: a file claiming more than its $(size "$work/left.wav") bytes was left"
  fi
else
  echo "mounting a small tmpfs is refused here: skipped"
fi

echo "--- standard output that cannot be written"
cp -r "$work/shop" "$work/jobshop"
full() { "$@" >/dev/full; }
row "dbftool dump --csv" 1 "cannot write the standard output" full "$dbftool" dump MASTPOS --csv
row "dbftool info" 1 "cannot write the standard output" full "$dbftool" info MASTPOS
row "dbftool --version" 1 "cannot write the standard output" full "$dbftool" --version
row "toolkit list" 1 "cannot write the standard output" full "$tk" list
row "toolkit call" 1 "cannot write the standard output" full "$tk" call D2CHAR 2024-03-05
row "toolkit --help" 1 "cannot write the standard output" full "$tk" --help
row "kategori --dry-run" 1 "cannot write the standard output" full "$kategori" --dry-run
cd "$work/jobshop" || exit 1
row "kategori --unattended" 1 "cannot write the standard output" full "$kategori" --unattended
cd "$work/shop" || exit 1
row "kategori --help" 1 "cannot write the standard output" full "$kategori" --help
row "prnview --help" 1 "cannot write the standard output" full "$prnview" --help
row "   ... the same to /dev/null: success" 0 "" sh -c '"$0" dump MASTPOS --csv >/dev/null' "$dbftool"

echo "$((cases - fails)) of $cases cases passed"
[ "$fails" = 0 ]
