#!/usr/bin/env bash
# Runs kategori, in the terminal, on a fresh copy of the demo shop in
# ./demo-run (removed and made again). Build first (scripts/build.sh);
# another build folder may be given as the argument.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
dbftool="$build/bin/dbftool"
kategori="$build/bin/kategori"
for exe in "$dbftool" "$kategori"; do
  [ -x "$exe" ] || { echo "$exe is missing: build first (bash scripts/build.sh)" >&2; exit 1; }
done
run="$root/demo-run"
rm -rf "$run"
"$dbftool" demo "$run"
cd "$run"
# Each item's code before the run, to show what the run changed.
codes() {
  "$dbftool" dump MASTPOS | awk -F'\t' 'NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
    { name = $col["M_NAMA"]; sub(/ +$/, "", name); print $col["M_KODE"] "\t" name "\t" $col["M_VEND"] }'
}
before=$(mktemp)
trap 'rm -f "$before"' EXIT
codes >"$before"
status=0
"$kategori" || status=$?
echo
codes | awk -F'\t' -v shown=5 '
  NR == FNR { old[$1] = $3; next }
  { items++ }
  old[$1] != $3 {
    changed++
    was = old[$1] ~ /^ *$/ ? "(none)" : old[$1]
    if (changed <= shown) lines[changed] = sprintf("  %-10s %-30s %-6s -> %s", $1, $2, was, $3)
  }
  END {
    printf "%d of %d items changed", changed, items
    if (changed) { printf ", for example:\n"; for (i = 1; i <= changed && i <= shown; i++) print lines[i] }
    else print ""
  }' "$before" -
# Where the shop is and how to look at what the run changed.
cat <<EOF

The demo shop is in $run
Look at the items and their category codes (M_VEND):
  $dbftool dump $run/MASTPOS
See what another run would change (nothing is written):
  $kategori --shop $run --dry-run
EOF
exit "$status"
