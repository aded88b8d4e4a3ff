#!/usr/bin/env bash
# Installs the Debian packages the programs' build needs; with --python also
# those of the Python module (pybind11 for Debian's python3, which
# scripts/install.sh installs beside the programs); with --tests those of the
# module, the tests, benchmarks and packaging checks (scripts/test.sh).
# Safe to run again: it installs only what is missing.
set -euo pipefail
pkgs=(g++ cmake ninja-build pkg-config libsndfile1-dev libpng-dev zlib1g-dev console-data)
if [ "${1:-}" = --python ] || [ "${1:-}" = --tests ]; then
  pkgs+=(python3 python3-dev pybind11-dev)
fi
if [ "${1:-}" = --tests ]; then
  pkgs+=(python3-pytest googletest libgtest-dev libgmock-dev libbenchmark-dev libncurses-dev tmux sqlite3
         libsqlite3-dev python3 python3-dbfread libdbd-xbase-perl sox libfuse3-dev fuse3 zbar-tools
         groff-base dpkg-dev doxygen)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  echo "Installing: ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi
