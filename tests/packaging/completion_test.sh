#!/usr/bin/env bash
# The bash completion offers what the programs take: their options, dbftool's
# commands and their options, toolkit's routine names where a routine goes,
# folders after --shop.
#   completion_test.sh BIN_DIR COMPLETION_FILE
set -uo pipefail
bin=$(cd "$1" && pwd) script=$2
export PATH="$bin:$PATH"
# shellcheck source=/dev/null
source "$script"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/shopfolder"
cd "$work" || exit 1
failures=0

# complete "COMMAND LINE": COMPREPLY as bash would fill it for the line's last word.
complete_line() {
  local line=$1
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _posconsole "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
}

# offers "COMMAND LINE" WORD...: completing the line's last word offers each WORD.
offers() {
  local line=$1
  shift
  complete_line "$line"
  local want got=" ${COMPREPLY[*]} "
  for want in "$@"; do
    if [[ $got != *" $want "* ]]; then
      echo "FAIL: \"$line\" offers [${COMPREPLY[*]}], not $want"
      failures=$((failures + 1))
    fi
  done
}

# never "COMMAND LINE" WORD...: none of the WORDs is offered.
never() {
  local line=$1
  shift
  complete_line "$line"
  local bad
  for bad in "$@"; do
    if [[ " ${COMPREPLY[*]} " == *" $bad "* ]]; then
      echo "FAIL: \"$line\" offers $bad"
      failures=$((failures + 1))
    fi
  done
}

offers "kategori --" --dry-run --unattended --max-wait --shop --help --version
offers "kategori --shop shop" shopfolder
offers "toko --" --shop --help --version
offers "prnview --" --scale --font
offers "dbftool " info dump seek index check doctor reindex update mark unmark demo
offers "dbftool se" seek
offers "dbftool reindex shopfolder --" --key --max-wait
offers "dbftool update MASTPOS --" --from --key --set --append-missing --dry-run --max-wait --stop-on-error
offers "dbftool dump MASTPOS --" --index --csv --json --raw
offers "dbftool help re" reindex
offers "toolkit " list help call
offers "toolkit help SEEKC" SEEKCBP
offers "toolkit call SEEKS" SEEKSKU SEEKSTKT
offers "toolkit call --h" --hold
offers "toolkit call --shop shopfolder --today 2016-03-08 HA" HARI
offers "toolkit call --wav=x.wav MESS a -- WCL" WCLOSE
never "toolkit call MESS " MESS WCLOSE
never "toolkit call --shop shopf" SEEKSKU
offers "toolkit call --shop shopf" shopfolder
[ "$failures" -eq 0 ] && echo "completion offers what the programs take"
exit $((failures > 0))
