#!/usr/bin/env bash
# Installs what is needed, builds the program and runs it on the bundled example data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DTEVRA_BUILD_BENCH=ON
cmake --build build -j"$(nproc)" --target tevra-cli
file=${1:-examples/iris-versicolor-virginica.nts}
./build/src/tevra-cli report "$file" -r 999
