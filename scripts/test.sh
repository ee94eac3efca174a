#!/usr/bin/env bash
# Installs what is needed and runs every test in two builds:
#   build-test/   under AddressSanitizer and UndefinedBehaviorSanitizer, the program's code
#                 optimized at -O1 with line tables (the tests' own files at -O0, tests/CMakeLists.txt),
#                 the benchmarks built too to keep them compiling: one build that both tests the
#                 optimized code and watches every test for memory errors and undefined behaviour;
#   build-plain/  the same without the sanitizers, whose threads and event loops run at the speed of
#                 a user's build (races with a progress interval or a background index show there).
#   BUILD_DIR=DIR CMAKE_FLAGS=... scripts/test.sh   runs one build with those settings instead
#   (CMAKE_FLAGS=-DTEVRA_SANITIZE=OFF: without the sanitizers).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Under LeakSanitizer: the system libraries' deliberate process-long allocations are not ours.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0}

suite() {  # suite DIR CMAKE-ARGUMENTS...: configures, builds everything and runs every test
  local build=$1 begin=$SECONDS
  shift
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" "$@"
  cmake --build "$build" -j"$(nproc)"
  # --timeout: the limit of a test that sets none of its own (TEVRA_TEST_TIMEOUT in tests/).
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
  echo "=== $build: $((SECONDS - begin)) s"
}

if [ -n "${BUILD_DIR:-}${CMAKE_FLAGS:-}" ]; then
  # shellcheck disable=SC2086  # CMAKE_FLAGS holds several arguments
  suite "${BUILD_DIR:-build-test}" -DTEVRA_SANITIZE=ON -DTEVRA_BUILD_BENCH=ON ${CMAKE_FLAGS:-}
else
  suite build-test -DTEVRA_SANITIZE=ON -DTEVRA_BUILD_BENCH=ON
  suite build-plain -DTEVRA_SANITIZE=OFF -DTEVRA_BUILD_BENCH=OFF
fi
