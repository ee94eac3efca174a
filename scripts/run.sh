#!/usr/bin/env bash
# Installs what is needed, builds the desktop program (with its help and the batch tool) and opens its
# window on the bundled example data, or on the data file given as the first argument.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build
cmake --build build -j"$(nproc)" --target tevra tevra-cli tevra_help
file=${1:-examples/iris-versicolor-virginica.nts}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
  echo "        Start it from a desktop session, or without one: xvfb-run -a ./build/src/shell/tevra $file" >&2
  exit 1
fi
exec ./build/src/shell/tevra "$file"
