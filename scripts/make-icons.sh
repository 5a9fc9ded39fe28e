#!/usr/bin/env bash
# Renders the program's icon (packaging/icons/velmar-jxc.svg) to the PNG sizes the package installs.
# Run after changing the SVG and commit the PNGs; needs rsvg-convert (librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
for s in 48 128 256; do
  rsvg-convert -w "$s" -h "$s" velmar-jxc.svg -o "velmar-jxc-$s.png"
done
