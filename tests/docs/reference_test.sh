#!/usr/bin/env bash
# Makes the library's reference as the `reference` target does, into a
# folder of its own. Fails on any doxygen warning (a public name without its
# comment, a broken command in one) and on a public header without its file
# page (a header with no `@file` comment gets none).
set -uo pipefail
doxygen=${1:?doxygen}
doxyfile=${2:?configured Doxyfile}
headers=$(cd "${3:?public header folder}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

[ -f "$doxyfile" ] || fail "no configured Doxyfile at $doxyfile"
cat >"$work/Doxyfile" <<END
@INCLUDE = $doxyfile
OUTPUT_DIRECTORY = $work/out
WARN_LOGFILE = $work/warnings.log
END
"$doxygen" "$work/Doxyfile" >"$work/run.log" 2>&1
status=$?
if [ -s "$work/warnings.log" ]; then
  echo "doxygen warned $(wc -l <"$work/warnings.log") times:"
  head -n 40 "$work/warnings.log"
  fail "the reference is incomplete"
fi
[ "$status" -eq 0 ] || fail "doxygen ended with status $status: $(tail -n 5 "$work/run.log")"
html=$work/out/html
[ -f "$html/index.html" ] || fail "no index.html made"

count=0 missing=()
for h in "$headers"/*.h; do
  name=posconsole/$(basename "$h")
  grep -qlF ": $name File Reference</title>" "$html"/*.html || missing+=("$name")
  count=$((count + 1))
done
[ "$count" -gt 0 ] || fail "no public headers in $headers"
((${#missing[@]} == 0)) || fail "no file page for ${missing[*]}"
echo "the reference documents every public name; $count headers, a page each"
