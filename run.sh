#!/usr/bin/env bash
# Installs what is missing, builds, and starts keymap-demo with the keyboard.ini beside it.
set -euo pipefail
cd "$(dirname "$0")"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "keymap-demo is a desktop program and there is no display here" >&2
    echo "(neither DISPLAY nor WAYLAND_DISPLAY is set): run it from a desktop session." >&2
    exit 1
fi

. scripts/packages.sh
ensure_packages "${KEYMAP_BUILD_PACKAGES[@]}"

cmake --preset program >/dev/null
cmake --build --preset program
# A sample map to start from; the user's own file is never overwritten.
if [ ! -e build/program/keyboard.ini ]; then
    cp keyboard.ini build/program/keyboard.ini
fi
echo "keyboard map: build/program/keyboard.ini"
exec build/program/keymap-demo
