#!/usr/bin/env bash
# weston-frame.sh FORM_TESTS: the form's outer size where Qt draws the frame itself, on a
# compositor that draws none (headless weston with its desktop shell): the title bar makes
# the top margin larger than the others, which the offscreen platform's even frame cannot
# show. Skipped (77) when weston is missing or does not start.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/smoke-lib.sh"
tests=$1
require weston

runtime=$work/runtime
mkdir -m 700 "$runtime"
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket=frame --idle-time=0 \
    >"$work/weston.log" 2>&1 &
pids+=($!)
wait_for 10 test -S "$runtime/frame" || skip "weston did not start"

# Under the sanitizers, the Wayland client library and Qt's Wayland plugin, unloaded by then,
# keep allocations that the leak check reports at exit; the form's own memory is watched by
# the form tests on the offscreen platform.
XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=frame QT_QPA_PLATFORM=wayland \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    timeout 40 "$tests" KeepsItsOuterSizeInAnyFrame || fail "the form's outer size in Qt's own frame"
say "the form's outer size in Qt's own frame: ok"
