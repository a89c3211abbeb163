#!/usr/bin/env bash
# Runs the X-level form tests (TEST, a Qt Test program) on a fresh X server with no window
# manager and a keyboard of three layouts: us, de and fr (its variant oss, whose keypad has a
# third level). Exit 77 (skipped) when Xvfb or setxkbmap is missing, or the server or the
# layouts cannot be set up.
set -uo pipefail

test_program=$1
. "$(dirname "$0")/smoke-lib.sh"
require Xvfb xdotool setxkbmap
# Without -noreset the server would start afresh, on its own layout, once setxkbmap leaves.
start_xvfb x11-tests -noreset
setxkbmap -layout us,de,fr -variant ,,oss || skip "setxkbmap cannot set the layouts us,de,fr(oss)"
QT_QPA_PLATFORM=xcb "$test_program"
