#!/bin/sh
# Times GNU sort on the keys the index build benchmark sorts, for comparison
# with BM_Build: the same million 13-byte keys, ordered by key then record.
#   sort_compare.sh path/to/ntx_bench
set -eu
bench=${1:?usage: sort_compare.sh path/to/ntx_bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --dump-keys="$work/keys.txt"
echo "keys: $(wc -l < "$work/keys.txt") lines"
for run in 1 2 3 4 5; do
  start=$(date +%s.%N)
  LC_ALL=C sort -o "$work/sorted.txt" "$work/keys.txt"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" -v r="$run" 'BEGIN { printf "run %s: %.3f s\n", r, b - a }'
done
if [ -x /usr/bin/time ]; then
  /usr/bin/time -f "peak memory: %M KB" env LC_ALL=C sort -o "$work/sorted.txt" "$work/keys.txt"
fi
