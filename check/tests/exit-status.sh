#!/usr/bin/env bash
# The real keymap-check against a table of arguments and files: the exit status each gives,
# and one line on standard error where it fails. Usage: exit-status.sh KEYMAP-CHECK [--sanitized]
# (a sanitized build reserves more address space than a memory limit allows, so the
# out-of-memory row is left out).
set -uo pipefail
check=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
sanitized=${2:-}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"

printf '[KeyboardMap]\nMoveUp=Ctrl+U\nClose=Esc\n' >good.ini
printf '[KeyboardMap]\nMoveUp=Ctrl + U\nClose=Esc\n' >warn.ini
cp good.ini ./-good.ini
mkfifo fifo
ln -s loop.ini loop.ini
mkdir folder
# As many names as the program lists, each with a value of the longest length it keeps: what
# the key map itself holds is more than the small-memory rows allow.
awk 'BEGIN { v = sprintf("%2000s", ""); gsub(/ /, "x", v)
    print "[KeyboardMap]"; for (i = 0; i < 8000; i++) print "k" i "=" v }' >big.ini

failures=0
# row EXPECTED OUTPUT ARGUMENTS...: OUTPUT is null, or full for a disk that is full, or
# small-memory for a limit of 20 MB on the address space. Failing to write or to get memory
# must be said in one line on standard error.
row() {
    local expected=$1 output=$2 status
    shift 2
    case $output in
    null) timeout 20 "$check" "$@" >/dev/null 2>stderr </dev/null ;;
    full) timeout 20 "$check" "$@" >/dev/full 2>stderr </dev/null ;;
    small-memory) (ulimit -v 20000 && exec timeout 20 "$check" "$@") >/dev/null 2>stderr </dev/null ;;
    esac
    status=$?
    if [ "$status" != "$expected" ]; then
        echo "FAIL: keymap-check $* >$output: exit $status, expected $expected"
        sed 's/^/    /' stderr
        failures=$((failures + 1))
    elif [ "$expected" = 2 ] && [ "$output" != null ] &&
        ! { [ "$(wc -l <stderr)" = 1 ] && grep -q '^keymap-check: ' stderr; }; then
        echo "FAIL: keymap-check $* >$output: expected one line on stderr, got:"
        sed 's/^/    /' stderr
        failures=$((failures + 1))
    elif [ "$expected" = 2 ] && [ "$output" = small-memory ] &&
        ! grep -q "^keymap-check: ${*: -1} could not be read: the memory ran out$" stderr; then
        echo "FAIL: keymap-check $* >$output: expected the file named as not read, got:"
        sed 's/^/    /' stderr
        failures=$((failures + 1))
    fi
}

# stdin EXPECTED INPUT SHOWS ARGUMENTS...: standard input from INPUT (a file, a folder, or
# "pipe:FILE" for a pipe), and SHOWS, a line the output must hold.
stdin() {
    local expected=$1 input=$2 shows=$3 status
    shift 3
    case $input in
    pipe:*) cat "${input#pipe:}" | timeout 20 "$check" "$@" >stdout 2>stderr ;;
    *) timeout 20 "$check" "$@" <"$input" >stdout 2>stderr ;;
    esac
    status=$?
    if [ "$status" != "$expected" ] || ! grep -qxF -- "$shows" stdout; then
        echo "FAIL: keymap-check $* <$input: exit $status, expected $expected and the line"
        echo "    $shows"
        sed 's/^/    /' stdout stderr | head -20
        failures=$((failures + 1))
    fi
}

row 0 null good.ini
row 0 null --json good.ini
row 1 null warn.ini
row 2 null missing.ini
row 2 null fifo
row 2 null loop.ini
row 2 null folder
row 0 null --text Ctrl+U VK_F5
row 1 null --text Ctrl+U Escape
row 1 null --text Tab
row 2 null --text
row 2 null good.ini --text Ctrl+U
row 2 null good.ini warn.ini
row 2 null --frobnicate good.ini
row 2 null -x good.ini
row 0 null -- -good.ini
row 0 null --json -- -good.ini
row 1 null --text -- --json
row 0 null --help
row 0 null --layout de --text '#' $'Shift+\xc3\xbc'
row 1 null --layout us --text '#'
row 0 null --layout us,dvorak --text "'"
row 2 null --layout xx --text A
row 2 null --layout de,nosuch good.ini
row 2 null --layout
row 0 null --keys
row 0 null --json --layout fr --keys
row 2 null --keys good.ini
row 1 null -
row 2 full good.ini
row 2 full --json warn.ini
row 2 full --text Ctrl+U
row 2 full --help
stdin 0 good.ini 'standard input, section [KeyboardMap]' -
stdin 0 good.ini '  "file": "-",' --json -
stdin 1 pipe:warn.ini 'MoveUp  0x0000  -' -
stdin 1 /dev/null '  no [KeyboardMap] section: the program runs without shortcuts' -
stdin 2 folder '  the file cannot be read: is a directory' -
stdin 0 good.ini 'MoveUp  0x4055  Ctrl+U' -- -
row 2 null - good.ini
if [ "$sanitized" != --sanitized ]; then
    row 0 small-memory good.ini
    row 2 small-memory big.ini
    # Standard input is read as it streams: 30 MB of it, comments after the map, fit where
    # a copy of it would not.
    awk 'BEGIN { print "[KeyboardMap]\nMoveUp=Ctrl+U\nClose=Esc"
        for (i = 0; i < 750000; i++) print "; a comment that the reader passes over" }' >long.ini
    cat long.ini | (ulimit -v 20000 && exec timeout 20 "$check" -) >stdout 2>stderr
    if [ $? != 0 ] || ! grep -qx 'MoveUp  0x4055  Ctrl+U' stdout; then
        echo "FAIL: keymap-check - <30 MB >small-memory:"
        sed 's/^/    /' stderr
        failures=$((failures + 1))
    fi
    (ulimit -v 20000 && exec timeout 20 "$check" -) <big.ini >/dev/null 2>stderr
    if [ $? != 2 ] ||
        ! grep -qx 'keymap-check: standard input could not be read: the memory ran out' stderr; then
        echo "FAIL: keymap-check - <big.ini >small-memory:"
        sed 's/^/    /' stderr
        failures=$((failures + 1))
    fi
fi

# Bad usage: exit 2, the reason in one line on standard error, then the usage.
# complains REASON ARGUMENTS...
complains() {
    local reason=$1
    shift
    timeout 20 "$check" "$@" >/dev/null 2>stderr </dev/null
    local status=$?
    if [ "$status" != 2 ] || [ "$(sed -n 1p stderr)" != "keymap-check: $reason" ] ||
        [ "$(sed -n 2p stderr)" != \
            'usage: keymap-check [--json] [--layout LAYOUT[,VARIANT]] [--] [FILE]' ]; then
        echo "FAIL: keymap-check $*: exit $status, expected 2 and the reason"
        echo "    keymap-check: $reason"
        sed 's/^/    /' stderr | head -5
        failures=$((failures + 1))
    fi
}
complains '--text needs at least one TEXT' --text
complains '--text needs at least one TEXT' --json --text --
complains '--text comes before the TEXTs, and takes no FILE' good.ini --text Ctrl+U
complains 'one FILE at most' good.ini warn.ini
complains 'one FILE at most' - good.ini
complains 'unknown option --frobnicate' --frobnicate good.ini
complains 'unknown option -x' -x good.ini
complains 'unknown option --bad\x01opt' $'--bad\x01opt'
complains '--layout needs LAYOUT[,VARIANT]' --text A --layout
complains '--keys takes no FILE and no TEXT' --keys good.ini
complains '--keys takes no FILE and no TEXT' --keys --text A
complains 'unknown keyboard layout xx (LAYOUT[,VARIANT] as XKB names them, such as de or us,dvorak)' --layout xx --text A
complains 'unknown keyboard layout de,nosuch (LAYOUT[,VARIANT] as XKB names them, such as de or us,dvorak)' --layout de,nosuch good.ini
# An output that cannot be written is said so, with the system's reason after it.
for args in good.ini '--json warn.ini' '--text Ctrl+U' --help --keys; do
    # shellcheck disable=SC2086 # the words of a row are its arguments
    timeout 20 "$check" $args >/dev/full 2>stderr </dev/null
    if ! grep -q '^keymap-check: cannot write the output: .' stderr; then
        echo "FAIL: keymap-check $args >/dev/full did not say it cannot write the output:"
        sed 's/^/    /' stderr | head -5
        failures=$((failures + 1))
    fi
done
# A file sealed against writing refuses with EPERM, whose reason is shown like any other.
sealed=$(timeout 20 python3 - "$check" <<'PY'
import fcntl, os, subprocess, sys
out = os.memfd_create("sealed", os.MFD_ALLOW_SEALING)
fcntl.fcntl(out, fcntl.F_ADD_SEALS, fcntl.F_SEAL_WRITE)
sys.stdout.write(subprocess.run([sys.argv[1], "good.ini"], stdout=out, stderr=subprocess.PIPE,
                                stdin=subprocess.DEVNULL, timeout=15).stderr.decode())
PY
)
if [ "$sealed" != "keymap-check: cannot write the output: Operation not permitted" ]; then
    echo "FAIL: keymap-check good.ini into a sealed file said: $sealed"
    failures=$((failures + 1))
fi

# What the layout and standard input give, as a user reads it.
# said WHAT COMMAND...: COMMAND's output holds WHAT.
said() {
    local what=$1 out
    shift
    out=$("$@" 2>&1)
    if ! grep -qF -- "$what" <<<"$out"; then
        echo "FAIL: $* did not say $what:"
        sed 's/^/    /' <<<"$out"
        failures=$((failures + 1))
    fi
}
said '0x00BF    #' "$check" --layout de --text '#'
said 'keyboard layout: de' "$check" --layout de --text '#'
said '"layout": "fr"' "$check" --json --layout fr good.ini
said '"layout": "us(dvorak)", "input"' "$check" --json --layout us,dvorak --text A
said 'unknown keyboard layout xx' "$check" --layout xx --text A
# A usage error is followed by the usage, on standard error.
said 'usage: keymap-check [--json] [--layout LAYOUT[,VARIANT]] [--] [FILE]' sh -c '"$0" --frobnicate 2>&1 >/dev/null' "$check"
said $'\xc3\x9c             0x00BA' "$check" --layout de --keys
said 'MoveUp  0x4055  Ctrl+U' sh -c '"$0" - <good.ini' "$check"

# Standard input is reported as "-", leaves nothing in the temporary folder, and input that
# does not read (a folder) is said so.
mkdir tmp
said '"file": "-",' sh -c 'TMPDIR=tmp "$0" --json - <good.ini' "$check"
if [ -n "$(ls -A tmp)" ]; then
    echo "FAIL: standard input left files in the temporary folder: $(ls -A tmp)"
    failures=$((failures + 1))
fi
said 'the file cannot be read: is a directory' sh -c '"$0" - <folder' "$check"
said 'exit 2' sh -c '"$0" - <folder >/dev/null 2>&1; echo "exit $?"' "$check"

# Where the kernel will not name the running file (no /proc), there is no folder to look
# beside: the FILE must be named. Only where a private mount namespace can be made (as root);
# a sanitized build needs /proc itself.
if [ "$sanitized" != --sanitized ] && unshare -m --propagation private true 2>/dev/null; then
    out=$(unshare -m --propagation private sh -c 'mount -t tmpfs none /proc && exec "$0"' \
        "$check" 2>&1 </dev/null)
    status=$?
    if [ "$status" != 2 ] || [ "$(printf '%s\n' "$out" | head -1)" != \
        "keymap-check: the folder of this program cannot be found: name the FILE" ]; then
        echo "FAIL: keymap-check without /proc: exit $status, said:"
        sed 's/^/    /' <<<"$out"
        failures=$((failures + 1))
    fi
fi

if [ "$failures" != 0 ]; then
    echo "$failures of the rows failed"
    exit 1
fi
echo "every row gave its exit status"
