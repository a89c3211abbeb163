#!/usr/bin/env bash
# startup.sh BUILD [RUNS]: the Win32 program's start-up under Wine, from its start to its
# first idle and on to its end once its window is closed, beside a bare window's: with no
# keyboard.ini, with the shipped one and with a map at the 16,384-byte name limit. BUILD is
# the windows-x86 build folder, whose Wine prefix (made by scripts/wine-tests.sh) it uses.
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-30}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

export WINEPREFIX="$build/wineprefix" WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
[ -f "$WINEPREFIX/system.reg" ] || { echo "run scripts/wine-tests.sh $1 first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for case in bare none shipped limit; do
    mkdir "$work/$case"
done
cp "$build/bench/win32/keymap-bare-window.exe" "$work/bare/"
for case in none shipped limit; do
    cp "$build/keymap-demo.exe" "$work/$case/"
done
cp "$source_dir/keyboard.ini" "$work/shipped/"
# The two actions, then names of five characters that with their NULs fill the list.
awk 'BEGIN {
    printf "[KeyboardMap]\nMoveUp=Ctrl+U\nClose=Esc\n"
    for (key = 0; names < 16384 - 13; ++key) {
        printf "K%04d=VK_F%d\n", key, key % 24 + 1
        names += 6
    }
}' >"$work/limit/keyboard.ini"

probe="$build/bench/win32/keymap-startup-probe.exe"
# One Wine server for every run, so that each run pays for its program alone.
wineserver -p
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
    wine "$0" "$1" >/dev/null
    shift
    exec hyperfine -N -w 3 "$@"' "$probe" "$work/bare/keymap-bare-window.exe" -r "$runs" \
    -n bare-window "wine $probe $work/bare/keymap-bare-window.exe" \
    -n no-keyboard-ini "wine $probe $work/none/keymap-demo.exe" \
    -n shipped-map "wine $probe $work/shipped/keymap-demo.exe" \
    -n map-at-the-name-limit "wine $probe $work/limit/keymap-demo.exe"
