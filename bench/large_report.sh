#!/usr/bin/env bash
# Times `tevra-cli report` with 65535 randomizations on a 6000 x 10 data set and reports its peak
# memory: min and median of several runs (wall clock, and user + system time, which a busy machine
# inflates less). Usage: bench/large_report.sh [BUILD_DIR] [RUNS]   (defaults: build, 5)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
data=$(mktemp --suffix=.nts)
times=$(mktemp)
trap 'rm -f "$data" "$times"' EXIT
# 3000 rows of each group, 10 variables, the second group shifted a little (deterministic data).
awk 'BEGIN {
  srand(1); printf "\"6000 x 10 benchmark data\"\r\n1 6000 11 0\r\n";
  for (r = 1; r <= 6000; r++) {
    g = r <= 3000 ? 1 : 2; line = g;
    for (v = 1; v <= 10; v++) {
      z = sqrt(-2 * log(1 - rand())) * cos(6.283185307179586 * rand());
      line = line sprintf(" %.6f", z + (g == 2 ? 0.02 * v : 0));
    }
    printf "%s\r\n", line;
  }
}' > "$data"
for ((i = 0; i < runs; i++)); do
  /usr/bin/time -f "%e %U %S %M" -a -o "$times" "$build/src/tevra-cli" report "$data" -r 65535 --seed 1 >/dev/null 2>&1 || true
done
elapsed=$(awk '{ print $1 }' "$times" | sort -n)
cpu=$(awk '{ print $2 + $3 }' "$times" | sort -n)
peak=$(awk '{ print $4 }' "$times" | sort -n | tail -n 1)
pick() { echo "$1" | sed -n "$2p"; }
echo "report -r 65535, 6000 x 10, $runs runs: elapsed min $(pick "$elapsed" 1) s," \
  "median $(pick "$elapsed" $(((runs + 1) / 2))) s; user+sys min $(pick "$cpu" 1) s," \
  "median $(pick "$cpu" $(((runs + 1) / 2))) s; max resident $peak KB"
/usr/bin/time -f "baseline (no randomizations): elapsed %e s, max resident %M KB" "$build/src/tevra-cli" report "$data" -r 0 >/dev/null 2>"$times" || true
tail -n 1 "$times"
