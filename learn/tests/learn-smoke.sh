#!/usr/bin/env bash
# keymap-learn under a real X server, keys through XTEST: each press writes the line of its
# value and text, Tab and Shift+Tab included, with the note of why they never fire; every
# text it names reads back through keymap-check as the value it printed, over the keys of a US
# and of a German layout; the copy button puts the MoveUp line on the clipboard; its Close
# button ends it. Exit 77 (skipped) when Xvfb, setxkbmap, xdotool or xclip is missing.
set -uo pipefail

program=$1
checker=$2
. "$(dirname "$0")/../../window/qt/tests/smoke-lib.sh"
require Xvfb setxkbmap xdotool xclip
# Without -noreset the server starts afresh, on its own layout, when its last client leaves.
start_xvfb learn -noreset
setxkbmap -layout us || skip "setxkbmap cannot set the US layout"

tab=$'\t'
focus_note="it can never fire: Tab and Shift+Tab never reach the program: focus navigation takes them"

app=
window=
out=
# start NAME [unfocused]: the program on the display, its lines in $work/NAME.out; focused by
# the test, or with the pointer off its window and nothing but the program to focus it.
start() {
    out=$work/$1.out
    : >"$out"
    (exec env QT_QPA_PLATFORM=xcb "$program") >"$out" 2>"$work/$1.err" &
    app=$!
    pids+=("$app")
    window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$app" --name '^Learn a key$' | head -n 1)
    [ -n "$window" ] || {
        cat "$work/$1.err"
        fail "$1: the window did not appear"
    }
    if [ "${2:-}" = unfocused ]; then
        xdotool mousemove 1000 700
    else
        xdotool windowfocus --sync "$window"
    fi
}

lines() { wc -l <"$out"; }
# press KEY: presses the X key symbol KEY (with its modifiers, as xdotool names them) and
# prints the line the press of the key itself wrote, the last one: each modifier writes its own
# line before it.
press() {
    local before
    before=$(lines)
    xdotool key --clearmodifiers "$1"
    # The line of a key comes last; wait for it and for the output to settle.
    wait_for 30 test "$(lines)" -gt "$before" || {
        alive "$app" || fail "$1: the program ended"
        fail "$1: no line was written"
    }
    local settled=
    while [ "$settled" != "$(lines)" ]; do
        settled=$(lines)
        sleep 0.1
    done
    tail -n 1 "$out"
}

# expect KEY LINE: the key's press writes LINE.
expect() {
    local got
    got=$(press "$1")
    [ "$got" = "$2" ] || fail "$1: wrote \"$got\", expected \"$2\""
    say "$1: $got: ok"
}

start us
expect ctrl+u "0x4055 Ctrl+U"
expect F5 "0x0074 F5"
expect shift+ctrl+alt+Delete "0xE02E Shift+Ctrl+Alt+Del"
expect Tab "0x0009 Tab$tab$focus_note"
expect shift+Tab "0x2009 Shift+Tab$tab$focus_note"
expect ctrl+Tab "0x4009 Ctrl+Tab"
# The US "/" key's name is the keypad's divide key's, which the reader meets first.
expect slash "0x00BF /$tab\"/\" reads back as 0x006F, another key"

# The copy button: the MoveUp line of the last key that has a text.
expect ctrl+u "0x4055 Ctrl+U"
xdotool mousemove --window "$window" 110 207 click 1
wait_for 30 sh -c '[ "$(xclip -o -selection clipboard)" = "MoveUp=Ctrl+U" ]' ||
    fail "the clipboard holds \"$(xclip -o -selection clipboard 2>&1)\", not MoveUp=Ctrl+U"
say "copy: MoveUp=Ctrl+U on the clipboard: ok"

# readback LAYOUT NOTED KEY...: each key's text reads back through the checker on LAYOUT as the
# value printed, but for the keys of NOTED (a list), which must carry a note instead.
readback() {
    local layout=$1 noted=" $2 " key line value text got bad=0 written=0
    shift 2
    for key in "$@"; do
        line=$(press "$key")
        value=${line%% *}
        case $line in
        *"$tab"*)
            if [[ $noted == *" $key "* ]]; then
                say "$layout $key: $line: ok"
            else
                echo "$layout $key: \"$line\" carries a note"
                bad=1
            fi
            continue
            ;;
        *" "*) text=${line#* } ;;
        *) fail "$layout $key: \"$line\" has neither a text nor a note" ;;
        esac
        [[ $noted != *" $key "* ]] || {
            echo "$layout $key: \"$line\" carries no note"
            bad=1
        }
        got=$("$checker" --layout "$layout" --json --text "$text" | grep -o '"hex": "0x[0-9A-F]*"')
        if [ "$got" != "\"hex\": \"$value\"" ]; then
            echo "$layout $key: \"$text\" reads back as $got, not $value"
            bad=1
        fi
        written=$((written + 1))
    done
    [ "$bad" -eq 0 ] || fail "$layout: a text read back as another value, or a note was not as expected"
    say "$layout: $written texts read back as the values printed: ok"
}

# The main block by X key code (the evdev codes of a PC keyboard), so that each layout's own
# keys are pressed whatever they type: the digit row, the three letter rows, the key left of 1,
# the one left of Enter or of Z where the layout has it.
main_block=($(seq 10 21) $(seq 24 35) $(seq 38 49) $(seq 51 61) 94)
# Keys that type no character, and modifiers with keys.
other_keys=(F1 F12 Return Escape BackSpace space Prior Next End Home Left Up Right Down
    Insert Delete Pause Print Scroll_Lock Menu KP_Add KP_Subtract KP_Multiply KP_Divide
    KP_Enter KP_Home KP_Up KP_Begin KP_Delete Shift_L Control_L Alt_L Super_L
    shift+a ctrl+alt+F4 alt+Up shift+10 ctrl+shift+24)
# The US "/" key (61) has the keypad divide key's name, which the reader meets first.
readback us "61" "${main_block[@]}" "${other_keys[@]}"

xdotool mousemove --window "$window" 490 207 click 1
wait_exit "$app" 30 || fail "the Close button did not end the program"
say "the Close button ended the program: ok"

# The key names come from the display's layout, read when the program starts.
setxkbmap -layout de || skip "setxkbmap cannot set the German layout"
start de
expect numbersign "0x00BF #"
expect ctrl+udiaeresis "0x40BA Ctrl+Ü"
# AltGr as the main form reads it: Ctrl and Alt with the key of the first level, not the "@"
# that AltGr+Q types.
expect ISO_Level3_Shift+q "0xC051 Ctrl+Alt+Q"
expect at "0xC051 Ctrl+Alt+Q"
# The circumflex key (49) names itself "^", which is the Ctrl marker.
readback de "49" "${main_block[@]}" "${other_keys[@]}"
stop "$app"

# Without a window manager only the program gives its window the focus.
start unfocused unfocused
expect F5 "0x0074 F5"
echo "keymap-learn smoke test passed"
