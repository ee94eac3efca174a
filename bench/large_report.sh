#!/usr/bin/env bash
# Times `tevra-cli report` with 65535 randomizations on a 6000 x 10 data set and reports its peak
# memory. Usage: bench/large_report.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
data=$(mktemp --suffix=.nts)
trap 'rm -f "$data"' EXIT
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
/usr/bin/time -f "elapsed %e s, max resident %M KB" "$build/src/tevra-cli" report "$data" -r 65535 --seed 1 >/dev/null 2>/tmp/large_report.err || true
tail -n 1 /tmp/large_report.err
/usr/bin/time -f "baseline (no randomizations): elapsed %e s, max resident %M KB" "$build/src/tevra-cli" report "$data" -r 0 >/dev/null 2>/tmp/large_report0.err || true
tail -n 1 /tmp/large_report0.err
