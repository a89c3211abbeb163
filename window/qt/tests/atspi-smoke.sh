#!/usr/bin/env bash
# A real program of the project as a screen reader finds it through AT-SPI: on an X server of
# its own, in a private D-Bus session with its own accessibility bus, with Qt's bridge on as a
# screen reader turns it on. atspi-check.py reads the window, the buttons and the feedback text
# after each key, with the places of the window and the text on the screen, hears the
# announcements, and presses "Close" through its action: the program must then end with status
# 0. It runs at Qt's scale factors 1 and 2. Arguments: the program, and which window it shows:
# form (the default, keymap-demo) or learn (keymap-learn). Exit 77 (skipped) when Xvfb,
# xdotool, D-Bus, at-spi2-core or python3-pyatspi is missing, or the buses cannot start.
set -uo pipefail

program=$1
window_kind=${2:-form}
here=$(cd "$(dirname "$0")" && pwd)
launcher=/usr/libexec/at-spi-bus-launcher
python=/usr/bin/python3 # the system's, which has pyatspi

if [ -z "${KEYMAP_ATSPI_SESSION:-}" ]; then
    for tool in Xvfb xdotool dbus-run-session dbus-send dbus-update-activation-environment import; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
    [ -x "$launcher" ] || { echo "skipped: at-spi2-core is not installed"; exit 77; }
    "$python" -c 'import pyatspi' 2>/dev/null || { echo "skipped: python3-pyatspi is not installed"; exit 77; }
    # A session bus of its own, which ends with this script.
    KEYMAP_ATSPI_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi

. "$here/smoke-lib.sh"
# The accessibility bus's socket goes under the runtime folder: one of its own, also for a bus
# launcher that the session bus starts on demand. Without it that one would fall back to a
# folder of the user's home, which tests running side by side would share.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
dbus-update-activation-environment XDG_RUNTIME_DIR || skip "the session bus cannot be given the runtime folder"

start_xvfb atspi
"$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
pids+=($!)
bus_up() { dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress; }
wait_for 10 bus_up || skip "the accessibility bus did not start"
# What a screen reader sets on starting; the variable below turns Qt's bridge on regardless.
dbus-send --session --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null 2>&1

case $window_kind in
form) title=Form1 ;;
learn) title="Learn a key" ;;
*) fail "no such window: $window_kind" ;;
esac

# run SCALE: the program at Qt's scale factor SCALE, checked and closed through AT-SPI.
run() {
    local name=atspi-scale-$1 path=$program status=0
    if [ "$window_kind" = form ]; then
        path=$(fixture "$name" '[KeyboardMap]\nMoveUp=Up\nClose=Ctrl+Q\n')
    else
        mkdir "$work/$name"
    fi
    (cd "$work/$name" && exec env QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        QT_SCALE_FACTOR="$1" "$path") >"$work/$name.log" 2>&1 &
    app=$!
    pids+=("$app")
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app" --name "^$title\$" | head -n 1)
    [ -n "$window" ] || { cat "$work/$name.log"; fail "$name: the window did not appear"; }
    xdotool windowfocus --sync "$window"
    echo "at a scale factor of $1:"
    timeout 60 "$python" "$here/atspi-check.py" "$window_kind" "$1" || status=$?
    [ "$status" -eq 0 ] || { [ "$status" -eq 77 ] && exit 77; cat "$work/$name.log"; fail "atspi-check.py failed"; }
    wait_exit "$app" 10 || fail "$name: the program did not end after its Close button was pressed through AT-SPI"
    echo "the Close button's action ended the program: ok"
}

run 1
# Places on the screen are told in the screen's pixels, twice Qt's at this scale.
run 2
echo "AT-SPI smoke test passed"
