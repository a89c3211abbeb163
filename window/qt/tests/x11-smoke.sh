#!/usr/bin/env bash
# The real program under a real X server: started beside a fixture keyboard.ini, it must draw
# the feedback for real key presses and end on its Close key. It runs three ways: from its
# own folder; from a folder whose path is longer than the system will name (over 4 KB),
# started by a relative path; and through a symbolic link. Each time a decoy keyboard.ini,
# whose Close key is Ctrl+U, lies in the current folder and beside the link: the program must
# read the one beside itself. Exit 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail

program=$1
for tool in Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

display=
for n in $(seq 91 160); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display"; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

map='[KeyboardMap]\nMoveUp=Ctrl+U\nClose=Esc\n'
decoy='[KeyboardMap]\nClose=Ctrl+U\n'

# run NAME CWD COMMAND: starts COMMAND in CWD and drives it.
run() {
    local name=$1 cwd=$2 command=$3 window app
    printf "$decoy" >"$cwd/keyboard.ini"
    (cd "$cwd" && exec env QT_QPA_PLATFORM=xcb "$command") >"$work/program.log" 2>&1 &
    app=$!
    pids+=("$app")

    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app" --name '^Form1$' | head -n 1)
    [ -n "$window" ] || { echo "$name: the window did not appear"; cat "$work/program.log"; exit 1; }
    xdotool windowfocus --sync "$window"
    sleep 0.3

    blue_width() {
        import -window "$window" "$work/shot.png"
        # The widest row of pure blue pixels: the feedback text's extent.
        convert "$work/shot.png" -crop 330x130+0+0 +repage txt:- |
            awk -F'[,:]' '/#0000FF/ { if (!($2 in min) || $1 < min[$2]) min[$2] = $1; if ($1 > max[$2]) max[$2] = $1 }
                          END { w = 0; for (y in min) if (max[y] - min[y] > w) w = max[y] - min[y]; print w }'
    }

    xdotool key --clearmodifiers ctrl+u
    sleep 0.5
    kill -0 "$app" 2>/dev/null || { echo "$name: Ctrl+U closed the program: it read the decoy map"; exit 1; }
    local move_up other
    move_up=$(blue_width)
    xdotool key x
    sleep 0.5
    other=$(blue_width)
    echo "$name: feedback widths: MoveUp $move_up, other key $other"
    [ "$move_up" -gt 50 ] || { echo "$name: no feedback drawn for MoveUp"; exit 1; }
    [ "$other" -gt 50 ] || { echo "$name: no feedback drawn for another key"; exit 1; }
    [ "$move_up" -ne "$other" ] || { echo "$name: MoveUp and another key showed the same text"; exit 1; }
    kill -0 "$app" || { echo "$name: the program ended before its Close key"; exit 1; }

    xdotool key Escape
    for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$app" 2>/dev/null; then echo "$name: the Close key did not end the program"; exit 1; fi
    wait "$app" || { echo "$name: the program failed"; cat "$work/program.log"; exit 1; }
}

mkdir "$work/home" "$work/elsewhere"
cp "$program" "$work/home/keymap-demo"
printf "$map" >"$work/home/keyboard.ini"
run "own folder" "$work/elsewhere" "$work/home/keymap-demo"

# Twenty-two folders of 200 letters: the full path is past what the kernel names in
# /proc/self/exe; started from the third, the relative path is still short enough to start.
segment=$(printf 'd%.0s' $(seq 200))
start=$work/elsewhere/$segment/$segment/$segment
relative=$(printf "$segment/%.0s" $(seq 19))
mkdir -p "$start"
# Made step by step: a path this long cannot be named whole.
(
    cd "$start"
    for _ in $(seq 19); do mkdir "$segment" && cd "$segment"; done
    cp "$program" keymap-demo
    printf "$map" >keyboard.ini
)
run "a folder over 4 KB" "$start" "./${relative}keymap-demo"

mkdir "$work/links"
ln -s "$work/home/keymap-demo" "$work/links/keymap-demo"
run "through a link" "$work/links" "./keymap-demo"
echo "x11 smoke test passed"
