#!/usr/bin/env bash
# The real program under an X window manager that states no frame size (twm sets no
# _NET_FRAME_EXTENTS): the frame, measured from the window tree as the window manager's
# top-level window with its border, must come to 429x224 at (192,107), with twm's own frame
# and with one of a wide border and no title bar; keys must reach the program and its Close
# key end it. Exit 77 (skipped) when Xvfb, twm, xdotool, x11-utils or ImageMagick is missing,
# or twm cannot start.
set -uo pipefail

program=$1
. "$(dirname "$0")/smoke-lib.sh"
require Xvfb twm xdotool xwininfo xprop import convert

app=
window=
shot() { import -window "$window" "$1" 2>/dev/null; }

map='[KeyboardMap]\nMoveUp=Up\nClose=Ctrl+Q\n'

# start_twm NAME [RC]: a fresh X server with twm on it, reading RC (printf format) or, without
# one, the system's configuration (an empty home holds no .twmrc).
start_twm() {
    start_xvfb "$1"
    mkdir -p "$work/$1.home"
    local config=()
    if [ $# -gt 1 ]; then
        # shellcheck disable=SC2059 # the configuration is a format, for its \n
        printf "$2" >"$work/$1.twmrc"
        config=(-f "$work/$1.twmrc")
    fi
    HOME=$work/$1.home twm "${config[@]}" >"$work/$1.twm.log" 2>&1 &
    local wm=$!
    pids+=("$wm")
    # twm takes over the root window first and marks it with its colours once set up.
    twm_up() { alive "$wm" && xprop -root _MIT_PRIORITY_COLORS | grep -q '='; }
    wait_for 10 twm_up || {
        grep -v 'is lacking' "$work/$1.twm.log"
        skip "twm did not start"
    }
}

# run NAME: the program under the twm of NAME, framed, measured and driven.
run() {
    start_on_x "$1" "$work/$1" "$(fixture "$1" "$map")"
    framed() { [ "$(toplevel "$window")" != "$window" ]; }
    wait_for 10 framed || fail "$1: twm did not frame the window"
    xprop -id "$window" _NET_FRAME_EXTENTS | grep -q 'not found' ||
        fail "$1: the window manager states a frame size after all"
    expect_rect "$1" "frame" tree_rect 429x224+192+107
    sleep 0.5
    expect_rect "$1" "frame, settled" tree_rect 429x224+192+107
    say "$1: client area $(client_rect "$window")"
    # twm gives the focus to the window under the pointer.
    xdotool mousemove 400 250
    xdotool key Up
    expect "$1" up "Up fires MoveUp=Up"
    xdotool key x
    expect "$1" other "x shows the other text"
    xdotool key ctrl+q
    expect_end "$1" "Ctrl+Q, the map's Close"
    stop_all
}

start_twm twm
run twm

# A frame all border, no title: the client must give up the same width on every side.
fonts='TitleFont "fixed"\nResizeFont "fixed"\nMenuFont "fixed"\nIconFont "fixed"\nIconManagerFont "fixed"\n'
start_twm twm-border "${fonts}NoTitle\nBorderWidth 9\n"
run twm-border
echo "twm smoke test passed"
