# The common start of toko's end-to-end tests, sourced after `here` is set:
#   source "$here/toko_lib.sh" BUILD_FOLDER [toolkit] [prnview]
# toko and dbftool of the build folder (and the others named) checked as
# built, a scratch folder $work removed at the end with the tmux session and
# any lock holder ($holder), UTF-8 throughout.
build=$(cd "${1:?build folder}" && pwd)
source "$here/tmux_lib.sh"
toko="$build/bin/toko"
dbftool="$build/bin/dbftool"
toolkit="$build/bin/toolkit"
prnview="$build/bin/prnview"
for x in toko dbftool "${@:2}"; do [ -x "$build/bin/$x" ] || { echo "$build/bin/$x not built"; exit 1; }; done
work=$(mktemp -d)
holder=""
trap 'end_session; [ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
ENV=(LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color)

# demo_shop ITEMS SETTING...: the demo shop in $work/shop, toko.conf holding
# the settings given, one a line.
demo_shop() {
  local items=$1
  shift
  "$dbftool" demo "$work/shop" --items "$items" >/dev/null || { echo "FAIL: demo"; exit 1; }
  printf '%s\n' "$@" >"$work/shop/toko.conf"
}
