#!/usr/bin/env bash
# The real program under a real X server: started beside a fixture keyboard.ini, it must draw
# the feedback for real key presses and end on its Close key. Exit 77 (skipped) when Xvfb,
# xdotool or ImageMagick's import is missing.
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

cp "$program" "$work/keymap-demo"
printf '[KeyboardMap]\nMoveUp=Ctrl+U\nClose=Esc\n' >"$work/keyboard.ini"

display=
for n in $(seq 91 160); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display"; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

QT_QPA_PLATFORM=xcb "$work/keymap-demo" >"$work/program.log" 2>&1 &
app=$!
pids+=("$app")

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1)
[ -n "$window" ] || { echo "the window did not appear"; cat "$work/program.log"; exit 1; }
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
move_up=$(blue_width)
xdotool key x
sleep 0.5
other=$(blue_width)
echo "feedback widths: MoveUp $move_up, other key $other"
[ "$move_up" -gt 50 ] || { echo "no feedback drawn for MoveUp"; exit 1; }
[ "$other" -gt 50 ] || { echo "no feedback drawn for another key"; exit 1; }
[ "$move_up" -ne "$other" ] || { echo "MoveUp and another key showed the same text"; exit 1; }
kill -0 "$app" || { echo "the program ended before its Close key"; exit 1; }

xdotool key Escape
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then echo "the Close key did not end the program"; exit 1; fi
wait "$app" || { echo "the program failed"; cat "$work/program.log"; exit 1; }
echo "x11 smoke test passed"
