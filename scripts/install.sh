#!/usr/bin/env bash
# Builds the five programs (kategori, toolkit, dbftool, prnview, toko) and installs
# them, stripped, into PREFIX/bin (the build folder keeps the debug information),
# and beside them the Python module posconsole into PREFIX/lib/posconsole/python,
# named in a posconsole.pth of Debian's python3 under PREFIX so that
# `import posconsole` works:
#   bash scripts/install.sh            # /usr/local/bin (run as root, or with sudo)
#   bash scripts/install.sh ~/.local   # ~/.local/bin, for one user
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-/usr/local}
bash "$root/scripts/install-deps.sh" --python
dir=$(bash "$root/scripts/build.sh" release programs python)
cmake --install "$dir" --prefix "$prefix" --component programs --strip >/dev/null
echo "Installed kategori, toolkit, dbftool, prnview and toko into $prefix/bin, their manual pages and bash completion under $prefix/share"
module="$prefix/lib/posconsole/python"
if grep -q '^pybind11_DIR:PATH=/' "$dir/CMakeCache.txt"; then
  cmake --install "$dir" --prefix "$prefix" --component python --strip >/dev/null
  # Python's own folder under the prefix: the system's, or the user's.
  site=""
  if [ -x /usr/bin/python3 ]; then
    site=$(/usr/bin/python3 - "$prefix" <<'EOF'
import site, sys
prefix = sys.argv[1].rstrip("/") + "/"
for d in [*site.getsitepackages(), site.getusersitepackages()]:
    if d.startswith(prefix):
        print(d)
        break
EOF
)
  fi
  if [ -n "$site" ] && mkdir -p "$site" && echo "$module" >"$site/posconsole.pth"; then
    echo "Installed the Python module posconsole into $module (named in $site/posconsole.pth): /usr/bin/python3 -c 'import posconsole' works"
  else
    echo "Installed the Python module posconsole into $module; for import posconsole: export PYTHONPATH=\"$module\""
  fi
fi
case ":$PATH:" in
  *":$prefix/bin:"*) ;;
  *) echo "$prefix/bin is not on your PATH; add it, e.g.: echo 'export PATH=\"$prefix/bin:\$PATH\"' >>~/.bashrc" ;;
esac
