#!/usr/bin/env bash
# Reading a text table of ROWS x 10 (a group column and 9 normal numbers of 6 significant digits):
# `tevra-cli info` beside R's data.table::fread and pandas.read_csv, timed with hyperfine in one run,
# and the peak memory of each with /usr/bin/time.
# Usage: bench/csv_peers.sh [BUILD_DIR] [ROWS]   (default: build-rel, 1000000; a build without
# sanitizers). Installs hyperfine, r-cran-data.table and python3-pandas (for Debian's python3)
# from Debian when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-rel}
rows=${2:-1000000}
missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
Rscript -e 'library(data.table)' >/dev/null 2>&1 || missing+=(r-cran-data.table)
/usr/bin/python3 -c 'import pandas' >/dev/null 2>&1 || missing+=(python3-pandas)
if ((${#missing[@]})); then
  sudo=$([ "$(id -u)" = 0 ] || echo sudo)
  $sudo apt-get install -y "${missing[@]}" >/dev/null
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 - "$dir/t.csv" "$rows" <<'PY'
import random, sys
random.seed(1)
with open(sys.argv[1], "w") as f:
    f.write(",".join("v%d" % i for i in range(10)) + "\n")
    for r in range(int(sys.argv[2])):
        f.write(str(r % 2 + 1) + "," + ",".join("%.6g" % random.gauss(0, 1) for _ in range(9)) + "\n")
PY
echo "$(nproc) cores, $(stat -c %s "$dir/t.csv") bytes, $rows rows"
tevra="$build/src/tevra-cli info $dir/t.csv"
fread="Rscript -e 'invisible(data.table::fread(\"$dir/t.csv\"))'"
pandas="/usr/bin/python3 -c 'import pandas; pandas.read_csv(\"$dir/t.csv\")'"
hyperfine -w 1 -r 5 "$tevra" "$fread" "$pandas"
for cmd in "$tevra" "$fread" "$pandas"; do
  /usr/bin/time -f "%e s, max resident %M KB: $cmd" bash -c "$cmd" >/dev/null
done
