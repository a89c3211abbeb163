#!/usr/bin/env bash
# wayland-memory.sh BUILD: the program's memory (RSS and PSS, from smaps_rollup) on a headless
# sway, as the Wayland smoke tests start both, beside a bare Qt window's and a bare window's
# with a push button on the same sway; then the mappings where the program and the bare window
# differ most, and each one's window buffers. BUILD is the default build folder.
set -uo pipefail
build=$(cd "$1" && pwd)
program=$build/keymap-demo
here=$(cd "$(dirname "$0")" && pwd)
tests=$here/../window/qt/tests
. "$tests/smoke-lib.sh"
require sway swaymsg
. "$tests/sway-lib.sh"

# measure NAME PATH [ARG]: starts PATH on the desktop, waits for its window and a settled second,
# prints its RSS and PSS in kB, keeps its smaps in $work/NAME.smaps.
measure() {
    local name=$1 path=$2 pid
    shift 2
    mkdir -p -m 700 "$work/$name.rt"
    (cd "$(dirname "$path")" && exec env -u DISPLAY -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland \
        XDG_RUNTIME_DIR="$work/$name.rt" "$path" "$@") >"$work/$name.log" 2>&1 &
    pid=$!
    pids+=("$pid")
    window_of() { swaymsg -t get_tree | tr -d ' \n' | grep -q "\"pid\":$pid,"; }
    wait_for 15 window_of || fail "$name: no window"
    sleep 1
    cp "/proc/$pid/smaps" "$work/$name.smaps"
    awk -v name="$name" '/^Rss:/ { rss = $2 } /^Pss:/ { pss = $2 }
        END { printf "%-12s RSS %6d kB  PSS %6d kB\n", name, rss, pss }' "/proc/$pid/smaps_rollup"
    stop "$pid"
}

# by_mapping FILE: RSS in kB by what is mapped (a file's name, or [heap], [anon] ...).
by_mapping() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / { name = NF >= 6 ? $6 : "[anon]" }
         /^Rss:/ { rss[name] += $2 }
         END { for (n in rss) print n, rss[n] }' "$1" | sort
}

start_sway memory
path=$(fixture program '[KeyboardMap]\nMoveUp=Ctrl+U\nClose=Esc\n')
for round in 1 2 3; do
    measure bare "$build/bench/keymap-bare-qt-window"
    measure button "$build/bench/keymap-bare-qt-window" --button
    measure program "$path"
done
echo "RSS by mapping, program minus bare window (kB, the last round, 64 kB or more):"
join -a1 -a2 -e0 -o 0,1.2,2.2 <(by_mapping "$work/program.smaps") <(by_mapping "$work/bare.smaps") |
    awk '{ d = $2 - $3; if (d >= 64 || d <= -64) printf "%7d  %s\n", d, $1 }' | sort -rn
echo "The window buffers (size and RSS in kB):"
for name in bare button program; do
    awk -v name="$name" '/^[0-9a-f]+-[0-9a-f]+ / { shm = $6 ~ /wayland-shm/ }
        shm && /^Size:/ { size = $2 } shm && /^Rss:/ { printf "%-8s %6d %6d\n", name, size, $2 }' \
        "$work/$name.smaps"
done
