#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: a Wine prefix of the build's own, made on the
# first run, and a virtual X server for the windows.
set -euo pipefail
build=$(cd "$1" && pwd)

export WINEPREFIX="$build/wineprefix" WINEARCH=win32 WINEDEBUG=-all
# No Mono or Gecko installer prompts in a prefix that runs tests only.
export WINEDLLOVERRIDES="mscoree,mshtml="

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "creating the Wine prefix (Wine's first start takes a while)"
    timeout 600 xvfb-run -a wineboot --init
    # Without a window manager, Wine waits for one at every window it shows; the tests'
    # windows go unmanaged instead.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
    timeout 300 wineserver -w
fi

xvfb-run -a -s "-screen 0 1024x768x24" ctest --preset windows-x86 -j "$(nproc)"
