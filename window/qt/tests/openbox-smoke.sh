#!/usr/bin/env bash
# The real program under an X window manager (openbox) and, for comparison, on a bare X
# server. The form's size and place are its outer window's, frame included: under the window
# manager the frame must measure 429x224 at (192,107); without one the client area does. Under
# the window manager the program must take keys once activated, stay where the user moved it
# when minimised and restored, and end (status 0) on Alt+F4, which the window manager takes,
# and on the window manager's close. At a scale factor of 2 both measure twice as much in the
# screen's pixels, exactly. Exit 77 (skipped) when Xvfb, openbox, xdotool, wmctrl, x11-utils or
# ImageMagick is missing, or one cannot start.
set -uo pipefail

program=$1
. "$(dirname "$0")/smoke-lib.sh"
require Xvfb openbox xdotool wmctrl xwininfo xprop xmessage import convert

# The outer rectangle: the client grown by the frame the window manager states.
frame_rect() {
    local extents left right top bottom w h x y
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
    [ -n "$extents" ] || extents=0,0,0,0
    IFS=, read -r left right top bottom <<<"$extents"
    IFS='x+' read -r w h x y <<<"$(client_rect "$1")"
    echo "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))"
}

app=
window=
# start_program NAME MAP: the program beside a keyboard.ini of MAP; waits for its window.
start_program() {
    start_on_x "$1" "$work/$1" "$(fixture "$1" "$2")"
}

shot() { import -window "$window" "$1" 2>/dev/null; }

map='[KeyboardMap]\nMoveUp=Up\nClose=Ctrl+Q\n'

scenario=bare-x
start_xvfb $scenario
start_program $scenario "$map"
expect_rect $scenario "client area" client_rect 429x224+192+107
# No frame was put round it: settled, it still is the client that measures 429x224.
sleep 0.5
expect_rect $scenario "client area, settled" client_rect 429x224+192+107
xprop -id "$window" _NET_FRAME_EXTENTS | grep -q 'not found' || fail "$scenario: a frame without a window manager"
stop_all

scenario=openbox
start_xvfb $scenario
# Its own configuration folder, so that only the system's defaults apply (Alt+F4 closes).
XDG_CONFIG_HOME=$work/config openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
wait_for 10 wm_up || skip "openbox did not start"
start_program $scenario "$map"
expect_rect $scenario "frame" frame_rect 429x224+192+107
say "$scenario: client area $(client_rect "$window"), frame extents $(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //')"
# The frame window itself, the client's top-level ancestor, tells the same.
[ "$(tree_rect "$window")" = 429x224+192+107 ] || fail "$scenario: the frame window measures $(tree_rect "$window")"
active() { [ "$(($(xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# //p')))" = "$window" ]; }
wait_for 10 active || fail "$scenario: the window manager did not activate the window"
say "$scenario: activated on showing: ok"
xdotool key Up
expect $scenario up "Up fires MoveUp=Up"
xdotool key x
expect $scenario other "x shows the other text"
# Another window takes the focus, then the form is activated again: its keys come back to it.
xmessage -geometry +600+450 another window >"$work/xmessage.log" 2>&1 &
other=$!
pids+=("$other")
other_active() { xprop -root _NET_ACTIVE_WINDOW | grep -q '# 0x' && ! active; }
wait_for 10 other_active || fail "$scenario: another window did not take the focus"
wmctrl -i -a "$window"
wait_for 10 active || fail "$scenario: the window manager did not activate the window again"
xdotool key Up
expect $scenario up "Up after activating it again"
stop "$other"
# Moved and resized by the user, then minimised and restored, it stays where and as the user
# left it: the frame is fitted once, when the window is first framed.
wmctrl -i -r "$window" -e 0,300,200,500,300
moved() { [ "$(frame_rect "$window")" != 429x224+192+107 ]; }
wait_for 10 moved || fail "$scenario: the window manager did not move the window"
sleep 0.5
left=$(frame_rect "$window")
xdotool windowminimize --sync "$window"
wmctrl -i -a "$window"
wait_for 10 active || fail "$scenario: the window manager did not restore the window"
sleep 0.5
[ "$(frame_rect "$window")" = "$left" ] ||
    fail "$scenario: restored, the frame measures $(frame_rect "$window"), not $left as the user left it"
say "$scenario: moved to $left, minimised and restored, it stays there: ok"
xdotool key alt+F4
expect_end $scenario "Alt+F4, which the window manager takes"

start_program $scenario-close "$map"
expect_rect $scenario-close "frame" frame_rect 429x224+192+107
wmctrl -i -c "$window"
expect_end $scenario-close "the window manager's close"

# At a scale factor of 2 the frame is twice as large in the screen's pixels, to the pixel,
# although openbox's frame is of an odd height (20 + 5) that Qt's pixels cannot halve.
export QT_SCALE_FACTOR=2
start_program $scenario-scale-2 "$map"
expect_rect $scenario-scale-2 "frame" frame_rect 858x448+384+214
[ "$(tree_rect "$window")" = 858x448+384+214 ] ||
    fail "$scenario-scale-2: the frame window measures $(tree_rect "$window")"
say "$scenario-scale-2: client area $(client_rect "$window")"
wait_for 10 active || fail "$scenario-scale-2: the window manager did not activate the window"
xdotool key ctrl+q
expect_end $scenario-scale-2 "Ctrl+Q, the map's Close"
stop_all

# Without a window manager the client area is the outer window, twice as large.
start_xvfb bare-x-scale-2
start_program bare-x-scale-2 "$map"
expect_rect bare-x-scale-2 "client area" client_rect 858x448+384+214
unset QT_SCALE_FACTOR
echo "openbox smoke test passed"
