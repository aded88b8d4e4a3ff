#!/usr/bin/env bash
# Builds the five programs (kategori, toolkit, dbftool, prnview, toko; not the
# tests and benchmarks) and runs kategori on a fresh copy of the demo shop.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" release programs >/dev/null
exec bash "$root/scripts/run-demo.sh" "$@"
