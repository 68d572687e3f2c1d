#!/usr/bin/env bash
# The README's kdx examples, run as typed with the installed kdx on PATH, in a folder that holds
# a copy of examples/: each must exit 0. The viewer runs unattended on SDL's dummy driver.
# Usage: readme_commands.sh SOURCE_DIR PREFIX
set -uo pipefail
src=$(cd "$1" && pwd) prefix=$(cd "$2" && pwd)
[ -x "$prefix/bin/kdx" ] || { echo "no installed kdx in $prefix"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$src/examples" "$work/examples"
cd "$work"
# The first sh block under "## The kdx command".
awk '/^## The kdx command/ { section = 1; next }
     /^## / { section = 0 }
     section && /^```sh$/ && !done { copying = 1; next }
     copying && /^```$/ { copying = 0; done = 1 }
     copying { print }' "$src/README.md" >commands.sh
[ -s commands.sh ] || { echo "the README has no kdx examples"; exit 1; }
export PATH="$prefix/bin:$PATH" SDL_VIDEODRIVER=dummy KDX_VIEW_FRAMES=3
failures=0 count=0
while IFS= read -r line; do
  [ -z "${line// }" ] && continue
  count=$((count + 1))
  if ! out=$(bash -c "$line" 2>&1); then
    echo "FAIL: $line"; echo "$out" | sed 's/^/  /' | head -5
    failures=$((failures + 1))
  fi
done <commands.sh
[ -s prices.png ] && [ -s daily_prices.png ] && [ -s pictures/twenty_bars.png ] && [ -s chart.wmf ] || { echo "FAIL: pictures missing"; failures=$((failures + 1)); }
[ $failures -eq 0 ] || exit 1
echo "all $count README examples ran"
