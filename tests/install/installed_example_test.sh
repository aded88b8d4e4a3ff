#!/usr/bin/env bash
# Installs the toolkit's core into a fresh prefix, checks that only the
# public headers went in and that each compiles alone, builds the three
# examples with find_package (and two with pkg-config) against it alone,
# runs them headless with keys and with closed standard input (status 0 or
# one line of error, never a crash), and runs two price updates side by
# side on a demo shop next to dbftool renaming items: both raises and the
# names kept, every index sound. Prints the
# install's and the examples' sizes.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
examples=$(cd "${2:?examples folder}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$work/prefix" --component library >"$work/install.log" 2>&1 ||
  fail "install: $(tail -3 "$work/install.log")"
inc="$work/prefix/include/posconsole"
[ -f "$inc/posconsole.h" ] || fail "no public header installed"
[ -f "$work/prefix/lib/cmake/posconsole/posconsoleConfig.cmake" ] || fail "no CMake package installed"
[ -z "$(find "$work/prefix/include" -mindepth 2 -type d)" ] || fail "internal header folders installed"
[ ! -e "$inc/preview.h" ] || fail "the preview's header is in the core"
for h in "$inc"/*.h; do
  echo "#include <posconsole/$(basename "$h")>" >"$work/one.cpp"
  c++ -std=c++20 -Wall -Wextra -pedantic -Werror -fsyntax-only -I"$work/prefix/include" "$work/one.cpp" \
    >"$work/hdr.log" 2>&1 || fail "$(basename "$h") does not compile alone: $(head -3 "$work/hdr.log")"
done
if readelf --debug-dump=info "$work"/prefix/lib/*.a 2>/dev/null | grep -q DW_TAG_compile_unit; then
  fail "installed archives carry debug information"
fi
grep -q -- '-std' "$work/prefix/lib/pkgconfig/posconsole.pc" && fail "the .pc file forces a -std"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
for ex in menu item_lookup price_update; do
  cp -r "$examples/$ex" "$work/$ex"
  cmake -S "$work/$ex" -B "$work/b-$ex" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" "${launcher[@]}" \
    >"$work/configure.log" 2>&1 || fail "configure $ex: $(tail -5 "$work/configure.log")"
  ninja -C "$work/b-$ex" >"$work/build.log" 2>&1 || fail "build $ex: $(grep -m3 error "$work/build.log")"
done

# A run ends with 0, or 1 and one line on standard error; never a signal.
runs() {  # expected-status name command...
  local want=$1 name=$2
  shift 2
  "$@" >"$work/out" 2>"$work/err" </dev/null
  local rc=$?
  [ "$rc" = "$want" ] || fail "$name: status $rc, wanted $want: $(cat "$work/err")"
  [ "$rc" = 0 ] || [ "$(wc -l <"$work/err")" = 1 ] || fail "$name: not one line of error: $(cat "$work/err")"
}
runs 0 "menu with its keys" "$work/b-menu/menu_example" Down Enter Enter Esc
[ "$(cat "$work/out")" = "Contoh program" ] || fail "menu printed \"$(cat "$work/out")\""
runs 1 "menu whose keys run out" "$work/b-menu/menu_example" Down Enter Esc
runs 1 "menu without keys" "$work/b-menu/menu_example" Enter Esc

shop="$work/shop"
"$build/bin/dbftool" demo "$shop" --items 300 >/dev/null || fail "demo shop"
code=$("$build/bin/dbftool" dump "$shop/MASTPOS" --csv | awk -F, 'NR==3 {print $14}')
runs 0 "look-up with its keys" "$work/b-item_lookup/item_lookup" "$shop" "$code" Enter x Esc
grep -q "^$code: " "$work/out" || fail "look-up showed no item $code: $(cat "$work/out")"
runs 1 "look-up without keys" "$work/b-item_lookup/item_lookup" "$shop"
runs 1 "look-up of no shop" "$work/b-item_lookup/item_lookup" "$work/none" Esc

# Two updates at once, each under the suite's record locks, beside the
# suite's own dbftool renaming items under the same locks: each raise and
# every new name is kept.
sum() { "$build/bin/dbftool" dump "$shop/MASTPOS" --csv | awk -F, 'NR>1 {s+=$8} END {printf "%.2f", s}'; }
"$build/bin/dbftool" dump "$shop/MASTPOS" --csv |
  awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) c[$i] = i; print "M_SKU,M_NAMA"; next }
           NR <= 151 { print $c["M_SKU"] ",BARU " NR }' >"$work/names.csv"
before=$(sum)
"$work/b-price_update/price_update" "$shop" 10 >"$work/u1" 2>&1 </dev/null & one=$!
"$build/bin/dbftool" update "$shop/MASTPOS" --from "$work/names.csv" --key M_SKU --set M_NAMA \
  >"$work/u3" 2>&1 </dev/null & three=$!
"$work/b-price_update/price_update" "$shop" 10 >"$work/u2" 2>&1 </dev/null
two=$?
wait $one || fail "first update: $(cat "$work/u1")"
[ $two = 0 ] || fail "second update: $(cat "$work/u2")"
wait $three || fail "dbftool's renaming: $(tail -3 "$work/u3")"
after=$(sum)
awk -v b="$before" -v a="$after" 'BEGIN { exit !(a > b * 1.20 && a < b * 1.22) }' ||
  fail "both raises not kept: $before then $after"
renamed=$("$build/bin/dbftool" dump "$shop/MASTPOS" --csv | grep -c ',BARU [0-9]')
[ "$renamed" = 150 ] || fail "dbftool's new names kept for $renamed items of 150"
for ix in MASTPOS1 MASTPOS2 MASTPOS4; do
  "$build/bin/dbftool" check "$shop/MASTPOS" "$shop/$ix" >"$work/check" 2>&1 || fail "$ix: $(cat "$work/check")"
done

pc="$work/prefix/lib/pkgconfig"
flags=$(PKG_CONFIG_PATH="$pc" pkg-config --cflags --libs posconsole) || fail "pkg-config knows no posconsole"
for l in $(tr ' ' '\n' <<<"$flags" | sed -n 's/^-lpos_//p' | sort -u); do
  compgen -G "$work/prefix/lib/libpos_$l.*" >/dev/null || fail "the .pc file names pos_$l, which is not installed"
done
for ex in menu price_update; do
  c++ -std=c++20 -o "$work/pc_$ex" "$work/$ex/main.cpp" $flags >"$work/pc.log" 2>&1 ||
    fail "build $ex with pkg-config: $(grep -m3 error "$work/pc.log")"
done
runs 0 "pkg-config menu" "$work/pc_menu" Enter Enter Esc
[ "$(cat "$work/out")" = "Selamat datang" ] || fail "pkg-config build runs wrong"
runs 0 "pkg-config price update" "$work/pc_price_update" "$shop" 0

echo "install size: $(du -sk "$work/prefix" | cut -f1) KiB; examples: menu $(stat -c %s "$work/b-menu/menu_example") bytes," \
  "item_lookup $(stat -c %s "$work/b-item_lookup/item_lookup"), price_update $(stat -c %s "$work/b-price_update/price_update")"
echo "installed package: all passed"
