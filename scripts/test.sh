#!/usr/bin/env bash
# Installs what is needed, builds everything (benchmarks included) and runs every test.
#   BUILD_DIR=build-asan CMAKE_FLAGS=-DTEVRA_SANITIZE=ON scripts/test.sh   runs them under ASan+UBSan
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DTEVRA_BUILD_BENCH=ON ${CMAKE_FLAGS:-}
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
