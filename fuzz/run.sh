#!/usr/bin/env bash
# Builds a fuzzer with clang (libFuzzer + ASan + UBSan) in its own build folder and runs it for
# SECONDS seconds (default 60) on a copy of its seed corpus. TARGET is "reader" (the .nts reader,
# the default) or "import" (text tables, workbooks and SPSS, Stata and SAS files).
#   bash fuzz/run.sh 60 import
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
target=${2:-reader}
build=${FUZZ_BUILD_DIR:-build-fuzz}
# clang with its sanitizer and libFuzzer runtimes, which the tests do not need.
bash scripts/install-deps.sh clang libclang-rt-dev
CC=clang CXX=clang++ cmake -S . -B "$build" -DTEVRA_BUILD_FUZZ=ON -DTEVRA_BUILD_TESTS=OFF \
  -DTEVRA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j2 --target "fuzz_$target"
# The SAS seed is a 16 KB file; the .nts reader needs no more than a few kilobytes.
max_len=4096
[ "$target" = import ] && max_len=20000
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp fuzz/corpus/"$target"/* "$corpus"/
# Findings (crash-*, timeout-*) are written into the build folder.
"$build"/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$build"/ "$corpus"
