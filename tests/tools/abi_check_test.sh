#!/usr/bin/env bash
# The ABI check refuses each deliberate change: the baseline is altered as an older library's
# would read, and the check must fail naming the change.
# usage: tests/tools/abi_check_test.sh SOURCE_DIR LIBRARY_DIR
set -euo pipefail
source=${1:?usage: abi_check_test.sh SOURCE_DIR LIBRARY_DIR}
libraries=${2:?usage: abi_check_test.sh SOURCE_DIR LIBRARY_DIR}
command -v abidiff >/dev/null || exit 77
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# name | file | the edit (a sed script) | what the check must say
cases=(
  "a record's constant changed|libkdx.abi|s/<enumerator name='KDXPOS_RECTANGLE' value='3'/<enumerator name='KDXPOS_RECTANGLE' value='2'/|'KDXPOSSHAPE::KDXPOS_RECTANGLE' from value '2' to '3'"
  "an export was added|libkdx.abi|/elf-symbol name='_Z9LOCATEKDXjss'/d; /<function-decl name='LOCATEKDX'/,/<\/function-decl>/d|1 Added function"
  "a layer function was removed|libwin16.abi|s/name='_ZN5win168WritePngERKNS_6PixelsE/name='_ZN5win168WritePngXRKNS_6PixelsE/g|Removed function"
)
failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r name file edit want <<<"$c"
  rm -f "$tmp"/*.abi
  cp "$source"/cmake/abi/*.abi "$tmp"/
  sed -i "$edit" "$tmp/$file"
  if cmp -s "$tmp/$file" "$source/cmake/abi/$file"; then
    echo "FAIL $name: the edit changed nothing"; failed=1; continue
  fi
  if out=$(bash "$source/tools/check-abi.sh" "$source" "$libraries" "$tmp" 2>&1); then
    echo "FAIL $name: the check passed"; failed=1; continue
  fi
  if [[ "$out" != *"$want"* ]]; then
    echo "FAIL $name: the check did not say \"$want\":"; echo "$out"; failed=1; continue
  fi
  echo "ok $name"
done
exit $failed
