#!/usr/bin/env bash
# The real program under an X server whose layout is German, then French: a shortcut written
# as the key's own character fires on that key, pressed through XTEST, and keys that share a
# place on the US layout stay apart. Exit 77 (skipped) when Xvfb, setxkbmap, xdotool or
# ImageMagick is missing.
set -uo pipefail

program=$1
. "$(dirname "$0")/smoke-lib.sh"
require Xvfb setxkbmap xdotool import convert
# Without -noreset the server starts afresh, on its own layout, whenever its last client
# leaves: after setxkbmap, say.
start_xvfb layout -noreset

app=
window=
shot() { import -window "$window" "$1" 2>/dev/null; }

# run NAME MAP KEY...: starts the program beside MAP and presses each KEY (an X key symbol,
# then up or other: what it must show), then Esc.
run() {
    local name=$1 map=$2
    shift 2
    start_on_x "$name" "$work" "$(fixture "$name" "$map")"
    xdotool windowfocus --sync "$window"
    while [ $# -gt 0 ]; do
        xdotool key --clearmodifiers "$1"
        expect "$name" "$2" "$1"
        shift 2
    done
    xdotool key Escape
    expect_end "$name" "Esc"
}

setxkbmap -layout de || skip "setxkbmap cannot set the German layout"
run de-hash '[KeyboardMap]\nMoveUp=#\nClose=Esc\n' x other numbersign up x other
run de-umlaut '[KeyboardMap]\nMoveUp=\xc3\xbc\nClose=Esc\n' udiaeresis up odiaeresis other \
    shift+udiaeresis other udiaeresis up
# The US name of the key in the German "#" key's place names no German key.
run de-backslash '[KeyboardMap]\nMoveUp=\\\\\nClose=Esc\n' numbersign other x other
# The key between left Shift and Y, which the US layout lacks, named by what it types: pressed
# by its key code, 94, as a key symbol could be found on another key. With Shift (">") it is
# another shortcut.
run de-less-than '[KeyboardMap]\nMoveUp=<\nClose=Esc\n' 94 up shift+94 other y other 94 up

setxkbmap -layout fr || skip "setxkbmap cannot set the French layout"
run fr-semicolon '[KeyboardMap]\nMoveUp=;\nClose=Esc\n' semicolon up comma other semicolon up
run fr-comma '[KeyboardMap]\nMoveUp=,\nClose=Esc\n' comma up semicolon other colon other
# French AltGr+Shift+Z types "<" too, and is Ctrl+Alt+Shift+Z.
run fr-less-than '[KeyboardMap]\nMoveUp=<\nClose=Esc\n' 94 up w other less other 94 up
echo "layout smoke test passed"
