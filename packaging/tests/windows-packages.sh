#!/usr/bin/env bash
# windows-packages.sh DIST: the Windows installer and zip in DIST as a user uses them, under
# Wine in a fresh prefix of the test's own on its own X server. The installer, silent, into
# a folder whose name holds Cyrillic and CJK letters: the shipped program there reads the
# map beside it (its window's size and place, its keys, its drawing), keymap-check without a
# FILE reads the same map; an edited map survives a second install over it; the silent
# uninstall removes the files, the Start-menu entries and the uninstall entry, and keeps the
# edited map. Then the default per-user install and /AllUsers, each installed and removed,
# and the zip unpacked elsewhere. Exit 77 (skipped) when Wine or the X tools are missing.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../window/qt/tests/smoke-lib.sh"
dist=$(cd "$1" && pwd)
require wine wineboot wineserver Xvfb xdotool xwininfo import convert unzip cmp
setup=$(ls "$dist"/keymap-demo-*-win32-setup.exe 2>/dev/null | head -n 1)
zip=$(ls "$dist"/keymap-demo-*-win32.zip 2>/dev/null | head -n 1)
[ -n "$setup" ] && [ -n "$zip" ] || fail "no Windows packages in $dist: run ./package.sh"

export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all
# No Mono or Gecko installer prompts; Western code pages with UTF-8 file names.
export WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8 LC_ALL=C.UTF-8
start_xvfb wine
say "== a fresh Wine prefix"
timeout 600 wineboot --init >"$work/wineboot.log" 2>&1 || skip "Wine could not make a prefix"
# Without a window manager Wine waits for one at every window; the windows go unmanaged.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
timeout 300 wineserver -w
trap 'stop_all; wineserver -k 2>/dev/null; cleanup' EXIT

drive=$WINEPREFIX/drive_c
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\keymap-demo'
# wine_wait COMMAND...: runs a Windows program and waits until every process it started ends.
wine_wait() {
    timeout 120 wine "$@" >>"$work/wine.log" 2>&1
    local status=$?
    timeout 120 wineserver -w
    return $status
}
# install ARGUMENT...: the installer with a command line as typed on Windows, where /D= takes
# the rest of the line unquoted, spaces and all (Wine would quote an argument with spaces).
cp "$setup" "$drive/keymap-demo-setup.exe"
install() { wine_wait cmd /c "C:\\keymap-demo-setup.exe $*"; }
registered() { wine reg query "$1\\$key" /v DisplayVersion >/dev/null 2>&1; }
start_menu_entry() {
    find "$drive" -path '*/Start Menu/Programs/keymap-demo.lnk' | grep -q . &&
        find "$drive" -path '*/Start Menu/Programs/Learn a key.lnk' | grep -q .
}

# check_reads FOLDER SHORTCUT TEXT: keymap-check.exe without a FILE, in the Windows FOLDER
# (its Unix path), reads the map beside itself and reports MoveUp as SHORTCUT TEXT.
check_reads() {
    local out
    out=$(cd "$work" && timeout 60 wine "$1/keymap-check.exe" 2>&1 | tr -d '\r')
    grep -q '\\keyboard\.ini, section \[KeyboardMap\]$' <<<"$out" ||
        fail "keymap-check.exe read another file: $out"
    grep -Eq "^MoveUp +$2 +$3\$" <<<"$out" || fail "keymap-check.exe: MoveUp is not $2 $3: $out"
    say "keymap-check.exe without a FILE: $(head -n 1 <<<"$out"): MoveUp $2 $3: ok"
}

app=
window=
shot() { import -window "$window" "$1" 2>/dev/null; }
# shadow_ok PNG: the text's shadow is black, one pixel right and below the blue: every pure
# blue pixel whose neighbour there is not blue has a black one.
shadow_ok() {
    convert "$1" txt:- | awk -F'[,: ]+' '
        NR > 1 { colour[$1 "," $2] = $0 ~ /#0000FF/ ? "blue" : $0 ~ /#000000/ ? "black" : "other" }
        END {
            for (p in colour) if (colour[p] == "blue") {
                split(p, xy, ","); n = (xy[1] + 1) "," (xy[2] + 1); blue++
                if (colour[n] == "other") bad++
            }
            exit !(blue > 50 && bad == 0)
        }'
}

# run_form NAME FOLDER UP OTHER CLOSE: starts FOLDER's keymap-demo.exe, measures its window
# and drives it with the keys its map gives: UP shows MoveUp's text, OTHER the other one,
# CLOSE ends it.
run_form() {
    (cd "$work" && exec wine "$2/keymap-demo.exe") >"$work/$1.log" 2>&1 &
    app=$!
    pids+=("$app")
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1)
    [ -n "$window" ] || fail "$1: the window Form1 did not appear"
    local geometry
    geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print w "x" h "+" x "+" y }')
    [ "$geometry" = "429x224+192+107" ] || fail "$1: the window is $geometry, not 429x224 at (192,107)"
    say "$1: the window Form1, 429x224 at (192,107): ok"
    xdotool mousemove 400 250
    xdotool windowfocus "$window" 2>/dev/null
    xdotool key "$3"
    expect "$1" up "$3, MoveUp in the map beside the program"
    shadow_ok "$work/shot.png" || fail "$1: the blue text has no black shadow at (+1,+1)"
    say "$1: the text in blue over its black shadow: ok"
    xdotool key "$4"
    expect "$1" other "$4, another key"
    xdotool key "$5"
    expect_end "$1" "$5, Close in the map"
    timeout 60 wineserver -w
}

say "== silent install into a folder of Cyrillic and CJK letters"
folder='C:\keymap Клавиши 鍵盤\keymap-demo'
unix="$drive/keymap Клавиши 鍵盤/keymap-demo"
install /S "/D=$folder" || fail "the installer failed"
for file in keymap-demo.exe keymap-check.exe keymap-learn.exe keyboard.ini README.txt LICENSE.txt uninstall.exe; do
    [ -f "$unix/$file" ] || fail "the install lacks $file"
done
registered HKCU || fail "no uninstall entry under HKCU"
registered HKLM && fail "a per-user install wrote the machine's uninstall entry"
start_menu_entry || fail "no Start-menu entry"
say "installed for the user: the files, the uninstall entry, the Start-menu entry: ok"
check_reads "$unix" 0x4055 'Ctrl\+U'

edited='[KeyboardMap]\r\nMoveUp=F6\r\nClose=F7\r\n'
# shellcheck disable=SC2059 # the map is a format, for its \r\n
printf "$edited" >"$unix/keyboard.ini"
check_reads "$unix" 0x0075 F6
run_form installed "$unix" F6 F8 F7

say "== a second install over the first"
install /S "/D=$folder" || fail "the second install failed"
# shellcheck disable=SC2059
cmp -s "$unix/keyboard.ini" <(printf "$edited") || fail "the second install replaced the edited map"
say "the edited map survived the second install: ok"

say "== silent uninstall"
wine_wait "$unix/uninstall.exe" /S || fail "the uninstaller failed"
for file in keymap-demo.exe keymap-check.exe keymap-learn.exe README.txt LICENSE.txt uninstall.exe; do
    [ ! -e "$unix/$file" ] || fail "the uninstall left $file"
done
# shellcheck disable=SC2059
cmp -s "$unix/keyboard.ini" <(printf "$edited") || fail "the uninstall did not keep the edited map"
registered HKCU && fail "the uninstall entry is still there"
start_menu_entry && fail "the Start-menu entry is still there"
say "uninstalled: the files, the entries gone, the edited map kept: ok"

say "== the default install, for the user"
install /S || fail "the default install failed"
default=$(find "$drive/users" -path '*/AppData/Local/Programs/keymap-demo' -type d | head -n 1)
[ -n "$default" ] && [ -f "$default/keymap-demo.exe" ] || fail "nothing in the user's programs folder"
check_reads "$default" 0x4055 'Ctrl\+U'
wine_wait "$default/uninstall.exe" /S || fail "its uninstaller failed"
[ ! -e "$default" ] || fail "the uninstall left $(ls "$default")"
registered HKCU && fail "its uninstall entry is still there"
say "the user's programs folder, installed and removed whole: ok"

say "== /AllUsers"
install /S /AllUsers || fail "the install for all users failed"
machine="$drive/Program Files/keymap-demo"
[ -f "$machine/keymap-demo.exe" ] || fail "nothing in Program Files"
registered HKLM || fail "no uninstall entry under HKLM"
registered HKCU && fail "the install for all users wrote the user's uninstall entry"
wine_wait "$machine/uninstall.exe" /S || fail "its uninstaller failed"
[ ! -e "$machine" ] || fail "the uninstall left $(ls "$machine")"
registered HKLM && fail "its uninstall entry is still there"
say "Program Files, installed and removed whole: ok"

say "== the zip, unpacked elsewhere"
mkdir -p "$work/unpacked Карта 地図"
unzip -q "$zip" -d "$work/unpacked Карта 地図"
unpacked=$(find "$work/unpacked Карта 地図" -name keymap-demo.exe -printf '%h\n' | head -n 1)
[ -n "$unpacked" ] || fail "no keymap-demo.exe in the zip"
for file in keymap-check.exe keymap-learn.exe keyboard.ini README.txt LICENSE.txt; do
    [ -f "$unpacked/$file" ] || fail "the zip lacks $file"
done
check_reads "$unpacked" 0x4055 'Ctrl\+U'
run_form unpacked "$unpacked" ctrl+u x Escape
echo "Windows package test passed"
