#!/usr/bin/env bash
# Draws the tray glyphs (a marker tip over an ink line, in outline) as
# 512×512 transparent PNGs: white for dark panels, black for light ones.
# Needs ImageMagick; run again after changing the shape.
set -euo pipefail
cd "$(dirname "$0")"
draw() {  # colour, output
  convert -size 512x512 xc:none -fill none -stroke "$1" -strokewidth 28 -draw "stroke-linejoin round stroke-linecap round \
    polygon 330,70 442,182 250,374 138,262 \
    polygon 138,262 250,374 178,410 102,334 \
    line 300,100 412,212 \
    line 96,456 416,456" \
    -define png:exclude-chunks=date,time "PNG32:$2"
}
draw white tray-white.png
draw black tray-black.png
