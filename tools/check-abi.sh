#!/usr/bin/env bash
# The public ABI of libkdx and libwin16 against the baselines in cmake/abi/: any change, added
# symbols and types too, fails until the baseline is updated on purpose (`make abi-baseline`).
# usage: tools/check-abi.sh SOURCE_DIR LIBRARY_DIR [--update | BASELINE_DIR]
set -euo pipefail
usage="usage: tools/check-abi.sh SOURCE_DIR LIBRARY_DIR [--update | BASELINE_DIR]"
source=${1:?$usage}
libraries=${2:?$usage}
update=${3:-}
baselines=$source/cmake/abi
[ -n "$update" ] && [ "$update" != --update ] && baselines=$update
if ! command -v abidiff >/dev/null || ! command -v abidw >/dev/null; then
  echo "abidiff and abidw (abigail-tools) are not installed" >&2
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
build=$(cd "$libraries/.." && pwd)

# Each library, the headers that make its public ABI (types from anywhere else are internal),
# and whether every type of those headers counts, reached from a signature or not: KDX's records
# cross the boundary as far pointers, which no signature names. (abidw cannot load all of the
# layer's types; its records are reached from its functions.)
checks=("libkdx.so.1|include/kdx win16/include|all" "libwin16.so.1|win16/include|reached")

# The library's ABI as the baseline keeps it: public types only, ids from the types themselves,
# no locations, the units' paths relative to the tree, so it changes only where the ABI does.
describe() {
  local object=$1 headers=$2 types=$3 options=()
  for h in $headers; do options+=(--headers-dir "$source/$h"); done
  [ "$types" = all ] && options+=(--load-all-types)
  abidw --no-corpus-path --no-comp-dir-path --no-show-locs --drop-private-types --type-id-style hash \
    --suppressions "$source/cmake/abi/std.suppr" "${options[@]}" "$object" >"$tmp/abi"
  sed "s|path='$source/|path='|; s|path='$build/|path='build/|" "$tmp/abi"
}

status=0
for check in "${checks[@]}"; do
  IFS='|' read -r library headers types <<<"$check"
  object=$libraries/$library
  baseline=$baselines/${library%%.so*}.abi
  if [ ! -f "$object" ]; then
    echo "$object: no such library" >&2
    exit 1
  fi
  # Without debug information there are symbols but no types to compare.
  if [[ "$(readelf -S "$object")" != *.debug_info* ]]; then
    echo "$library has no debug information: build with -g to compare its types" >&2
    exit 77
  fi
  if [ "$update" = --update ]; then
    describe "$object" "$headers" "$types" >"$baseline"
    echo "wrote ${baseline#"$source"/}"
    continue
  fi
  describe "$object" "$headers" "$types" >"$tmp/now.abi"
  options=()
  [ "$types" = all ] && options+=(--non-reachable-types)
  if ! abidiff --no-show-locs --suppressions "$source/cmake/abi/std.suppr" "${options[@]}" "$baseline" "$tmp/now.abi"; then
    echo "$library: the public ABI differs from ${baseline#"$source"/}; if that is meant, run make abi-baseline and commit the baseline" >&2
    status=1
  fi
done
exit $status
