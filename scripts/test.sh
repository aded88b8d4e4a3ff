#!/usr/bin/env bash
# Builds and runs every test twice: a normal build and one with
# AddressSanitizer and UndefinedBehaviorSanitizer. The last line sums both.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" --tests || exit 1
total_pass=0 total_fail=0 total_skip=0 status=0
for kind in release asan; do
  echo "=== $kind build"
  dir=$(bash "$root/scripts/build.sh" "$kind") || { echo "build ($kind) failed"; exit 1; }
  log=$(mktemp)
  (cd "$dir" && ctest --output-on-failure -j2 --timeout 900) 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n1)
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  failed=$(sed -E 's/.*tests passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
  if [ -z "$line" ]; then total=0 failed=1 status=1; fi
  skipped=$(grep -c '(Skipped)' "$log")
  total_pass=$((total_pass + total - failed - skipped))
  total_skip=$((total_skip + skipped))
  total_fail=$((total_fail + failed))
  rm -f "$log"
done
echo "tests: $total_pass passed, $total_fail failed, $total_skip skipped"
exit $status
