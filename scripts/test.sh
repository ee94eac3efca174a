#!/usr/bin/env bash
# Installs what is needed, builds the programs and the tests and runs every test.
#   BUILD_DIR=build-asan CMAKE_FLAGS=-DTEVRA_SANITIZE=ON scripts/test.sh   runs them under ASan+UBSan
#   CMAKE_FLAGS=-DTEVRA_BUILD_BENCH=ON scripts/test.sh                      builds the benchmarks too
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${BUILD_DIR:-build}
# Under LeakSanitizer: the system libraries' deliberate process-long allocations are not ours.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0}
cmake -S . -B "$build" ${CMAKE_FLAGS:-}
cmake --build "$build" -j"$(nproc)"
# --timeout: the limit of a test that sets none of its own (TEVRA_TEST_TIMEOUT in tests/).
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
