#!/usr/bin/env bash
# keymap-learn on a Wayland desktop without XWayland: a headless sway of its own, keys from a
# virtual keyboard (wtype), started as on a user's Wayland session (no DISPLAY, no platform
# forced). Each press writes the line of its value and text; closed by the compositor, the
# program ends with status 0. Exit 77 (skipped) when sway or wtype is missing, or sway cannot
# start here.
set -uo pipefail

program=$1
. "$(dirname "$0")/../../window/qt/tests/smoke-lib.sh"
require sway swaymsg wtype

. "$(dirname "$0")/../../window/qt/tests/sway-lib.sh"

out=$work/learn.out
start_sway learn
mkdir -m 700 "$work/learn.rt"
(exec env -u DISPLAY -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR="$work/learn.rt" \
    "$program") >"$out" 2>"$work/learn.err" &
app=$!
pids+=("$app")
window_up() {
    swaymsg -t get_tree | tr -d ' \n' | grep -q "\"pid\":$app,[^{}]*\"app_id\":\"keymap-learn\""
}
wait_for 15 window_up || {
    cat "$work/learn.err"
    fail "no window of the program on the Wayland desktop"
}

lines() { wc -l <"$out"; }
# expect WTYPE-ARGS... LINE: the keys that wtype types with the arguments write LINE last (each
# modifier writes its own line before it).
expect() {
    local want=${*: -1} before got settled=
    before=$(lines)
    # The first press after wtype's new keymap may be lost without the pause.
    timeout 10 wtype -s 100 "${@:1:$#-1}"
    wait_for 10 test "$(lines)" -gt "$before" || {
        alive "$app" || fail "$want: the program ended"
        fail "$want: no line was written"
    }
    while [ "$settled" != "$(lines)" ]; do
        settled=$(lines)
        sleep 0.1
    done
    got=$(tail -n 1 "$out")
    [ "$got" = "$want" ] || fail "wrote \"$got\", expected \"$want\""
    say "$want: ok"
}

expect -M ctrl u -m ctrl "0x4055 Ctrl+U"
expect -k F5 "0x0074 F5"
expect -M shift -M ctrl -M alt -k Delete -m alt -m ctrl -m shift "0xE02E Shift+Ctrl+Alt+Del"

swaymsg "[pid=$app] kill" >/dev/null
wait_exit "$app" 10 || {
    cat "$work/learn.err"
    fail "the program was still running 10 s after the compositor closed it, or failed"
}
say "closed by the compositor, the program ended, status 0: ok"
echo "keymap-learn Wayland smoke test passed"
