#!/usr/bin/env bash
# What a user of an installed KDX does: install, build the example host both ways, run it; the
# README's host program as it stands; the Debian package unpacked and built against.
# install_test.sh STEP SOURCE_DIR BUILD_DIR, STEP one of install, pkg-config, find-package,
# readme, loadlibrary, package.
set -euo pipefail
step=$1 src=$2 build=$3
prefix=$build/test-install
work=$build/test-install-work/$step
rm -rf "$work" && mkdir -p "$work"
fail() { echo "$step: $*" >&2; exit 1; }

# The host's run: it writes a PNG and locates a point on the bar drawn last.
run_host() {
  local host=$1 libdir=$2
  out=$(LD_LIBRARY_PATH=$libdir "$host" "$work/chart.png") || fail "the host failed: $out"
  grep -q "lies on bar index 2" <<<"$out" || fail "unexpected output: $out"
  [ -s "$work/chart.png" ] || fail "no PNG written"
}

build_with_pkg_config() {
  local pcdir=$1 source=$2 exe=$3
  # shellcheck disable=SC2046
  g++ -std=c++20 "$source" $(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs kdx) -o "$exe"
}

build_with_find_package() {
  local root=$1
  cmake -S "$src/examples/host" -B "$work/host-build" -DCMAKE_PREFIX_PATH="$root" >/dev/null
  cmake --build "$work/host-build" >/dev/null
}

case $step in
  install)
    rm -rf "$prefix"
    cmake --install "$build" --prefix "$prefix" >/dev/null
    for f in bin/kdx include/kdx/kdx.h include/win16/win16.h lib/pkgconfig/kdx.pc lib/cmake/KDX/KDXConfig.cmake \
             share/man/man1/kdx.1.gz share/doc/kdx/copyright share/doc/kdx/changelog.gz; do
      [ -e "$prefix/$f" ] || fail "$f is not installed"
    done
    # The internals stay out of an install.
    [ -z "$(find "$prefix/include" -name '*.h' ! -path '*/kdx/kdx.h' ! -name 'win16*.h')" ] ||
      fail "headers beyond the public ones: $(find "$prefix/include" -name '*.h')"
    for lib in kdx win16; do
      readelf -d "$prefix/lib/lib$lib.so" | grep -q "SONAME.*\[lib$lib.so.1\]" || fail "lib$lib.so has no SONAME lib$lib.so.1"
    done
    # The installed kdx finds its libraries by itself.
    env -u LD_LIBRARY_PATH "$prefix/bin/kdx" render "$src/examples/twenty_bars.json" "$work/chart.png" >/dev/null ||
      fail "the installed kdx does not run"
    [ -s "$work/chart.png" ] || fail "the installed kdx wrote no PNG"
    # The vector printer's module is found beside the installed layer.
    env -u LD_LIBRARY_PATH "$prefix/bin/kdx" render "$src/examples/twenty_bars.json" "$work/chart.pdf" >/dev/null ||
      fail "the installed kdx prints no PDF"
    [ "$(head -c 5 "$work/chart.pdf")" = "%PDF-" ] || fail "the installed kdx wrote no PDF"
    # kdx serve's module is found where the install keeps it: the refusal is the service's own.
    status=0
    refusal=$(env -u LD_LIBRARY_PATH "$prefix/bin/kdx" serve --listen nohost 2>&1 >/dev/null) || status=$?
    [ $status -eq 2 ] && grep -q "^kdx serve: --listen takes HOST:PORT" <<<"$refusal" ||
      fail "the installed kdx serve does not load its module: $refusal"
    ;;
  pkg-config)
    build_with_pkg_config "$prefix/lib/pkgconfig" "$src/examples/host/host.cpp" "$work/host"
    run_host "$work/host" "$prefix/lib"
    ;;
  find-package)
    build_with_find_package "$prefix"
    run_host "$work/host-build/host" "$prefix/lib"
    ;;
  readme)
    # The first C++ block under "## A host program" of the README, compiled as it stands.
    awk '/^## A host program/ { section = 1; next }
         /^## / { section = 0 }
         section && /^```cpp$/ && !done { copying = 1; next }
         copying && /^```$/ { copying = 0; done = 1 }
         copying { print }' "$src/README.md" >"$work/readme_host.cpp"
    [ -s "$work/readme_host.cpp" ] || fail "the README has no host program"
    build_with_pkg_config "$prefix/lib/pkgconfig" "$work/readme_host.cpp" "$work/readme_host"
    (cd "$work" && LD_LIBRARY_PATH=$prefix/lib ./readme_host) || fail "the README's host program failed"
    [ -s "$work/chart.png" ] || fail "the README's host program wrote no chart.png"
    ;;
  loadlibrary)
    # A host that links only the layer finds the module beside it, with no search path set.
    cat >"$work/loader.cpp" <<'CPP'
#include "kdx/kdx.h"

#include <cstdio>

int main() {
  HINSTANCE kdx = LoadLibrary("KDX");
  if (kdx < 32) return 1;
  FARPTR header = GlobalLock(GlobalAlloc(GHND, sizeof(KDXHDR)));
  FARPROC init = GetProcAddress(kdx, MAKEINTRESOURCE(KDX_ORD_INITKDXHDR));
  int16_t done = win16::CallFarProc<int16_t>(init, header);
  std::printf("%d %d\n", done, win16::ResolveFar<KDXHDR>(header)->widthMM);
  FreeLibrary(kdx);
  return 0;
}
CPP
    g++ -std=c++20 "$work/loader.cpp" -I"$prefix/include" -I"$prefix/include/win16" -L"$prefix/lib" -lwin16 \
      -Wl,-rpath,"$prefix/lib" -o "$work/loader"
    out=$(env -u LD_LIBRARY_PATH -u WIN16_PATH "$work/loader") || fail "LoadLibrary did not find the installed module"
    [ "$out" = "1 150" ] || fail "INITKDXHDR through GetProcAddress gave: $out"
    ;;
  package)
    command -v dpkg-deb >/dev/null || { echo "dpkg-deb is missing: the Debian package cannot be checked"; exit 77; }
    (cd "$build" && cpack -G DEB -B "$work/cpack" >/dev/null) || fail "cpack failed"
    deb=$(ls "$work"/cpack/kdx_*.deb)
    depends=$(dpkg-deb -f "$deb" Depends)
    grep -q "libfreetype6" <<<"$depends" || fail "no runtime dependencies declared: $depends"
    # Each package once, however many ways the build finds it.
    twice=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends" | sort | uniq -d)
    [ -z "$twice" ] || fail "Depends names $twice more than once: $depends"
    # The layer opens its PNG compressor on first use, so no linker sees it either.
    dpkg-deb -f "$deb" Depends | grep -q "libisal2" || fail "the PNG writer's ISA-L is not declared"
    # HarfBuzz's subsetter is needed by the vector printer's module alone, which nothing links.
    dpkg-deb -f "$deb" Depends | grep -q "libharfbuzz-subset0" || fail "the vector printer's HarfBuzz is not declared"
    # Debian's own checks: no error, warnings shown.
    command -v lintian >/dev/null || { echo "lintian is missing: the Debian package cannot be checked"; exit 77; }
    lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1 || fail "lintian finds errors: $(grep '^E:' "$work/lintian.txt")"
    grep '^W:' "$work/lintian.txt" || true
    root=$work/root
    dpkg -x "$deb" "$root"
    # The changelog's newest entry is this version.
    entry=$(zcat "$root/usr/share/doc/kdx/changelog.gz" | head -1)
    [ "$entry" = "kdx ($(dpkg-deb -f "$deb" Version)) unstable; urgency=medium" ] ||
      fail "the changelog's newest entry is '$entry', not version $(dpkg-deb -f "$deb" Version)"
    find "$root" -name libwin16-vector.so | grep -q . || fail "the vector printer's module is not packaged"
    find "$root" -path '*/kdx/libkdx-service.so' | grep -q . || fail "kdx serve's module is not packaged"
    grep -q "libcpp-httplib" <<<"$depends" || fail "the service's HTTP library is not declared: $depends"
    pcdir=$(dirname "$(find "$root" -name kdx.pc)")
    libdir=$(dirname "$(find "$root" -name 'libkdx.so.1')")
    build_with_pkg_config "$pcdir" "$src/examples/host/host.cpp" "$work/host"
    run_host "$work/host" "$libdir"
    build_with_find_package "$root/usr"
    run_host "$work/host-build/host" "$libdir"
    ;;
  *) fail "unknown step" ;;
esac
