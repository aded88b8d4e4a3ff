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
status=0
"$kategori" || status=$?
# Where the shop is and how to look at what the run changed.
cat <<EOF

The demo shop is in $run
Look at the items and their category codes (M_VEND):
  $dbftool dump $run/MASTPOS
See what another run would change (nothing is written):
  $kategori --shop $run --dry-run
EOF
exit "$status"
