#!/usr/bin/env bash
# The randomization test at 10^6 and 10^7 rows: `tevra-cli report` timed with hyperfine (medians),
# on every core and on two (taskset -c 0,1 --threads 2), its peak memory (/usr/bin/time -v), and
# the numpy peer (bench/randomization_peer.py) at 10^6 rows on a reduced R, scaled: its time for
# R randomizations is taken as t(1) + (t(1 + K) - t(1)) (R - 1) / K, t(1) being its reading and
# set-up. At 10^7 rows the peer would read for minutes; its time is scaled from 10^6 by the rows.
# Usage: bench/large_randomization.sh [BUILD_DIR] [RUNS] [K]   (defaults: build, 3, 50)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-3}
K=${3:-50}
cli="$build/src/tevra-cli"
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gen() {  # rows file: two equal groups of 10 correlated normal variables, a small shift
  "$python" - "$1" "$2" <<'EOF'
import sys
import numpy as np
n, path = int(sys.argv[1]), sys.argv[2]
rng = np.random.default_rng(1)
X = rng.normal(size=(n, 10)) @ (rng.normal(size=(10, 10)) * 0.3 + np.eye(10))
X[: n // 2] += 0.001
g = np.where(np.arange(n) < n // 2, 1, 2)
with open(path, "w", newline="") as f:
    f.write(f'"{n} x 10"\r\n1 {n} 11 0\r\n')
    for s in range(0, n, 200000):
        np.savetxt(f, np.column_stack([g[s:s + 200000], np.round(X[s:s + 200000], 4)]),
                   fmt=["%d"] + ["%.4f"] * 10, newline="\r\n")
EOF
}
median() {  # hyperfine JSON, command name
  "$python" -c "import json,statistics,sys; r=[x for x in json.load(open(sys.argv[1]))['results'] if x['command']==sys.argv[2]][0]; print(f\"{statistics.median(r['times']):.3f}\")" "$1" "$2"
}
peak() {  # command...: the peak resident set in MB
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk '/Maximum resident/ { printf "%.0f", $6 / 1024 }'
}
cores=$(nproc)
gen 1000000 "$work/1e6.nts"
gen 10000000 "$work/1e7.nts"

echo "== 10^6 x 10, report -r 10000 (load average $(cut -d' ' -f1-3 /proc/loadavg), $cores cores)"
hyperfine --runs "$runs" --style basic --export-json "$work/1e6.json" \
  -n "tevra $cores threads" "$cli report $work/1e6.nts -r 10000 --seed 1 --threads $cores" \
  -n "tevra 2 threads" "taskset -c 0,1 $cli report $work/1e6.nts -r 10000 --seed 1 --threads 2" \
  -n "tevra no randomizations" "$cli report $work/1e6.nts -r 0" \
  -n "numpy 1" "$python bench/randomization_peer.py $work/1e6.nts 1" \
  -n "numpy $((K + 1))" "$python bench/randomization_peer.py $work/1e6.nts $((K + 1))" >/dev/null
t15=$(median "$work/1e6.json" "tevra $cores threads")
t2=$(median "$work/1e6.json" "tevra 2 threads")
t0=$(median "$work/1e6.json" "tevra no randomizations")
p1=$(median "$work/1e6.json" "numpy 1")
pK=$(median "$work/1e6.json" "numpy $((K + 1))")
"$python" - "$t15" "$t2" "$t0" "$p1" "$pK" "$K" "$cores" <<'EOF'
import sys
t15, t2, t0, p1, pK, K = map(float, sys.argv[1:7])
peer = p1 + (pK - p1) * 9999 / K
print(f"  tevra {sys.argv[7]} threads {t15:.2f} s, 2 threads {t2:.2f} s (no randomizations: {t0:.2f} s)")
print(f"  numpy scaled to 10000: {peer:.1f} s ({(pK - p1) / K * 1000:.1f} ms a randomization); "
      f"ratios {t15 / peer:.4f} and {t2 / peer:.4f}")
EOF
echo "  peak memory: -r 10000 $(peak "$cli" report "$work/1e6.nts" -r 10000 --seed 1) MB," \
  "-r 0 $(peak "$cli" report "$work/1e6.nts" -r 0) MB"

echo "== 10^7 x 10, report -r 1000 (load average $(cut -d' ' -f1-3 /proc/loadavg))"
hyperfine --runs "$runs" --style basic --export-json "$work/1e7.json" \
  -n "tevra $cores threads" "$cli report $work/1e7.nts -r 1000 --seed 1 --threads $cores" \
  -n "tevra no randomizations" "$cli report $work/1e7.nts -r 0" >/dev/null
t15=$(median "$work/1e7.json" "tevra $cores threads")
t0=$(median "$work/1e7.json" "tevra no randomizations")
"$python" -c "import sys; t, t0, p1, pK, K = map(float, sys.argv[1:]); per = (pK - p1) / K * 10; print(f'  tevra {t:.2f} s (no randomizations: {t0:.2f} s); numpy scaled from 10^6: {per * 999:.0f} s of randomizations, ratio {t / (per * 999):.4f}')" "$t15" "$t0" "$p1" "$pK" "$K"
echo "  peak memory: -r 1000 $(peak "$cli" report "$work/1e7.nts" -r 1000 --seed 1) MB," \
  "-r 0 $(peak "$cli" report "$work/1e7.nts" -r 0) MB (the data as doubles: 800 MB)"
