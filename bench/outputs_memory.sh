#!/usr/bin/env bash
# Time and peak memory of `tevra-cli report -r R -o OUT` in every output format on N x P normal
# data in two groups (written by awk to a temporary folder, never into the repository), and the
# RSS over time of the text report, to see which phase holds what.
# Usage: bench/outputs_memory.sh [BUILD_DIR] [N] [P] [R] [FORMATS]
#   (defaults: build, 1000000, 10, 1000, "txt json html xlsx pdf odt"; a build without sanitizers)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
n=${2:-1000000}
p=${3:-10}
r=${4:-1000}
formats=${5:-txt json html xlsx pdf odt}
cli=$PWD/$build/src/tevra-cli
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
data=$dir/data.nts
awk -v n="$n" -v p="$p" 'BEGIN {
  srand(1); printf "\"%d x %d benchmark data\"\r\n1 %d %d 0\r\n", n, p, n, p + 1;
  h = int(n / 2);
  for (r = 1; r <= n; r++) {
    g = r <= h ? 1 : 2; line = g;
    for (v = 1; v <= p; v++) {
      z = sqrt(-2 * log(1 - rand())) * cos(6.283185307179586 * rand());
      line = line sprintf(" %.4f", z + (g == 2 ? 0.02 * v : 0));
    }
    printf "%s\r\n", line;
  }
}' >"$data"
echo "$n x $p, -r $r, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/time -f "info: %e s, peak %M KB (the data as read)" "$cli" info "$data" >/dev/null
for f in $formats; do
  out=$dir/out.$f
  /usr/bin/time -f "%e %U %M" -o "$dir/time" "$cli" report "$data" -r "$r" --seed 1 -o "$out" \
    >/dev/null 2>&1 || echo "report -o .$f failed"
  read -r elapsed user peak <"$dir/time"
  echo "$f: $elapsed s (user $user s), peak $((peak / 1024)) MB, $(stat -c %s "$out") bytes"
  rm -f "$out"
done
# The text report's RSS every half second: reading, the comparison with its randomizations, the
# discriminant analysis and the report.
"$cli" report "$data" -r "$r" --seed 1 -o "$dir/out.txt" >/dev/null 2>&1 &
pid=$!
start=$(date +%s.%N)
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/VmRSS/ { print int($2 / 1024) }' "/proc/$pid/status" 2>/dev/null || true)
  [ -n "$rss" ] && printf "%.1f s %s MB\n" "$(echo "$(date +%s.%N) - $start" | bc)" "$rss"
  sleep 0.5
done | awk '{ line[NR] = $0 } END { step = int(NR / 30) + 1; for (i = 1; i <= NR; i += step) print "  txt RSS at " line[i] }'
wait "$pid" || true
