#!/bin/sh
# Renders the hand-made SVG pictures in resources/images to the PNG files that the
# resources hold. Run after editing an SVG and commit both.
set -e
cd "$(dirname "$0")/../resources/images"
for svg in *.svg; do
    convert -background none "$svg" -depth 8 -define png:exclude-chunks=date,time "PNG32:${svg%.svg}.png"
done
