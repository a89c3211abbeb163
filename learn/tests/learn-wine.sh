#!/usr/bin/env bash
# keymap-learn.exe, a program without a console, under Wine with its standard output redirected
# to a file: keys pressed through XTEST on the X server Wine draws on reach it as the system's
# key messages, and each writes its line there, as on Linux. Exit 77 (skipped) when Xvfb or
# xdotool is missing.
set -uo pipefail

wine=$1
program=$2
. "$(dirname "$0")/../../window/qt/tests/smoke-lib.sh"
require Xvfb xdotool
# An X server of its own: the Wine suite's other windows, on the suite's server, could take
# the keyboard focus from this one.
start_xvfb learn-wine

tab=$'\t'
focus_note="it can never fire: Tab and Shift+Tab never reach the program: focus navigation takes them"
out=$work/learn.out
: >"$out"
"$wine" "$program" >"$out" 2>"$work/learn.err" &
app=$!
pids+=("$app")
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Learn a key$' | head -n 1)
[ -n "$window" ] || {
    cat "$work/learn.err"
    fail "the window did not appear"
}
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"

lines() { wc -l <"$out"; }
# expect KEY LINE: the last line the key's press writes (each modifier writes one before it).
expect() {
    local before settled=
    before=$(lines)
    xdotool key --clearmodifiers "$1"
    wait_for 10 test "$(lines)" -gt "$before" || fail "$1: no line was written"
    while [ "$settled" != "$(lines)" ]; do
        settled=$(lines)
        sleep 0.1
    done
    local got
    got=$(tail -n 1 "$out" | tr -d '\r')
    [ "$got" = "$2" ] || fail "$1: wrote \"$got\", expected \"$2\""
    say "$1: $got: ok"
}

expect ctrl+u "0x4055 Ctrl+U"
expect F5 "0x0074 F5"
expect shift+ctrl+alt+Delete "0xE02E Shift+Ctrl+Alt+Del"
expect Tab "0x0009 Tab$tab$focus_note"
expect shift+Tab "0x2009 Shift+Tab$tab$focus_note"
# Keys the system's default processing would take: here they are learnt, and the window stays.
expect alt+F4 "0x8073 Alt+F4"
expect F10 "0x0079 F10"
expect ctrl+u "0x4055 Ctrl+U"
alive "$app" || fail "the program ended"
xdotool key --window "$window" --clearmodifiers Escape
expect Escape "0x001B Esc"
# The Close button, below the caption and frame that Wine draws itself on an unmanaged window,
# ends the program with status 0.
xdotool mousemove --window "$window" 478 215 click 1
wait_exit "$app" 10 || fail "the Close button did not end the program"
say "the Close button ended the program: ok"
echo "keymap-learn under Wine passed"
