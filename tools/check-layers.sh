#!/usr/bin/env bash
# Fails when a folder includes a header of a folder above it, or of a sibling, in the order below.
# `check-layers.sh [--graph] [root]` also prints which folder includes which.
set -euo pipefail

# Lowest first. Folders on one line share a rank and must not include each other.
layers=(
  "win16/include"
  "win16/kernel"
  "win16/gdi"
  "win16/user"
  "win16/commdlg"
  "include/kdx"
  "records"
  "library"
  "model"
  "draw locate edit"
  "render"
  "tools/rc"
)
# Hosts see the public headers only: the layer's API and KDX's one header. The faces over the
# front end (the command, the service, the Python module) see the front end too.
hosts=(frontend examples/host tools/kdx service python)
public=(win16/include include/kdx)
faces=(tools/kdx service python)
front=frontend
# Include paths that name no folder of their own, as the build's include directories resolve them.
include_dirs=(win16/include include)

graph=0
if [ "${1:-}" = --graph ]; then graph=1; shift; fi
root=${1:-.}
cd "$root"

declare -A rank
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do rank[$folder]=$i; done
done
for folder in "${hosts[@]}"; do rank[$folder]=${#layers[@]}; done
known=("${!rank[@]}")

# The known folder a path lies in (the longest match), or nothing.
folder_of() {
  local best=""
  for folder in "${known[@]}"; do
    case "$1" in "$folder"/*) [ ${#folder} -gt ${#best} ] && best=$folder ;; esac
  done
  printf '%s' "$best"
}

resolve() {
  local name=$1
  for dir in "${include_dirs[@]}"; do
    [ -f "$dir/$name" ] && { folder_of "$dir/$name"; return; }
  done
  [ -f "$name" ] && folder_of "$name"
  return 0
}

is_host() {
  for folder in "${hosts[@]}"; do [ "$1" = "$folder" ] && return 0; done
  return 1
}

is_public() {
  for folder in "${public[@]}"; do [ "$1" = "$folder" ] && return 0; done
  return 1
}

# What a host may include: the public headers, and for a face the front end; the command also
# starts the service (kdx serve).
may_include() {
  is_public "$2" && return 0
  [ "$1" = tools/kdx ] && [ "$2" = service ] && return 0
  [ "$2" = "$front" ] || return 1
  for folder in "${faces[@]}"; do [ "$1" = "$folder" ] && return 0; done
  return 1
}

faults=0
declare -A edges
while IFS= read -r file; do
  from=$(folder_of "$file")
  [ -n "$from" ] || continue
  while IFS=: read -r line text; do
    name=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$text")
    to=$(resolve "$name")
    [ -n "$to" ] && [ "$to" != "$from" ] || continue
    edges["$from -> $to"]=1
    if is_host "$from"; then
      may_include "$from" "$to" || { echo "$file:$line: a host includes $name from $to, not a public header"; faults=$((faults + 1)); }
    elif [ "${rank[$to]}" -gt "${rank[$from]}" ]; then
      echo "$file:$line: $from includes $name from $to, which lies above it"; faults=$((faults + 1))
    elif [ "${rank[$to]}" -eq "${rank[$from]}" ]; then
      echo "$file:$line: $from includes $name from its sibling $to"; faults=$((faults + 1))
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find "${known[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)

if [ "$graph" -eq 1 ]; then
  for edge in "${!edges[@]}"; do echo "$edge"; done | sort
fi
if [ "$faults" -gt 0 ]; then
  echo "$faults include(s) against the layering" >&2
  exit 1
fi
