#!/usr/bin/env bash
# Renders the command pictures (src/shell/icons/*.svg) into the PNG files that the program bundles
# (16 and 32 pixels) and the program icon into the installed 48 and 256 pixel PNGs. The PNG files
# are kept in the repository, so building needs no SVG renderer; run this after changing a drawing.
# Needs rsvg-convert (Debian librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
icons=src/shell/icons
for svg in "$icons"/*.svg; do
  name=$(basename "$svg" .svg)
  for size in 16 32; do
    rsvg-convert -w "$size" -h "$size" "$svg" -o "$icons/$name-$size.png"
  done
done
for size in 48 256; do
  rsvg-convert -w "$size" -h "$size" "$icons/program.svg" -o "desktop/tevra-$size.png"
done
