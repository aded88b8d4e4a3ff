#!/usr/bin/env bash
# Every manual page, as man shows it, says what the program's --help says,
# line for line: the DESCRIPTION its --help, each "DBFTOOL CMD" section
# dbftool CMD --help, toolkit's ROUTINES its list.
#   man_pages_test.sh BIN_DIR MAN_DIR
set -uo pipefail
bin=$1 man=$2
command -v groff >/dev/null || { echo "groff not installed: skipped"; exit 77; }
failures=0

# The lines of section TITLE of a page as rendered, without man's indent.
section() {
  zcat "$1" | LC_ALL=C.UTF-8 groff -k -man -Tutf8 -P-c -P-b -P-u 2>/dev/null |
    awk -v title="$2" '
      $0 == title { inside = 1; next }
      inside && /^[^ ]/ { exit }
      inside { sub(/^       /, ""); print }' |
    sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'  # no blank lines at the end
}

trailing_blanks_removed() { sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }

# same PAGE TITLE COMMAND...: the section equals the command's output.
same() {
  local page=$1 title=$2
  shift 2
  local want got
  want=$(LC_ALL=C "$@" | trailing_blanks_removed)
  got=$(section "$page" "$title")
  if [ -z "$want" ] || [ "$want" != "$got" ]; then
    echo "FAIL: $(basename "$page") section \"$title\" differs from: $*"
    diff <(echo "$want") <(echo "$got") | head -20
    failures=$((failures + 1))
  fi
}

for p in kategori toolkit dbftool prnview toko; do
  page="$man/$p.1.gz"
  [ -s "$page" ] || { echo "FAIL: no manual page $page"; failures=$((failures + 1)); continue; }
  same "$page" DESCRIPTION "$bin/$p" --help
  zcat "$page" | grep -q "^$p \\\\- ." || { echo "FAIL: $p(1) has no NAME line"; failures=$((failures + 1)); }
done
for cmd in $("$bin/dbftool" --help | sed -n 's/^  \([a-z][a-z]*\) .*/\1/p'); do
  same "$man/dbftool.1.gz" "DBFTOOL ${cmd^^}" "$bin/dbftool" "$cmd" --help
done
same "$man/toolkit.1.gz" ROUTINES "$bin/toolkit" list
[ "$failures" -eq 0 ] && echo "manual pages match --help"
exit $((failures > 0))
