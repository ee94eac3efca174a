#!/usr/bin/env bash
# Installs the Debian packages that building and testing TEVRA need (skips what is already there),
# and the extra packages named as arguments (fuzz/run.sh asks for clang this way).
set -euo pipefail
packages=(cmake make g++ clang-format libgtest-dev libbenchmark-dev libboost-math-dev nlohmann-json3-dev
          python3 python3-xlrd python3-openpyxl python3-scipy python3-numpy
          qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-documentation-tools libgl-dev
          xvfb xauth xdotool x11-utils poppler-utils imagemagick locales desktop-file-utils fonts-liberation2
          libreadstat-dev readstat libssl-dev libxlsxwriter-dev
          libzip-dev libexpat1-dev pkg-config)
packages+=("$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi
# A decimal-comma locale: the tests check that no number text of the core depends on the process
# locale (the desktop program runs in the user's).
if ! locale -a 2>/dev/null | grep -ix 'de_DE\.utf-\?8' >/dev/null; then
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
