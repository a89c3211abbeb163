#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Linux build's suites, then the
# 32-bit Windows build's under Wine. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh

ensure_packages "${KEYMAP_BUILD_PACKAGES[@]}" "${KEYMAP_TEST_PACKAGES[@]}" \
    "${KEYMAP_WINDOWS_PACKAGES[@]}"

jobs=$(nproc)

echo "== Linux build"
cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

echo "== 32-bit Windows build, under Wine"
cmake --preset windows-x86
cmake --build --preset windows-x86 -j "$jobs"
scripts/wine-tests.sh build/windows-x86 build/default
