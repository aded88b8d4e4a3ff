#!/usr/bin/env bash
# Configures and builds one configuration: scripts/build.sh [release|asan] [TARGET...]
# Without targets everything is built (programs, tests, benchmarks); with
# `programs` only the five programs: kategori, toolkit, dbftool, prnview and toko,
# and their manual pages; with `python` the Python module posconsole (when
# pybind11 is there).
# Prints the build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
case "$kind" in
  release) dir="$root/build" opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOS_WERROR=ON) ;;
  asan) dir="$root/build-asan" opts=(-DCMAKE_BUILD_TYPE=Debug -DPOS_SANITIZE=ON -DPOS_WERROR=ON) ;;
  *) echo "usage: $0 [release|asan] [programs | python | TARGET...]" >&2; exit 2 ;;
esac
shift || true
cmake -S "$root" -B "$dir" -G Ninja "${opts[@]}" >/dev/null
targets=()
for t in "$@"; do
  case "$t" in
    programs) targets+=(kategori toolkit dbftool prnview toko man_pages) ;;
    python) if grep -q '^pybind11_DIR:PATH=/' "$dir/CMakeCache.txt"; then targets+=(posconsole_python); fi ;;
    *) targets+=("$t") ;;
  esac
done
ninja -C "$dir" -j"$(nproc)" "${targets[@]}" >&2
echo "$dir"
