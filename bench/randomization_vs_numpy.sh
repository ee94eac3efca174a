#!/usr/bin/env bash
# The randomization test side by side with its numpy peer (bench/randomization_peer.py), in one
# hyperfine run per shape: `tevra-cli report` on every core, on 8 and on 2 threads, and the peer.
# Shapes: 6000 x 10 with 65535 randomizations, 65535 x 1 with 5000, and 569 x 30 correlated
# variables (the breast cancer data that scikit-learn ships, or generated data of the same build:
# ten measures in three near copies, in units five orders of magnitude apart) with 20000.
# Installs hyperfine and numpy from Debian when they are missing (root).
# Usage: bench/randomization_vs_numpy.sh [BUILD_DIR] [RUNS]   (defaults: build, 5)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
cli="$build/src/tevra-cli"
peer="bench/randomization_peer.py"
python=/usr/bin/python3
if ! command -v hyperfine >/dev/null || ! "$python" -c "import numpy" 2>/dev/null; then
  apt-get install -y -qq hyperfine python3-numpy >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 3000 rows of each group, 10 variables, the second group shifted a little (as large_report.sh).
awk 'BEGIN {
  srand(1); printf "\"6000 x 10\"\r\n1 6000 11 0\r\n";
  for (r = 1; r <= 6000; r++) {
    g = r <= 3000 ? 1 : 2; line = g;
    for (v = 1; v <= 10; v++) {
      z = sqrt(-2 * log(1 - rand())) * cos(6.283185307179586 * rand());
      line = line sprintf(" %.6f", z + (g == 2 ? 0.02 * v : 0));
    }
    printf "%s\r\n", line;
  }
}' > "$work/6000x10.nts"
awk 'BEGIN {
  srand(2); printf "\"65535 x 1\"\r\n1 65535 2 0\r\n";
  for (r = 1; r <= 65535; r++) {
    g = r <= 32767 ? 1 : 2;
    z = sqrt(-2 * log(1 - rand())) * cos(6.283185307179586 * rand());
    printf "%d %.6f\r\n", g, z + (g == 2 ? 0.01 : 0);
  }
}' > "$work/65535x1.nts"
cancer=/usr/lib/python3/dist-packages/sklearn/datasets/data/breast_cancer.csv
"$python" - "$cancer" "$work/569x30.nts" <<'EOF'
import os, sys
src, out = sys.argv[1], sys.argv[2]
if os.path.exists(src):
    rows = [line.strip().split(",") for line in open(src)][1:]
    rows = sorted(((int(r[30]) + 1, r[:30]) for r in rows), key=lambda t: t[0])
    title = "breast cancer 569 x 30"
else:
    import random
    random.seed(5)
    rows = []
    for r in range(569):
        g = 1 if r < 212 else 2
        base = [random.gauss(0.4 if g == 1 else 0.0, 1) for _ in range(10)]
        rows.append((g, ["%.6g" % (10 ** (3 - v // 6) * (base[v % 10] + 0.05 * (v // 10) * random.gauss(0, 1)))
                         for v in range(30)]))
    title = "correlated 569 x 30"
with open(out, "w", newline="") as f:
    f.write('"%s"\r\n1 569 31 0\r\n' % title)
    for g, v in rows:
        f.write(" ".join([str(g)] + v) + "\r\n")
print(title)
EOF

cores=$(nproc)
echo "machine: $cores cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
shape() {  # name file R
  local name=$1 file=$2 R=$3
  echo "== $name, $R randomizations"
  hyperfine --runs "$runs" --warmup 1 --style basic --export-json "$work/$name.json" \
    -n "tevra $cores threads" "$cli report $file -r $R --seed 1 --threads $cores" \
    -n "tevra 8 threads" "$cli report $file -r $R --seed 1 --threads 8" \
    -n "tevra 2 threads" "$cli report $file -r $R --seed 1 --threads 2" \
    -n "numpy" "$python $peer $file $R --seed 1" >/dev/null
  "$python" - "$work/$name.json" <<'EOF'
import json, statistics, sys
results = json.load(open(sys.argv[1]))["results"]
peer = statistics.median(next(r for r in results if r["command"] == "numpy")["times"])
for r in results:
    m = statistics.median(r["times"])
    print(f"  {r['command']:<18} median {m:8.3f} s   ratio to numpy {m / peer:6.3f}")
EOF
}
shape 6000x10 "$work/6000x10.nts" 65535
shape 65535x1 "$work/65535x1.nts" 5000
shape 569x30 "$work/569x30.nts" 20000
