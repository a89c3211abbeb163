#!/usr/bin/env bash
# The real program on a Wayland desktop without XWayland: a headless sway of its own for each
# scenario, keys from a virtual keyboard (wtype, whose key codes are made up for each run),
# the feedback read off the compositor's screenshot (grim). The program is started as on a
# user's Wayland session: no DISPLAY, no platform forced. It must start, fire MoveUp for its
# key, show the other text for another key, tell the keypad from the digit row, take digits
# by their symbol whatever code the keyboard gives them, match Shift+1, and end (the process
# gone, status 0) on its Close key, on Alt+F4 that reaches it, and on Alt+F4 that the
# compositor takes; AltGr must be Ctrl and Alt held. Exit 77 (skipped) when sway, wtype, grim
# or ImageMagick is missing, or sway cannot start here.
set -uo pipefail

program=$1
. "$(dirname "$0")/smoke-lib.sh"
require sway swaymsg wtype grim convert

. "$(dirname "$0")/sway-lib.sh"

# wtype makes a new virtual keyboard with a fresh keymap for each run, and the first press
# after the switch may be lost without the pause.
press() { timeout 10 wtype -s 100 "$@"; }

scenario=keypad
start_sway $scenario
start_program $scenario '[KeyboardMap]\nMoveUp=VK_NUMPAD5\nClose=Esc\n'
press x
expect $scenario other "x shows the other text"
press -k KP_5
expect $scenario up "keypad 5 fires MoveUp=VK_NUMPAD5"
press 5
expect $scenario other "the digit row's 5 is not keypad 5"
press -k KP_5
expect $scenario up "keypad 5 again"
press -k Escape
expect_end $scenario "Esc (Close=Esc)"
stop_all

scenario=shift-1
start_sway $scenario
start_program $scenario '[KeyboardMap]\nMoveUp=Shift+1\nClose=Ctrl+Q\n'
press x
expect $scenario other "x shows the other text"
press -M shift 1 -m shift
expect $scenario up "Shift+1 fires MoveUp=Shift+1"
press 1
expect $scenario other "1 without Shift does not"
press -M alt -k F4 -m alt
expect_end $scenario "Alt+F4, which reaches the program"
stop_all

# The virtual keyboard gives the keys it types codes counted from 9 in the order they first
# come: in "xy1" the 1 has the code of the digit row's 2 key, in "xyz2" the 2 that of 3.
scenario=digits
start_sway $scenario
start_program $scenario '[KeyboardMap]\nMoveUp=1\nClose=2\n'
press x
expect $scenario other "x shows the other text"
press xy1
expect $scenario up "1 typed on a code of the 2 key fires MoveUp=1"
expect_running $scenario "1 typed on a code of the 2 key (Close=2)"
press xyz2
expect_end $scenario "2 typed on a code of the 3 key (Close=2)"
stop_all

# AltGr through the virtual keyboard, on a German desktop: Qt gives no modifier for it here,
# only the third level's bit. It is Ctrl and Alt held, as on Windows; alone, Alt with Ctrl.
scenario=altgr
start_sway $scenario "input * xkb_layout de"
start_program $scenario '[KeyboardMap]\nMoveUp=Ctrl+Alt+Q\nClose=Ctrl+Alt+E\n'
press x
expect $scenario other "x shows the other text"
press -M altgr q -m altgr
expect $scenario up "AltGr+Q fires MoveUp=Ctrl+Alt+Q"
press q
expect $scenario other "Q alone does not"
press -M ctrl -M alt q -m alt -m ctrl
expect $scenario up "Ctrl+Alt+Q too"
press -M altgr w -m altgr
expect $scenario other "AltGr+W does not"
press -M altgr e -m altgr
expect_end $scenario "AltGr+E (Close=Ctrl+Alt+E)"
start_program $scenario-alone '[KeyboardMap]\nMoveUp=Ctrl+Alt+Alt\nClose=Esc\n'
press x
expect $scenario-alone other "x shows the other text"
press -k ISO_Level3_Shift
expect $scenario-alone up "AltGr alone fires MoveUp=Ctrl+Alt+Alt"
press -k Escape
expect_end $scenario-alone "Esc"
stop_all

# Alt+F4 taken by the compositor, as desktops bind it: the program only gets the close request.
scenario=compositor-close
start_sway $scenario "bindsym Mod1+F4 kill"
start_program $scenario '[KeyboardMap]\nMoveUp=Up\n'
press -k Up
expect $scenario up "Up fires MoveUp=Up"
press -M alt -k F4 -m alt
expect_end $scenario "Alt+F4, which the compositor takes"
stop_all

echo "wayland smoke test passed"
