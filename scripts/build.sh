#!/usr/bin/env bash
# Configures and builds one configuration: scripts/build.sh [release|asan]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
case "$kind" in
  release) dir="$root/build" opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOS_WERROR=ON) ;;
  asan) dir="$root/build-asan" opts=(-DCMAKE_BUILD_TYPE=Debug -DPOS_SANITIZE=ON -DPOS_WERROR=ON) ;;
  *) echo "usage: $0 [release|asan]" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$dir" -G Ninja "${opts[@]}" >/dev/null
ninja -C "$dir" -j"$(nproc)" >&2
echo "$dir"
