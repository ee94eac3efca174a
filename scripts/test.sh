#!/usr/bin/env bash
# Installs what is needed, builds everything (benchmarks included) and runs every test.
#   BUILD_DIR=build-asan CMAKE_FLAGS=-DTEVRA_SANITIZE=ON scripts/test.sh   runs them under ASan+UBSan
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DTEVRA_BUILD_BENCH=ON ${CMAKE_FLAGS:-}
cmake --build "$build" -j"$(nproc)"
# --timeout: the limit of a test that sets none of its own (TEVRA_TEST_TIMEOUT in tests/).
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
