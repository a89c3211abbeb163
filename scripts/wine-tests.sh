#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: a Wine prefix of the build's own, made on the
# first run, and a virtual X server for the windows. Given the Linux build too
# (wine-tests.sh WINDOWS_BUILD LINUX_BUILD), holds the two builds' key maps against each other
# over a few thousand generated files.
set -euo pipefail
build=$(cd "$1" && pwd)
linux=${2:+$(cd "$2" && pwd)}
here=$(cd "$(dirname "$0")/.." && pwd)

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

# One server and one desktop for the whole run, up before the first test: windows of tests
# that start at once would otherwise race to make the desktop, and lose their input to it.
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    wineserver -p
    wine cmd /c exit >/dev/null 2>&1 || true
    status=0
    ctest --preset windows-x86 -j "$(nproc)" --output-on-failure || status=$?
    wineserver -k || true
    exit "$status"'

if [ -n "$linux" ]; then
    echo "== the reader differential: the Linux build's key map against the Windows build's"
    status=0
    timeout 300 python3 "$here/keymap/tests/ReaderDifferential.py" \
        "$linux/keymap/tests/keymap-resolve" "$build/keymap/tests/keymap-resolve.exe" ||
        status=$?
    case $status in
    0) ;;
    77) echo "the reader differential was skipped (see above)" ;;
    *) exit "$status" ;;
    esac
fi
