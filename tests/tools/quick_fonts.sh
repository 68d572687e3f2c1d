#!/usr/bin/env bash
# The font mapper's quick fontconfig start picks the files the full configuration picks: every
# example drawn both ways (FONTCONFIG_FILE makes the mapper load the full one) is byte for byte
# the same picture.
# usage: quick_fonts.sh KDX EXAMPLES_DIR OUT_DIR
set -euo pipefail
kdx=$1 examples=$2 out=$3
status=0
for chart in "$examples"/*.json; do
  name=$(basename "$chart" .json)
  "$kdx" render "$chart" "$out/quick-$name.png" >/dev/null
  FONTCONFIG_FILE=fonts.conf "$kdx" render "$chart" "$out/full-$name.png" >/dev/null
  if ! cmp -s "$out/quick-$name.png" "$out/full-$name.png"; then
    echo "$name: the quick and the full font configuration draw different pictures" >&2
    status=1
  fi
done
exit $status
