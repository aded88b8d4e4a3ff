#!/usr/bin/env bash
# Runs the module's pytest tests:
#   run_pytest.sh PYTHON MODULE_DIR BIN_DIR TESTS_DIR README SANITIZED(0|1) CXX
# Exit 77 (skipped) when pytest is missing, or when the module of a
# sanitizer build cannot be loaded into python even with the sanitizer's
# runtime preloaded.
set -uo pipefail
py=$1 moddir=$(cd "$2" && pwd) bin=$(cd "$3" && pwd) tests=$(cd "$4" && pwd) readme=$(realpath "$5") sanitized=$6 cxx=$7
"$py" -c "import pytest" 2>/dev/null ||
  { echo "SKIP: pytest is not installed for $py (scripts/install-deps.sh --tests)"; exit 77; }
export PYTHONPATH="$moddir" POS_BIN="$bin" POS_README="$readme" PYTHONDONTWRITEBYTECODE=1
if [ "$sanitized" = 1 ]; then
  preload=()
  for lib in libasan.so libubsan.so; do
    p=$("$cxx" -print-file-name="$lib")
    [ -e "$p" ] && preload+=("$p")
  done
  export LD_PRELOAD="${preload[*]}" ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
fi
if ! err=$("$py" -c "import posconsole" 2>&1); then
  if [ "$sanitized" = 1 ]; then
    echo "SKIP: the sanitizer build's module does not load into $py: $(tail -n1 <<<"$err")"
    exit 77
  fi
  echo "FAIL: import posconsole: $err"
  exit 1
fi
cd "$tests" && exec "$py" -m pytest -q -p no:cacheprovider .
