#!/usr/bin/env bash
# Reading a text table of ROWS x 10 (a group column and 9 normal numbers of 6 significant digits):
# `tevra-cli info` beside R's data.table::fread and pandas.read_csv, timed with hyperfine in one run
# (medians), and the peak memory of each, of `tevra-cli report -r 0` too, with /usr/bin/time (also
# as bytes per value of the table). The machine's load and cores are printed first: the readers use
# every core (THREADS sets tevra-cli's --threads and fread's nThread).
# Usage: bench/csv_peers.sh [BUILD_DIR] [ROWS...]   (default: build-rel, 1000000 10000000; a build
# without sanitizers). The tables are written to a temporary folder and removed. Installs hyperfine,
# r-cran-data.table and python3-pandas (for Debian's python3) from Debian only when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-rel}
shift || true
sizes=("$@")
((${#sizes[@]})) || sizes=(1000000 10000000)
missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
Rscript -e 'library(data.table)' >/dev/null 2>&1 || missing+=(r-cran-data.table)
/usr/bin/python3 -c 'import pandas, numpy' >/dev/null 2>&1 || missing+=(python3-pandas python3-numpy)
if ((${#missing[@]})); then
  sudo=$([ "$(id -u)" = 0 ] || echo sudo)
  $sudo apt-get install -y "${missing[@]}" >/dev/null
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
threads=${THREADS:-$(nproc)}
echo "$(nproc) cores, $threads threads; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for rows in "${sizes[@]}"; do
  file="$dir/t$rows.csv"
  /usr/bin/python3 - "$file" "$rows" <<'PY'
import sys
import numpy as np
path, rows = sys.argv[1], int(sys.argv[2])
rng = np.random.default_rng(1)
with open(path, "w") as f:
    f.write(",".join("v%d" % i for i in range(10)) + "\n")
    for start in range(0, rows, 200000):
        n = min(200000, rows - start)
        x = rng.standard_normal((n, 9)).tolist()
        f.write("".join("%d,%s\n" % (1 + (start + i) % 2, ",".join("%.6g" % v for v in row))
                        for i, row in enumerate(x)))
PY
  bytes=$(stat -c %s "$file")
  echo "== $rows rows x 10: $bytes bytes; load average $(cut -d' ' -f1-3 /proc/loadavg)"
  tevra="$build/src/tevra-cli info --threads $threads $file"
  fread="Rscript -e 'invisible(data.table::fread(\"$file\", nThread = $threads))'"
  pandas="/usr/bin/python3 -c 'import pandas; pandas.read_csv(\"$file\")'"
  hyperfine -w 1 -r 5 --export-json "$dir/h.json" "$tevra" "$fread" "$pandas" >/dev/null
  /usr/bin/python3 - "$dir/h.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
fread = results[1]["median"]
for r, name in zip(results, ["tevra-cli info", "data.table::fread", "pandas.read_csv"]):
    print("  %-18s median %6.3f s (user %6.2f s, system %5.2f s), %.2f x fread"
          % (name, r["median"], r["user"], r["system"], r["median"] / fread))
PY
  values=$((rows * 10))
  report="$build/src/tevra-cli report --threads $threads -r 0 $file"
  names=("tevra-cli info" "tevra-cli report -r 0" "data.table::fread" "pandas.read_csv")
  commands=("$tevra" "$report" "$fread" "$pandas")
  for i in "${!commands[@]}"; do
    /usr/bin/time -f "%M" -o "$dir/m" bash -c "${commands[$i]}" >/dev/null 2>&1
    kb=$(cat "$dir/m")
    echo "  ${names[$i]}: peak resident $((kb / 1024)) MB, $(awk -v k="$kb" -v n="$values" \
      'BEGIN { printf "%.1f", k * 1024 / n }') bytes per value"
  done
done
