#!/usr/bin/env bash
# Installs the toolkit into a fresh prefix, builds the example with
# find_package and with pkg-config against it alone, and runs it headless.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
example=$(cd "${2:?example folder}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$work/prefix" --component library >"$work/install.log" 2>&1 ||
  fail "install: $(tail -3 "$work/install.log")"
[ -f "$work/prefix/include/posconsole/posconsole.h" ] || fail "no public header installed"
[ -f "$work/prefix/lib/cmake/posconsole/posconsoleConfig.cmake" ] || fail "no CMake package installed"
# Only the prefix: a copy of the example outside the source tree.
cp -r "$example" "$work/example"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$work/example" -B "$work/b" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" "${launcher[@]}" \
  >"$work/configure.log" 2>&1 || fail "configure: $(tail -5 "$work/configure.log")"
ninja -C "$work/b" >"$work/build.log" 2>&1 || fail "build: $(grep -m3 error "$work/build.log")"
out=$("$work/b/menu_example" Down Enter Enter Esc </dev/null 2>&1) || fail "example run: $out"
[ "$out" = "Contoh program" ] || fail "example printed \"$out\""

pc="$work/prefix/lib/pkgconfig"
flags=$(PKG_CONFIG_PATH="$pc" pkg-config --cflags --libs posconsole) || fail "pkg-config knows no posconsole"
c++ -o "$work/pc_example" "$work/example/main.cpp" $flags >"$work/pc.log" 2>&1 ||
  fail "build with pkg-config: $(grep -m3 error "$work/pc.log")"
[ "$("$work/pc_example" Enter Enter Esc </dev/null 2>&1)" = "Selamat datang" ] || fail "pkg-config build runs wrong"
echo "installed package: all passed"
