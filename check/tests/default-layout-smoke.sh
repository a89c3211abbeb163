#!/usr/bin/env bash
# The layout keymap-check names keys by when it is given none: the X server's, else the
# system's keyboard setting (XKBLAYOUT and XKBVARIANT of /etc/default/keyboard). The setting is
# a file of the test's own, put in the place of /etc/default in a mount namespace of the
# checker's run alone, so the machine's own is never read or touched. Exit 77 (skipped) when a
# mount namespace cannot be made here, or Xvfb, setxkbmap or weston is missing.
set -uo pipefail

checker=$1
. "$(dirname "$0")/../../window/qt/tests/smoke-lib.sh"
require unshare mount Xvfb setxkbmap xdotool weston
mkdir "$work/default"
unshare -m mount --bind "$work/default" /etc/default 2>/dev/null ||
    skip "no mount namespace of the test's own can be made here"

failures=0
# layout_of SETTING [VARIABLE=VALUE...]: the layout line of the checker, run in the
# environment given with /etc/default/keyboard holding SETTING (a printf format; "none" for no
# file at all).
layout_of() {
    local setting=$1
    shift
    rm -f "$work/default/keyboard"
    # shellcheck disable=SC2059 # the setting is a format, for its \n
    [ "$setting" = none ] || printf "$setting" >"$work/default/keyboard"
    env "$@" unshare -m sh -c 'mount --bind "$1" /etc/default && exec "$2" --text A' sh \
        "$work/default" "$checker" 2>&1 | grep '^keyboard layout: '
}

# expect WHAT SETTING LAYOUT [VARIABLE=VALUE...]: the checker names keys by LAYOUT.
expect() {
    local what=$1 setting=$2 want="keyboard layout: $3" got
    shift 3
    got=$(layout_of "$setting" "$@")
    if [ "$got" = "$want" ]; then
        say "$what: ok"
    else
        echo "FAILED: $what: \"$got\", expected \"$want\""
        failures=$((failures + 1))
    fi
}

# No display: the system's setting, as a shell reads it.
none=(-u DISPLAY -u WAYLAND_DISPLAY)
expect "quoted" 'XKBMODEL="pc105"\nXKBLAYOUT="de"\nXKBVARIANT=""\n' de "${none[@]}"
expect "single-quoted, with a variant" "XKBLAYOUT='de'\nXKBVARIANT='nodeadkeys'\n" \
    "de(nodeadkeys)" "${none[@]}"
expect "bare, last line without its end" 'XKBVARIANT=dvorak\nXKBLAYOUT=us' "us(dvorak)" "${none[@]}"
expect "the first of a list" 'XKBLAYOUT="fr,us"\nXKBVARIANT=",dvorak"\n' fr "${none[@]}"
expect "the first variant of a list" 'XKBLAYOUT=us,de\nXKBVARIANT=dvorak,nodeadkeys\n' \
    "us(dvorak)" "${none[@]}"
expect "names that only hold the name, and a comment" \
    '# XKBLAYOUT=fr\nOLDXKBLAYOUT=fr\nXKBLAYOUTS=fr\nXKBLAYOUT\nXKBLAYOUT=de\n' de "${none[@]}"
expect "the name as the file's last word" 'XKBLAYOUT=de\nXKBVARIANT' de "${none[@]}"
expect "unbalanced quotes stay" 'XKBLAYOUT="de\n' us "${none[@]}"
expect "mixed quotes stay" "XKBLAYOUT=\"de'\n" us "${none[@]}"
expect "a lone quote" 'XKBLAYOUT="\n' us "${none[@]}"
expect "empty" 'XKBLAYOUT=\nXKBVARIANT=dvorak\n' us "${none[@]}"
expect "an unknown layout" 'XKBLAYOUT=xx\n' us "${none[@]}"
expect "no file" none us "${none[@]}"
# A Wayland display that is not there is no display: the setting still names the keys.
expect "no such Wayland display" 'XKBLAYOUT=de\n' de -u DISPLAY WAYLAND_DISPLAY=no-such-display

# A Wayland compositor that offers no seat at all (headless weston with its fullscreen shell)
# sends no keymap and tells of no keyboard to come: the setting names the keys, not the
# compositor's default layout.
weston_rt=$work/weston-rt
mkdir -m 700 "$weston_rt"
XDG_RUNTIME_DIR=$weston_rt weston --backend=headless-backend.so --shell=fullscreen-shell.so \
    --socket=seatless --idle-time=0 >"$work/weston.log" 2>&1 &
pids+=($!)
wait_for 10 test -S "$weston_rt/seatless" || skip "weston did not start"
expect "a Wayland display without a seat" 'XKBLAYOUT=de\n' de -u DISPLAY \
    XDG_RUNTIME_DIR="$weston_rt" WAYLAND_DISPLAY=seatless XKB_DEFAULT_LAYOUT=fr
stop "${pids[-1]}"

# An X server's layout names the keys, whatever the system's setting says. Without -noreset
# the server starts afresh, on its own layout, when its last client leaves.
start_xvfb default-layout -noreset
setxkbmap -layout de || skip "setxkbmap cannot set the German layout"
expect "the X server's layout" 'XKBLAYOUT=fr\n' "the display's layout (German)" -u WAYLAND_DISPLAY
expect "an X display that is not there" 'XKBLAYOUT=fr\n' fr -u WAYLAND_DISPLAY DISPLAY=:999
expect "an empty X display name" 'XKBLAYOUT=fr\n' fr -u WAYLAND_DISPLAY DISPLAY=

[ "$failures" = 0 ] || fail "$failures of the layouts above were wrong"
echo "default layout smoke test passed"
