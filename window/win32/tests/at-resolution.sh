#!/usr/bin/env bash
# Runs a Windows test program under Wine on a screen of another resolution (pixels per inch):
# in a Wine prefix of its own, linked from the one the tests run in, with the resolution set
# there, so that the tests running beside it keep theirs. Exit 77 (skipped) when there is no
# prefix to start from.
#   at-resolution.sh PIXELS-PER-INCH WINE PROGRAM [ARGUMENTS...]
set -euo pipefail
resolution=$1
wine=$2
shift 2

base=${WINEPREFIX:-}
if [ -z "$base" ] || [ ! -f "$base/system.reg" ]; then
    echo "skipped: no Wine prefix to start from (WINEPREFIX)"
    exit 77
fi
# Beside the prefix, so that its files can be hard links; the registry is copied, as its
# server writes it anew.
work=$(mktemp -d "$(dirname "$base")/at-resolution-XXXXXX")
export WINEPREFIX=$work/prefix
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cp -al "$base" "$WINEPREFIX" 2>/dev/null || cp -a "$base" "$WINEPREFIX"
for file in "$base"/*.reg; do
    rm -f "$WINEPREFIX/$(basename "$file")"
    cp "$file" "$WINEPREFIX/"
done
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$resolution" /f \
    >/dev/null
"$wine" "$@"
