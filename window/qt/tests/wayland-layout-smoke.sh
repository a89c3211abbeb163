#!/usr/bin/env bash
# The real program on a Wayland desktop whose layout is German: a shortcut written as the
# key's own character fires on that key, pressed by its evdev code on a virtual keyboard of
# the test's own (KEYBOARD) that carries the German keymap. First as a session set up
# with XKB_DEFAULT_LAYOUT=de whose seat has no keyboard when the program starts (the program
# takes the compositor's default layout), then with the keyboard there from the start (the
# program takes the keymap the compositor sends, not the default), whose keymap then changes
# under the running program. The checker (CHECKER), run in the same session, names the keys by
# the same layout as the program. Exit 77 (skipped) when sway, grim or ImageMagick is missing, or
# sway cannot start here.
set -uo pipefail

program=$1
keyboard=$2
checker=$3
. "$(dirname "$0")/smoke-lib.sh"
require sway swaymsg grim convert
. "$(dirname "$0")/sway-lib.sh"

# The evdev codes of the keys pressed: on a German keyboard 43 types "#", 26 "ü", 39 "ö";
# 45 is X, 42 the left Shift, 1 Esc.
hash=43 udiaeresis=26 odiaeresis=39 x=45 shift=42 esc=1

keyboard_log=
sent=0
# start_keyboard NAME LAYOUT: a virtual keyboard of LAYOUT joins the seat; keys are then sent
# with `key CODE...`, a new keymap with `layout LAYOUT`, and stop_keyboard takes it away.
start_keyboard() {
    mkfifo "$work/$1.keys"
    keyboard_log=$work/$1.keyboard.log
    "$keyboard" <"$work/$1.keys" >"$keyboard_log" 2>&1 &
    pids+=($!)
    keyboard_pid=$!
    exec 4>"$work/$1.keys"
    sent=0
    layout "$2"
}
# send COMMAND...: a command to the keyboard, once the compositor has had it.
send() {
    echo "$*" >&4
    sent=$((sent + 1))
    sent_all() { [ "$(grep -c '^done$' "$keyboard_log")" -ge "$sent" ]; }
    wait_for 10 sent_all || {
        cat "$keyboard_log"
        fail "the virtual keyboard did not do: $*"
    }
}
layout() { send layout "$1"; }
key() { send press "$@"; }
stop_keyboard() {
    exec 4>&-
    wait_exit "$keyboard_pid" 10 || {
        cat "$work/$1.keyboard.log"
        fail "$1: the virtual keyboard failed"
    }
}

# run NAME MAP CODE... : the program beside MAP, then a German virtual keyboard presses each
# CODE (evdev codes joined by +, then up or other: what it must show), then Esc.
run() {
    local name=$1 map=$2
    shift 2
    start_program "$name" "$map"
    start_keyboard "$name" de
    while [ $# -gt 0 ]; do
        key ${1//+/ }
        expect "$name" "$2" "evdev $1"
        shift 2
    done
    key $esc
    expect_end "$name" "Esc"
    stop_keyboard "$name"
}

# The system's keyboard setting names the French layout, for the checker's runs alone (a mount
# namespace of their own puts a file of the test's in the place of /etc/default): the session's
# layouts must win over it. Where no such namespace can be made, the machine's setting stays.
mkdir "$work/default"
printf 'XKBLAYOUT=fr\n' >"$work/default/keyboard"
system_setting=(unshare -m sh -c 'mount --bind "$0" /etc/default && exec "$@"' "$work/default")
unshare -m mount --bind "$work/default" /etc/default 2>/dev/null || system_setting=()

# expect_checker_layout NAME LAYOUT: keymap-check, started in the session, names keys by LAYOUT
# and so gives "#" the German key's code.
expect_checker_layout() {
    local report
    report=$(env -u DISPLAY "${session_env[@]}" "${system_setting[@]}" "$checker" --text '#' 2>&1)
    grep -qx "keyboard layout: $2" <<<"$report" && grep -q '^# *0x00BF ' <<<"$report" || {
        echo "$report"
        fail "$1: keymap-check in the session does not name keys by $2"
    }
    say "$1: keymap-check names keys by $2: ok"
}

session_env=(XKB_DEFAULT_LAYOUT=de)
start_sway default-de
expect_checker_layout default-de de
run de-hash '[KeyboardMap]\nMoveUp=#\nClose=Esc\n' $x other $hash up $x other
run de-umlaut '[KeyboardMap]\nMoveUp=\xc3\xbc\nClose=Esc\n' $udiaeresis up $odiaeresis other \
    $shift+$udiaeresis other $udiaeresis up
# The US name of the key in the German "#" key's place names no German key.
run de-backslash '[KeyboardMap]\nMoveUp=\\\\\nClose=Esc\n' $hash other $x other
stop_all

# The compositor's default is French, the seat's keyboard German: the keyboard's keymap names
# the keys. When it changes to the US layout, the "#" key keeps its shortcut.
session_env=(XKB_DEFAULT_LAYOUT=fr)
start_sway keyboard-de
start_keyboard keyboard-de de
expect_checker_layout keyboard-de "the display's layout (German)"
start_program keyboard-de '[KeyboardMap]\nMoveUp=#\nClose=Esc\n'
key $x
expect keyboard-de other "X"
key $hash
expect keyboard-de up "the German # key"
layout us
key $x
expect keyboard-de other "X on the US layout"
key $hash
expect keyboard-de up "the same key on the US layout"
key $esc
expect_end keyboard-de "Esc"
stop_keyboard keyboard-de
stop_all

echo "wayland layout smoke test passed"
