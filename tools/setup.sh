#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when any is missing.
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev libfontconfig-dev libpng-dev zlib1g-dev libisal-dev libdeflate-dev libharfbuzz-dev nlohmann-json3-dev libsdl2-dev libcli11-dev
  libhowardhinnant-date-dev
  fontconfig fonts-liberation xfonts-base xfonts-75dpi
  xvfb xdotool python3-jsonschema
  librsvg2-bin  # SVG pages drawn by an independent reader, against the raster printer's
  chromium chromium-driver python3-selenium python3-numpy python3-pil  # HTML pages in a real browser
  libcpp-httplib-dev wrk curl nginx-light systemd  # kdx serve, its load bench, the pair behind nginx, the unit's check
  libssl-dev openssl  # kdx serve's TLS, and the throwaway certificates of its tests
  dpkg-dev file  # make package: dpkg-shlibdeps finds the runtime dependencies
  # The Python module, its tests and notebook, and the benchmark beside matplotlib
  pybind11-dev python3-pybind11 python3-dev python3-pytest python3-pandas
  python3-nbclient python3-nbformat python3-ipykernel python3-matplotlib
  poppler-utils  # the suite draws PDF pages and reads their texts back
  qpdf           # and checks their structure
  lintian        # the package test checks the Debian package with it
  abigail-tools  # the ABI check: abidw and abidiff
)
# `setup.sh fuzz` also brings clang and its libFuzzer runtime for the fuzzing harnesses.
[ "${1:-}" = fuzz ] && packages+=(clang libclang-rt-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # nginx is only run by the tests, with their own config on loopback: its package must not
  # start it on port 80 where no init system's policy says otherwise.
  policy=/usr/sbin/policy-rc.d
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' >"$policy" && chmod +x "$policy"
    trap 'rm -f "$policy"' EXIT
  fi
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fc-cache -f >/dev/null 2>&1 || true
else
  echo "Missing Debian packages. Run:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
