#!/usr/bin/env bash
# The real program under an X server with the German, then the French layout, keys pressed
# through XTEST: AltGr is Ctrl and Alt held, as on Windows, and the key pressed with it is the
# key of its first level, not the character AltGr makes it type (German AltGr+Q types "@",
# which is no 2 key). AltGr alone is Alt with Ctrl held. Exit 77 (skipped) when Xvfb,
# setxkbmap, xdotool or ImageMagick is missing, or a layout cannot be set.
set -uo pipefail

program=$1
. "$(dirname "$0")/smoke-lib.sh"
require Xvfb setxkbmap xdotool import convert
start_xvfb altgr

app=
window=
shot() { import -window "$window" "$1" 2>/dev/null; }

# run LAYOUT NAME MAP KEY...: starts the program beside MAP, sets LAYOUT (while the program
# holds the server, which would otherwise start afresh on its own layout once no client is
# left), and presses each KEY (an xdotool key, then up or other: what it must show), then Esc.
run() {
    local layout=$1 name=$2 map=$3
    shift 3
    start_on_x "$name" "$work" "$(fixture "$name" "$map")"
    setxkbmap -layout "$layout" || skip "setxkbmap cannot set the layout $layout"
    xdotool windowfocus --sync "$window"
    while [ $# -gt 0 ]; do
        xdotool key --clearmodifiers "$1"
        expect "$name" "$2" "$layout: $1"
        shift 2
    done
    xdotool key Escape
    expect_end "$name" "Esc"
}

# "at" and "EuroSign" are typed as xdotool finds them on the layout: AltGr with Q, and with E.
run de de-q '[KeyboardMap]\nMoveUp=Ctrl+Alt+Q\nClose=Esc\n' \
    x other ISO_Level3_Shift+q up x other at up q other ctrl+alt+q up ISO_Level3_Shift+w other
run de de-2 '[KeyboardMap]\nMoveUp=2\nClose=Esc\n' 2 up at other 2 up
run de de-e '[KeyboardMap]\nMoveUp=Ctrl+Alt+E\nClose=Esc\n' \
    x other EuroSign up e other ISO_Level3_Shift+e up
run de de-alone '[KeyboardMap]\nMoveUp=Ctrl+Alt+Alt\nClose=Esc\n' x other ISO_Level3_Shift up
# French: the digit row types no digits, and Q and A have swapped places with the US layout.
run fr fr-0 '[KeyboardMap]\nMoveUp=Ctrl+Alt+0\nClose=Esc\n' \
    x other at up agrave other ISO_Level3_Shift+agrave up
run fr fr-q '[KeyboardMap]\nMoveUp=Ctrl+Alt+Q\nClose=Esc\n' \
    x other ISO_Level3_Shift+q up ISO_Level3_Shift+a other ISO_Level3_Shift+q up
run fr fr-e '[KeyboardMap]\nMoveUp=Ctrl+Alt+E\nClose=Esc\n' x other EuroSign up e other
echo "altgr smoke test passed"
