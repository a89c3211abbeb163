#!/usr/bin/env bash
# own-console.sh KEYMAP-CHECK.EXE: under Wine on an X server (DISPLAY set), keymap-check.exe
# started on a console of its own, as from Explorer or the Start menu, waits for Enter before
# it ends, so that its window stays open to be read; with its output going to a pipe, as
# from a console or a script, it ends at once. Exit 77 (skipped) without Wine or xdotool.
set -uo pipefail
program=$1
fail() {
    echo "FAILED: $*"
    exit 1
}
for tool in wine xdotool; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -n "${DISPLAY:-}" ] || { echo "skipped: no X display for the console's window"; exit 77; }

out=$(timeout 30 wine "$program" --version </dev/null | tr -d '\r')
[ "$out" = "keymap-check 1.0.0" ] || fail "with its output on a pipe: $out"
echo "with its output on a pipe it printed \"$out\" and ended: ok"

cd "$(dirname "$program")" || exit 1
name=$(basename "$program")
# "start" gives the program a new console, in a window of its own.
wine start /wait "$name" --version &
started=$!
trap 'kill "$started" 2>/dev/null; wait "$started" 2>/dev/null' EXIT
# Polled: other tests' windows on the same display come and go, and a search that meets a
# window as it goes fails.
window=
for _ in $(seq 300); do
    window=$(xdotool search --name "$name\$" 2>/dev/null | head -n 1)
    [ -z "$window" ] || break
    sleep 0.1
done
[ -n "$window" ] || fail "no console window appeared, or it closed at once"
# The report is written at once; a program that does not wait is gone by now.
sleep 2
kill -0 "$started" 2>/dev/null || fail "on a console of its own it ended without waiting for Enter"
echo "on a console of its own it waits: ok"
xdotool key --window "$window" Return 2>/dev/null
for _ in $(seq 100); do
    kill -0 "$started" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$started" 2>/dev/null && fail "Enter did not end it"
wait "$started" || fail "it exited with status $? after Enter"
trap - EXIT
echo "Enter ended it, status 0: ok"
