#!/usr/bin/env bash
# Peak memory and time of `tevra-cli info` on a text table of about 60 MB (65000 rows: a group, an
# identifier and 55 numbers of 15 significant digits, as R's write.csv writes them), and the same
# with 17 digits (numbers not in their shortest form keep their text), and on /dev/zero and
# /dev/urandom named as .csv, .sav and .dta under a 2 GB address-space limit.
# Usage: bench/large_import.sh [BUILD_DIR]   (default: build; a build without sanitizers)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for digits in 15 17; do
  awk -v d=$digits 'BEGIN {
    srand(1); printf "g,id"; for (v = 1; v <= 55; v++) printf ",v%d", v; printf "\n";
    fmt = "%." d "g";
    for (r = 0; r < 65000; r++) {
      line = (r % 2 + 1) ",r" r;
      for (v = 1; v <= 55; v++)
        line = line "," sprintf(fmt, 10 + 3 * sqrt(-2 * log(1 - rand())) * cos(6.283185307179586 * rand()));
      print line;
    }
  }' > "$dir/big$digits.csv"
  size=$(stat -c %s "$dir/big$digits.csv")
  /usr/bin/time -f "%e %M" -o "$dir/t" "$build/src/tevra-cli" info "$dir/big$digits.csv" --vars v1 >/dev/null 2>&1 || true
  read -r elapsed peak < "$dir/t"
  echo "info on a $((size / 1000000)) MB table ($digits digits): elapsed $elapsed s, max resident $peak KB"
done
for device in /dev/zero /dev/urandom; do
  for ext in csv sav dta; do
    ln -sf "$device" "$dir/device.$ext"
    (ulimit -v 2000000; /usr/bin/time -f "%e %M" -o "$dir/t" "$build/src/tevra-cli" info "$dir/device.$ext" >/dev/null 2>"$dir/err" || true)
    read -r elapsed peak < <(tail -n 1 "$dir/t")
    echo "$device as .$ext: $(head -n 1 "$dir/err") ($elapsed s, max resident $peak KB)"
  done
done
