#!/usr/bin/env bash
# long-folder.sh KEYMAP-CHECK.EXE: under Wine, keymap-check.exe with no file named reads the
# keyboard.ini beside itself when its folder's path is longer than the 260 characters of the
# system's short path limit. Started from the Unix side: Wine's own CreateProcess starts no
# program from a path that long. Exit 77 (skipped) without Wine.
set -uo pipefail
command -v wine >/dev/null || { echo "skipped: wine is not installed"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
folder=$dir
for part in one two three four five; do
    folder=$folder/folder-$part-of-a-path-longer-than-the-system-short-path-limit
done
mkdir -p "$folder"
cp "$1" "$folder/keymap-check.exe"
printf '[KeyboardMap]\nMoveUp=Ctrl+U\nClose=Esc\n' >"$folder/keyboard.ini"

# The report names the file with its backslashes doubled.
shown="Z:${folder//\//\\\\}\\\\keyboard.ini"
[ "${#folder}" -gt 280 ] || { echo "FAILED: the folder is only ${#folder} characters long"; exit 1; }
cd "$dir" || exit 1
out=$(timeout 30 wine "$folder/keymap-check.exe" </dev/null | tr -d '\r')
status=${PIPESTATUS[0]}
expected="keyboard layout: the user's keyboard layout
$shown, section [KeyboardMap]

line  key               value             shortcut  text
   2  MoveUp            Ctrl+U            0x4055    Ctrl+U        MoveUp
   3  Close             Esc               0x001B    Esc           Close

MoveUp  0x4055  Ctrl+U
Close   0x001B  Esc"
if [ "$status" != 0 ] || [ "$out" != "$expected" ]; then
    echo "FAILED: exit $status, the output:"
    printf '%s\n' "$out"
    echo "expected:"
    printf '%s\n' "$expected"
    exit 1
fi
echo "the map beside a program in a folder of $((${#folder} + 2)) characters: ok"
