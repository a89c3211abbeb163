#!/usr/bin/env bash
# Installs what is missing, then builds the packages from the tree into dist/: the Debian
# packages keymap-demo and libkeymap-dev, and the Windows zip and installer.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh

ensure_packages "${KEYMAP_BUILD_PACKAGES[@]}" "${KEYMAP_WINDOWS_PACKAGES[@]}" \
    "${KEYMAP_PACKAGE_PACKAGES[@]}"

jobs=${KEYMAP_JOBS:-$(nproc)}
build=build/package
rm -rf "$build" dist
mkdir -p dist

echo "== Linux release build, for the Debian packages"
# Debian's own compiler and linker flags (hardening included), as a package built from
# source gets them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
    cmake -S . -B "$build/linux" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
    -DKEYMAP_BUILD_TESTS=OFF -DKEYMAP_BUILD_BENCH=OFF >/dev/null
cmake --build "$build/linux" -j "$jobs"
packaging/debian/build-debs.sh "$build/linux" dist

echo "== 32-bit Windows release build, for the zip and the installer"
cmake -S . -B "$build/windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
    -DCMAKE_BUILD_TYPE=Release -DKEYMAP_BUILD_TESTS=OFF -DKEYMAP_BUILD_BENCH=OFF >/dev/null
cmake --build "$build/windows" -j "$jobs"
packaging/windows/build-windows.sh "$build/windows" dist

ls -l dist
