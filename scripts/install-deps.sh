#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need.
# Safe to run again: it installs only what is missing.
set -euo pipefail
pkgs=(g++ cmake ninja-build googletest libgtest-dev libgmock-dev libbenchmark-dev
      libncurses-dev tmux sqlite3 libsqlite3-dev python3 python3-dbfread libdbd-xbase-perl
      pkg-config libsndfile1-dev sox libfuse3-dev fuse3 libpng-dev zlib1g-dev zbar-tools
      console-data)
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
