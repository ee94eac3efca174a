#!/usr/bin/env bash
# Builds the reader's fuzzer with clang (libFuzzer + ASan + UBSan) in its own build folder and runs
# it for SECONDS seconds (default 60) on a copy of the seed corpus.
#   bash fuzz/run.sh 60
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -DTEVRA_BUILD_FUZZ=ON -DTEVRA_BUILD_TESTS=OFF \
  -DTEVRA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j2 --target fuzz_reader
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp fuzz/corpus/reader/* "$corpus"/
# Findings (crash-*, timeout-*) are written into the build folder.
"$build"/fuzz/fuzz_reader -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=4096 -print_final_stats=1 -artifact_prefix="$build"/ "$corpus"
