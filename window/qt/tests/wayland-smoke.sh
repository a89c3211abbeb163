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

sway_bin=$(command -v sway)
if [ "$(id -u)" -eq 0 ]; then
    # sway will not run as root: it runs as nobody, and the folders it reads must let it in.
    require setpriv
    chmod 755 "$work"
fi

sway_rt=
# start_sway NAME [CONFIG LINE...]: a fresh headless sway; sets WAYLAND_DISPLAY and SWAYSOCK.
start_sway() {
    local name=$1 conf=$work/$1.sway.conf socket ipc
    shift
    sway_rt=$work/$name.sway-rt
    mkdir -m 700 "$sway_rt"
    # No bar, no key bindings but those given: every key reaches the program.
    printf '%s\n' "xwayland disable" "output HEADLESS-1 resolution 1024x768" \
        "default_border none" "focus_follows_mouse no" "$@" >"$conf"
    chmod 644 "$conf"
    local env=(env -i PATH=/usr/bin:/bin HOME="$sway_rt" XDG_RUNTIME_DIR="$sway_rt"
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman)
    if [ "$(id -u)" -eq 0 ]; then
        chown nobody:nogroup "$sway_rt"
        setpriv --reuid=nobody --regid=nogroup --clear-groups "${env[@]}" "$sway_bin" -c "$conf" \
            >"$work/$name.sway.log" 2>&1 &
    else
        "${env[@]}" "$sway_bin" -c "$conf" >"$work/$name.sway.log" 2>&1 &
    fi
    pids+=($!)
    local sway_pid=$!
    sway_ready() {
        socket=$(find "$sway_rt" -maxdepth 1 -type s -name 'wayland-*' | head -n 1)
        ipc=$(find "$sway_rt" -maxdepth 1 -type s -name 'sway-ipc.*.sock' | head -n 1)
        [ -n "$socket" ] && [ -n "$ipc" ] && SWAYSOCK=$ipc swaymsg -t get_version
    }
    if ! wait_for 10 sway_ready || ! alive "$sway_pid"; then
        tail -n 20 "$work/$name.sway.log"
        skip "sway did not start"
    fi
    export WAYLAND_DISPLAY=$socket SWAYSOCK=$ipc
}

app=
# start_program NAME MAP: the program beside a keyboard.ini of MAP, on sway's desktop, as a
# Wayland session starts it; waits until its window is mapped and focused.
start_program() {
    local path
    path=$(fixture "$1" "$2")
    mkdir -m 700 "$work/$1.rt"
    (cd "$work/$1" && exec env -u DISPLAY -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland \
        XDG_RUNTIME_DIR="$work/$1.rt" "$path") >"$work/$1.log" 2>&1 &
    app=$!
    pids+=("$app")
    # A Wayland window of this process (not an X one: there is no XWayland), focused.
    window_up() {
        swaymsg -t get_tree | tr -d ' \n' | grep -q "\"pid\":$app,[^{}]*\"app_id\":\"keymap-demo\""
    }
    if ! wait_for 15 window_up; then
        cat "$work/$1.log"
        fail "$1: no window of the program on the Wayland desktop"
    fi
}

# wtype makes a new virtual keyboard with a fresh keymap for each run, and the first press
# after the switch may be lost without the pause.
press() { timeout 10 wtype -s 100 "$@"; }

shot() { grim "$1"; }

# expect_running NAME WHAT: the program did not end on WHAT.
expect_running() {
    alive "$app" || fail "$1: $2 ended the program"
}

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
