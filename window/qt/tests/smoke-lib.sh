# Sourced by the smoke tests that drive the real program on a real desktop component: the
# processes they start (ended by pid, newest first), polling with a deadline, the feedback
# read off a screenshot, and a fixture folder holding the program beside its keyboard.ini.
# Exit status of a test: 0 passed, 1 failed, 77 skipped because a component cannot start.

work=$(mktemp -d)
pids=()

say() { echo "$*"; }
skip() {
    echo "skipped: $*"
    exit 77
}
fail() {
    echo "FAILED: $*"
    exit 1
}
# require TOOL...: skips unless every tool is installed.
require() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
}

cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# forget PID: a process that has ended, or was ended, no longer needs cleaning up.
forget() {
    local kept=() pid
    for pid in "${pids[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
    pids=("${kept[@]}")
}

# stop PID: ends a process this test started and waits for it.
stop() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
    forget "$1"
}

# stop_all: ends every process still running that this test started, newest first.
stop_all() {
    local started=("${pids[@]}") i
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do stop "${started[i]}"; done
}

# wait_for SECONDS COMMAND...: true as soon as COMMAND succeeds, polling every 50 ms.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# alive PID: the process is still running (bash reaps its ended children itself).
alive() { kill -0 "$1" 2>/dev/null; }

# wait_exit PID SECONDS: true once the process has ended and exited with 0.
wait_exit() {
    local deadline=$((SECONDS + $2))
    while alive "$1"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
    local status=0
    wait "$1" || status=$?
    forget "$1"
    [ "$status" -eq 0 ] || {
        echo "the program exited with status $status"
        return 1
    }
}

# fixture NAME MAP: a folder holding a copy of the program ($program, which the test sets)
# beside a keyboard.ini of MAP (printf format); prints the program's path.
fixture() {
    mkdir -p "$work/$1"
    cp "${program:?}" "$work/$1/keymap-demo"
    # shellcheck disable=SC2059 # the map is a format, for its \n
    printf "$2" >"$work/$1/keyboard.ini"
    echo "$work/$1/keymap-demo"
}

# blue_width PNG: the widest row of pure blue pixels in the area left of and above the button
# of a window shot from its top-left corner: the feedback text's extent, 0 when none is drawn.
blue_width() {
    convert "$1" -crop 330x130+0+0 +repage txt:- |
        awk -F'[,:]' '/#0000FF/ { if (!($2 in min) || $1 < min[$2]) min[$2] = $1; if ($1 > max[$2]) max[$2] = $1 }
                      END { w = 0; for (y in min) if (max[y] - min[y] > w) w = max[y] - min[y]; print w }'
}

# The two feedback texts are told apart by their widths: the first time each is seen, with a
# key that must show it, its width is learnt.
up_width=
other_width=
# expect_feedback up|other SECONDS: waits until the screenshot that the test's function shot
# takes (shot FILE) shows the text of MoveUp, or of another key. Each step of a test
# changes the text, so waiting for the new one is waiting for the key to be handled.
expect_feedback() {
    local want=$1 deadline=$((SECONDS + $2)) width=0
    while :; do
        shot "$work/shot.png" && width=$(blue_width "$work/shot.png")
        if [ "${width:-0}" -gt 50 ]; then
            if [ "$want" = up ]; then
                if [ -z "$up_width" ] && [ "$width" != "$other_width" ]; then up_width=$width; fi
                [ "$width" = "$up_width" ] && return 0
            else
                if [ -z "$other_width" ] && [ "$width" != "$up_width" ]; then other_width=$width; fi
                [ "$width" = "$other_width" ] && return 0
            fi
        fi
        [ "$SECONDS" -lt "$deadline" ] || {
            echo "expected the feedback of $( [ "$want" = up ] && echo MoveUp || echo 'another key'), saw a text $width pixels wide (MoveUp ${up_width:-unknown}, another key ${other_width:-unknown})"
            return 1
        }
        sleep 0.1
    done
}

# start_xvfb NAME [ARG...]: a fresh X server on a display number it picks itself, so that tests
# running side by side never share one, given the further ARGs; sets DISPLAY.
start_xvfb() {
    local name=$1
    shift
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp "$@" 3>"$work/$name.display" \
        >"$work/$name.xvfb.log" 2>&1 &
    pids+=($!)
    wait_for 10 test -s "$work/$name.display" || skip "Xvfb did not start"
    DISPLAY=:$(head -n 1 "$work/$name.display")
    export DISPLAY
    wait_for 10 xdotool getmouselocation || skip "the X server does not answer"
}

# start_on_x NAME CWD COMMAND: starts the program COMMAND in CWD on the X display, its log in
# $work/NAME.log, and waits for its window; sets app and window.
start_on_x() {
    (cd "$2" && exec env QT_QPA_PLATFORM=xcb "$3") >"$work/$1.log" 2>&1 &
    app=$!
    pids+=("$app")
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app" --name '^Form1$' | head -n 1)
    [ -n "$window" ] || {
        cat "$work/$1.log"
        fail "$1: the window did not appear"
    }
}

# What a test asserts of the program $app (its log $work/NAME.log), through the test's own
# shot function.

# expect NAME up|other WHAT: the key WHAT, just pressed, shows MoveUp's text or the other one.
expect() {
    if ! expect_feedback "$2" 10; then
        alive "$app" || fail "$1: $3: the program ended instead"
        fail "$1: $3"
    fi
    say "$1: $3: ok"
}

# expect_end NAME WHAT: the program has ended, with status 0, after WHAT.
expect_end() {
    wait_exit "$app" 10 || {
        cat "$work/$1.log"
        fail "$1: the program was still running 10 s after $2, or failed"
    }
    say "$1: the program ended, status 0, after $2: ok"
}

# Measured from outside, as WxH+X+Y on the root window (xdotool's geometry is off under a
# reparenting window manager).

# client_rect WINDOW: the window's own area, without its border.
client_rect() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h "+" x "+" y }'
}

# toplevel WINDOW: the ancestor of WINDOW that is a child of the root window: the window
# manager's frame, or the window itself when nothing framed it.
toplevel() {
    local child=$1 parent
    while :; do
        parent=$(xwininfo -tree -id "$child" | awk '/Parent window id/ { print $4 }')
        [ -n "$parent" ] || return 1
        xwininfo -id "$parent" | grep -q '(the root window)' && break
        child=$parent
    done
    echo "$child"
}

# tree_rect WINDOW: the outer rectangle of WINDOW's top-level ancestor, its border included
# (xwininfo places a window by its border's corner and sizes it without the border).
tree_rect() {
    local top
    top=$(toplevel "$1") || return 1
    xwininfo -id "$top" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } /Border width:/ { b = $3 }
        END { print w + 2 * b "x" h + 2 * b "+" x "+" y }'
}

# expect_rect NAME WHAT FUNCTION RECT: FUNCTION (client_rect, tree_rect or a test's own) of
# $window comes to RECT; a window manager places and sizes it in steps.
expect_rect() {
    local seen
    rect_is() {
        seen=$("$3" "$window")
        [ "$seen" = "$4" ]
    }
    wait_for 10 rect_is "$@" || fail "$1: the $2 measures $seen, not $4"
    say "$1: the $2 measures $4: ok"
}
