#!/usr/bin/env bash
# help_to_man.sh PROGRAM NAME SUMMARY VERSION OUT.gz: writes NAME(1), gzipped,
# from what PROGRAM --help prints, word for word, so that the manual
# page and the help cannot tell different stories. dbftool's commands bring
# their own --help; toolkit adds its list of routines.
set -euo pipefail
program=$1 name=$2 summary=$3 version=$4 out=$5

# Every line kept as printed: no filling, no hyphenation, nothing read as a
# request or an escape.
verbatim() {
  printf '.nf\n'
  sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/'/\\\\(aq/g" -e 's/`/\\(ga/g' \
      -e 's/\^/\\(ha/g' -e 's/~/\\(ti/g' -e 's/^\./\\\&./'
  printf '.fi\n'
}

page() {
upper=$(tr '[:lower:]' '[:upper:]' <<<"$name")
printf '.TH %s 1 "" "posconsole %s" "Shop console suite"\n' "$upper" "$version"
printf '.SH NAME\n%s \\- %s\n' "$name" "$summary"
printf '.SH DESCRIPTION\n'
LC_ALL=C "$program" --help | verbatim
case "$name" in
  dbftool)
    # The commands as dbftool --help lists them: "  NAME ARGS..." at two spaces.
    for cmd in $(LC_ALL=C "$program" --help | sed -n 's/^  \([a-z][a-z]*\) .*/\1/p' | uniq); do
      printf '.SH "DBFTOOL %s"\n' "$(tr '[:lower:]' '[:upper:]' <<<"$cmd")"
      LC_ALL=C "$program" "$cmd" --help | verbatim
    done
    ;;
  toolkit)
    printf '.SH ROUTINES\n'
    LC_ALL=C "$program" list | verbatim
    ;;
esac
printf '.SH "SEE ALSO"\n'
others=()
for p in kategori toolkit dbftool prnview toko; do [ "$p" = "$name" ] || others+=("\\fB$p\\fR(1)"); done
(IFS=,; printf '%s\n' "${others[*]}" | sed 's/,/, /g')
}

# A new file, then renamed: a build stopped half-way leaves no half page.
page | gzip -9n >"$out.new"
mv -f "$out.new" "$out"
