#!/usr/bin/env bash
# Builds the five programs (kategori, toolkit, dbftool, prnview, toko) and installs
# them, stripped, into PREFIX/bin (the build folder keeps the debug information):
#   bash scripts/install.sh            # /usr/local/bin (run as root, or with sudo)
#   bash scripts/install.sh ~/.local   # ~/.local/bin, for one user
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-/usr/local}
bash "$root/scripts/install-deps.sh"
dir=$(bash "$root/scripts/build.sh" release programs)
cmake --install "$dir" --prefix "$prefix" --component programs --strip >/dev/null
echo "Installed kategori, toolkit, dbftool, prnview and toko into $prefix/bin, their manual pages and bash completion under $prefix/share"
case ":$PATH:" in
  *":$prefix/bin:"*) ;;
  *) echo "$prefix/bin is not on your PATH; add it, e.g.: echo 'export PATH=\"$prefix/bin:\$PATH\"' >>~/.bashrc" ;;
esac
