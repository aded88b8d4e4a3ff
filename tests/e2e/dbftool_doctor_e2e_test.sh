#!/usr/bin/env bash
# dbftool doctor and reindex on whole shop folders: a sound demo shop, then
# copies each with one kind of damage; doctor reports it and changes nothing,
# reindex mends what an index rebuild can mend.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tool="$build/bin/dbftool"
[ -x "$tool" ] || { echo "dbftool not built"; exit 1; }
work=$(mktemp -d)
holder=""
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
fails=0
check() {  # check DESCRIPTION EXPECTED-STATUS COMMAND... ; output in $out
  local what=$1 want=$2; shift 2
  out=$("$@" 2>&1); local got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: $what: status $got, wanted $want"; echo "$out" | head -8; fails=$((fails + 1))
  fi
}
has() {  # has DESCRIPTION TEXT: the last output contains TEXT
  grep -qF -- "$2" <<<"$out" || { echo "FAIL: $1: no \"$2\" in:"; echo "$out" | head -8; fails=$((fails + 1)); }
}
sums() { (cd "$1" && md5sum * | sort); }

"$tool" demo "$work/shop" --items 300 >/dev/null || { echo "FAIL: demo"; exit 1; }
check "sound shop" 0 "$tool" doctor "$work/shop"
has "sound shop" "indexes: sound"

# Each case: a name, the damage done to a fresh copy (in its folder), the
# file and the words doctor must report.
damage_truncated() { truncate -s -100 GROUP.dbf; }
damage_count() {  # the header counts one record fewer than the file holds
  python3 - <<'PY'
import struct
with open("GROUP.dbf", "r+b") as f:
    f.seek(4); n = struct.unpack("<I", f.read(4))[0]
    f.seek(4); f.write(struct.pack("<I", n - 1))
PY
}
damage_missing() {  # a record appended behind the index's back
  python3 - <<'PY'
import struct
with open("GROUP.dbf", "r+b") as f:
    d = bytearray(f.read())
    n, hl, rl = struct.unpack("<IHH", d[4:12])
    last = d[hl + (n - 1) * rl: hl + n * rl]
    d[4:8] = struct.pack("<I", n + 1)
    d = d[: hl + n * rl] + last + b"\x1a"
    f.seek(0); f.write(d); f.truncate()
PY
}
damage_order() {  # the first two keys of the root page swapped
  python3 - <<'PY'
import struct
with open("GROUP.ntx", "r+b") as f:
    f.seek(4); root = struct.unpack("<I", f.read(4))[0]
    f.seek(root + 2); a, b = struct.unpack("<HH", f.read(4))
    f.seek(root + 2); f.write(struct.pack("<HH", b, a))
PY
}
damage_marked() { "$tool" mark GROUP >/dev/null; }
damage_end() { truncate -s -1 GROUP.dbf && printf 'x' >>GROUP.dbf; }  # the end byte overwritten

cases=(
  "truncated|damage_truncated|GROUP.dbf: cut short"
  "record count|damage_count|GROUP.dbf: the header counts"
  "index missing a record|damage_missing|has no entry"
  "index out of order|damage_order|GROUP.ntx: "
  "marked table|damage_marked|GROUP.dbf: marked"
  "end byte|damage_end|GROUP.dbf: the bytes after the last record are not the end byte"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name damage words <<<"$c"
  dir="$work/$damage"
  cp -r "$work/shop" "$dir"
  (cd "$dir" && $damage)
  before=$(sums "$dir")
  check "doctor: $name" 1 "$tool" doctor "$dir"
  has "doctor: $name" "$words"
  [ "$(sums "$dir")" = "$before" ] || { echo "FAIL: doctor changed files: $name"; fails=$((fails + 1)); }
done

# Only the index cases are mended by a rebuild.
for damage in damage_missing damage_order; do
  check "reindex after $damage" 0 "$tool" reindex "$work/$damage"
  has "reindex after $damage" "17 of 17 indexes rebuilt"
  check "doctor after reindex of $damage" 0 "$tool" doctor "$work/$damage"
done
check "reindex of one table" 0 "$tool" reindex "$work/shop" group
has "reindex of one table" "1 of 1 indexes rebuilt"
mkdir "$work/empty"
check "doctor on a folder without tables" 2 "$tool" doctor "$work/empty"
has "no tables" "not a shop folder"
check "doctor on no folder" 2 "$tool" doctor "$work/nosuch"
check "reindex of an unknown table" 2 "$tool" reindex "$work/shop" NOSUCH
has "unknown table" "No table NOSUCH"

# A table held exclusively by another program is refused, the rest rebuilt.
rm -f "$work/held"
python3 "$here/hold_lock.py" "$work/shop/GROUP.dbf" 3000000000 60 "$work/held" &
holder=$!
for _ in $(seq 200); do [ -e "$work/held" ] && break; sleep 0.02; done
check "reindex with a table held" 2 "$tool" reindex "$work/shop"
has "held table" "GROUP.dbf is held exclusively by another program"
has "held table" "16 of 17 indexes rebuilt"
kill "$holder"; wait "$holder" 2>/dev/null; holder=""
check "doctor after all" 0 "$tool" doctor "$work/shop"

[ "$fails" = 0 ] && echo "dbftool doctor: all passed" || exit 1
