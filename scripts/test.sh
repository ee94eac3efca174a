#!/usr/bin/env bash
# Installs what is needed, builds everything (the programs, the tests and, to keep them compiling,
# the benchmarks) in build-test/ under AddressSanitizer and UndefinedBehaviorSanitizer, the
# program's code optimized at -O1 with line tables (the tests' own files at -O0, tests/CMakeLists.txt),
# and runs every test: one build that both tests the optimized code and watches every test for
# memory errors and undefined behaviour.
#   BUILD_DIR=build-plain CMAKE_FLAGS=-DTEVRA_SANITIZE=OFF scripts/test.sh   runs them without
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${BUILD_DIR:-build-test}
# Under LeakSanitizer: the system libraries' deliberate process-long allocations are not ours.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0}
cmake -S . -B "$build" -DTEVRA_SANITIZE=ON -DTEVRA_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" ${CMAKE_FLAGS:-}
cmake --build "$build" -j"$(nproc)"
# --timeout: the limit of a test that sets none of its own (TEVRA_TEST_TIMEOUT in tests/).
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
