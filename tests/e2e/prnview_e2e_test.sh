#!/usr/bin/env bash
# prnview as a user runs it: a stream file in, a PNG out, what it skipped on
# standard error, clear errors and statuses for bad input. No terminal needed.
set -uo pipefail
build=$1
prnview=$build/bin/prnview
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1" >&2; failures=$((failures + 1)); fi; }

# Text, a graphics column, an unknown command and a bell; then a cut-off ESC L.
printf 'ABC\r\n\x1bL\x01\x00\xff\x07\x1bZ\x1bL\x09\x00\xff' >"$work/s.bin"
"$prnview" "$work/s.bin" "$work/s.png" 2>"$work/err"
status=$?
check "renders with skipped sequences: status 0" '[ $status -eq 0 ]'
check "writes a PNG" '[ "$(head -c 8 "$work/s.png" | od -An -tx1 | tr -d " \n")" = 89504e470d0a1a0a ]'
check "lists the bell" 'grep -q "byte 10: skipped control byte 07" "$work/err"'
check "lists the unknown command" 'grep -q "byte 11: skipped unknown command ESC 5A" "$work/err"'
check "lists the cut-off graphics" 'grep -q "byte 13: skipped ESC L of 9 columns cut off after 1" "$work/err"'

printf 'ABC' | "$prnview" --scale 1 - "$work/stdin.png" 2>"$work/err"
check "reads standard input" '[ $? -eq 0 ] && [ -s "$work/stdin.png" ]'

"$prnview" "$work/missing.bin" "$work/m.png" 2>"$work/err"
status=$?
check "missing stream: status 1" '[ $status -eq 1 ] && grep -q "cannot read" "$work/err" && [ ! -e "$work/m.png" ]'
"$prnview" "$work/s.bin" "$work/nofolder/x.png" 2>"$work/err"
status=$?
check "unwritable PNG: status 1" '[ $status -eq 1 ] && grep -q "cannot write" "$work/err"'
"$prnview" --scale 9 "$work/s.bin" "$work/x.png" 2>"$work/err"
status=$?
check "bad scale: status 2" '[ $status -eq 2 ] && grep -q "scale" "$work/err"'
"$prnview" "$work/s.bin" 2>"$work/err"
status=$?
check "one file only: status 2" '[ $status -eq 2 ]'
"$prnview" --font "$work/s.bin" "$work/s.bin" "$work/x.png" 2>"$work/err"
status=$?
check "a font that is no font: status 1" '[ $status -eq 1 ] && grep -q "not a PSF font" "$work/err"'

# Thousands of form feeds: a few sheets drawn, the rest said, memory kept.
head -c 5000 /dev/zero | tr '\0' '\f' >"$work/ff.bin"
"$prnview" "$work/ff.bin" "$work/ff.png" 2>"$work/err"
status=$?
check "many pages: status 0 and the cut said" '[ $status -eq 0 ] && grep -q "more than 12 pages; only the first 12 are drawn" "$work/err"'

# Inputs that are no stream or no font: one line naming the file, status 1.
for bad in "folder|$work $work/x.png|cannot read $work: a folder" \
           "font from a device|--font /dev/zero $work/s.bin $work/x.png|cannot read font /dev/zero: not a regular file" \
           "font a folder|--font $work $work/s.bin $work/x.png|cannot read font $work: a folder" \
           "stream a device|/dev/zero $work/x.png|cannot read /dev/zero: not a regular file"; do
  IFS='|' read -r name args want <<<"$bad"
  # shellcheck disable=SC2086
  "$prnview" $args 2>"$work/err"
  status=$?
  check "$name: status 1, one line" '[ $status -eq 1 ] && [ "$(cat "$work/err")" = "prnview: $want" ] && [ ! -e "$work/x.png" ]'
done

"$prnview" --version >"$work/out"
check "--version" '[ $? -eq 0 ] && grep -q "^prnview [0-9]" "$work/out"'
printf 'ABC' | "$prnview" - - >"$work/out.png" 2>"$work/err"
check "standard input to standard output" '[ $? -eq 0 ] && [ "$(head -c 8 "$work/out.png" | od -An -tx1 | tr -d " \n")" = 89504e470d0a1a0a ]'

# The picture never replaces a table or an index, nor lands through a link.
printf '\x03\x7a\x0c\x0d' >"$work/table"; head -c 28 /dev/zero >>"$work/table"
cp "$work/table" "$work/keep"
for target in "$work/ITEMS.DBF" "$work/items1.ntx" "$work/table"; do
  [ -e "$target" ] || cp "$work/keep" "$target"
  "$prnview" "$work/s.bin" "$target" 2>"$work/err"
  status=$?
  check "no PNG over $(basename "$target"): status 1, file kept" \
    '[ $status -eq 1 ] && grep -q "is not written" "$work/err" && cmp -s "$target" "$work/keep"'
done
ln -s "$work/keep" "$work/link.png"
"$prnview" "$work/s.bin" "$work/link.png" 2>"$work/err"
check "a link at the PNG's name is replaced, its target kept" \
  '[ $? -eq 0 ] && [ ! -L "$work/link.png" ] && cmp -s "$work/keep" "$work/table"'
check "no partial file left" '[ -z "$(find "$work" -name "*.partial")" ]'

[ $failures -eq 0 ] || exit 1
