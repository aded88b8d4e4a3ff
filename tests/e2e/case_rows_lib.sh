# Shared by the scripts that check what a command line gives: a table of
# (status, text) rows, and a lock held by another process. The sourcing
# script sets work (a scratch folder), here (this folder), fails=0, cases=0
# and holder="" (and kills $holder on exit).

# row DESCRIPTION STATUS TEXT COMMAND...: runs COMMAND (stdin from /dev/null)
# in the current folder; its status must be STATUS and TEXT must stand in
# its standard output or error (an empty TEXT: anything).
row() {
  local what=$1 want=$2 text=$3; shift 3
  cases=$((cases + 1))
  out=$("$@" </dev/null 2>&1); local got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: $what: status $got, wanted $want"; head -5 <<<"$out"; fails=$((fails + 1)); return
  fi
  if [ -n "$text" ] && ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL: $what: no \"$text\" in:"; head -5 <<<"$out"; fails=$((fails + 1))
  fi
}

# hold FILE OFFSET [SECONDS]: a byte lock held by another process, in the
# background, until release (or SECONDS, 600 when not given).
hold() {
  rm -f "$work/held"
  python3 "$here/hold_lock.py" "$1" "$2" "${3:-600}" "$work/held" &
  holder=$!
  for _ in $(seq 500); do [ -e "$work/held" ] && return 0; sleep 0.02; done
  echo "FAIL: no lock holder"; exit 1
}
release() { kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null; holder=""; }
