#!/usr/bin/env bash
# The real program under a real X server: started beside a fixture keyboard.ini, it must draw
# the feedback for real key presses and end on its Close key. It runs three ways: from its
# own folder; from a folder whose path is longer than the system will name (over 4 KB),
# started by a relative path; and through a symbolic link. Each time a decoy keyboard.ini,
# whose Close key is Ctrl+U, lies in the current folder and beside the link: the program must
# read the one beside itself. Last, its keys reach it with nothing but the program giving it
# the focus. Exit 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -uo pipefail

program=$1
. "$(dirname "$0")/smoke-lib.sh"
require Xvfb xdotool import convert
start_xvfb x11

map='[KeyboardMap]\nMoveUp=Ctrl+U\nClose=Esc\n'
decoy='[KeyboardMap]\nClose=Ctrl+U\n'

app=
window=
shot() { import -window "$window" "$1" 2>/dev/null; }

# run NAME CWD COMMAND: starts COMMAND in CWD, beside a decoy map, and drives it.
run() {
    # shellcheck disable=SC2059 # the map is a format, for its \n
    printf "$decoy" >"$2/keyboard.ini"
    start_on_x "$1" "$2" "$3"
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers ctrl+u
    expect "$1" up "Ctrl+U, the map's MoveUp and the decoy's Close"
    xdotool key x
    expect "$1" other "x"
    xdotool key Escape
    expect_end "$1" "Esc"
}

mkdir "$work/elsewhere"
run own-folder "$work/elsewhere" "$(fixture home "$map")"

# Twenty-two folders of 200 letters: the full path is past what the kernel names in
# /proc/self/exe; started from the third, the relative path is still short enough to start.
segment=$(printf 'd%.0s' $(seq 200))
start=$work/elsewhere/$segment/$segment/$segment
relative=$(printf "$segment/%.0s" $(seq 19))
mkdir -p "$start"
# Made step by step: a path this long cannot be named whole.
(
    cd "$start" || exit 1
    for _ in $(seq 19); do mkdir "$segment" && cd "$segment" || exit 1; done
    cp "$program" keymap-demo
    # shellcheck disable=SC2059
    printf "$map" >keyboard.ini
) || fail "the long folder could not be made"
run long-folder "$start" "./${relative}keymap-demo"

mkdir "$work/links"
ln -s "$work/home/keymap-demo" "$work/links/keymap-demo"
run through-a-link "$work/links" "./keymap-demo"

# Without a window manager only the program gives its window the focus: with the pointer off
# the window and nothing focusing it, the keys still reach it.
start_on_x unfocused "$work/elsewhere" "$work/home/keymap-demo"
xdotool mousemove 1000 700
xdotool key --clearmodifiers ctrl+u
expect unfocused up "Ctrl+U, the window never focused from outside"
xdotool key Escape
expect_end unfocused "Esc"
echo "x11 smoke test passed"
