#!/usr/bin/env bash
# Installs the Debian packages that building and testing TEVRA need (skips what is already there).
set -euo pipefail
packages=(cmake make g++ clang libclang-rt-dev libgtest-dev libbenchmark-dev libboost-math-dev
          python3 python3-xlrd python3-scipy python3-numpy)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi
