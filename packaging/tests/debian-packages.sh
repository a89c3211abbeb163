#!/usr/bin/env bash
# debian-packages.sh DIST: the Debian packages in DIST as an administrator uses them. lintian
# finds no error in them and their control data names the version, the dependencies and the
# conffile. Then, in a mount namespace of the test's own where /etc, /usr and /var are
# overlays that take every write (the machine's own folders stay as they are), dpkg installs
# them for real: the program started as /usr/bin/keymap-demo reads the map in
# /etc/keymap-demo, keys on a real X server; keymap-check without a FILE reads the same map;
# an edited map is kept through an upgrade to a newer build whose map differs; purge removes
# it; the library package builds a program through pkg-config.
# Exit 77 (skipped) when a tool is missing or the namespace cannot be made (it needs root).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../window/qt/tests/smoke-lib.sh"

if [ "${1:-}" != --inside ]; then
    dist=$(cd "$1" && pwd)
    require lintian dpkg-deb unshare
    program_deb=$(ls "$dist"/keymap-demo_*_amd64.deb 2>/dev/null | head -n 1)
    library_deb=$(ls "$dist"/libkeymap-dev_*_amd64.deb 2>/dev/null | head -n 1)
    [ -n "$program_deb" ] && [ -n "$library_deb" ] || fail "no packages in $dist: run ./package.sh"

    say "== lintian"
    lintian --fail-on error --display-level '>=warning' "$program_deb" "$library_deb" \
        2> >(grep -v 'running with root privileges' >&2) || fail "lintian found errors"

    say "== control data"
    version=$(dpkg-deb -f "$program_deb" Version)
    [ "$program_deb" = "$dist/keymap-demo_${version}_amd64.deb" ] ||
        fail "the package's name and its version $version disagree"
    [ "$(dpkg-deb -f "$library_deb" Version)" = "$version" ] || fail "the library's version differs"
    depends=$(dpkg-deb -f "$program_deb" Depends)
    for needed in 'libc6 (>= ' 'libqt6widgets6 (>= ' 'libstdc++6 (>= '; do
        [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
    done
    conffiles=$(dpkg-deb --ctrl-tarfile "$program_deb" | tar -xO ./conffiles)
    [ "$conffiles" = /etc/keymap-demo/keyboard.ini ] || fail "conffiles: $conffiles"
    say "version $version; Depends: $depends; conffile $conffiles: ok"

    [ "$(id -u)" -eq 0 ] || skip "installing with dpkg in a mount namespace needs root"
    unshare --mount --propagation private true 2>/dev/null || skip "no mount namespace can be made here"
    unshare --mount --propagation private bash "$0" --inside "$program_deb" "$library_deb" "$version"
    exit $?
fi

program_deb=$2
library_deb=$3
version=$4
require Xvfb xdotool import convert pkg-config c++

# Overlays on a file system of the namespace's own: the packages' files and dpkg's database
# land there and vanish with the namespace.
mkdir "$work/layers"
mount -t tmpfs tmpfs "$work/layers" || skip "no tmpfs can be mounted"
trap 'stop_all; umount -l /etc /usr /var "$work/layers" 2>/dev/null; cleanup' EXIT
for dir in etc usr var; do
    mkdir "$work/layers/$dir" "$work/layers/$dir.work"
    mount -t overlay overlay \
        -o "lowerdir=/$dir,upperdir=$work/layers/$dir,workdir=$work/layers/$dir.work" "/$dir" ||
        skip "no overlay can be mounted on /$dir"
done

export DEBIAN_FRONTEND=noninteractive
dpkg_log=$work/dpkg.log
dpkg_run() { dpkg "$@" >>"$dpkg_log" 2>&1 || { cat "$dpkg_log"; fail "dpkg $*"; }; }

say "== install"
dpkg_run -i "$program_deb" "$library_deb"
[ "$(readlink /usr/bin/keymap-demo)" = ../lib/keymap-demo/keymap-demo ] || fail "/usr/bin/keymap-demo"
[ "$(readlink /usr/bin/keymap-check)" = ../lib/keymap-demo/keymap-check ] || fail "/usr/bin/keymap-check"
[ "$(readlink /usr/bin/keymap-learn)" = ../lib/keymap-demo/keymap-learn ] || fail "/usr/bin/keymap-learn"
grep -qx "Exec=keymap-learn" /usr/share/applications/keymap-learn.desktop || fail "no desktop entry for keymap-learn"
[ "$(readlink /usr/lib/keymap-demo/keyboard.ini)" = /etc/keymap-demo/keyboard.ini ] ||
    fail "the map beside the program is no link to /etc/keymap-demo/keyboard.ini"
dpkg-query -W -f='${Conffiles}\n' keymap-demo | grep -q '^ /etc/keymap-demo/keyboard.ini ' ||
    fail "dpkg does not hold /etc/keymap-demo/keyboard.ini as a conffile"
say "installed: the links and the conffile: ok"

mkdir "$work/elsewhere"
# A decoy map in the folder the programs are started from: they must read the one in /etc.
printf '[KeyboardMap]\nMoveUp=F8\nClose=F9\n' >"$work/elsewhere/keyboard.ini"

# check_reads SHORTCUT TEXT: keymap-check without a FILE reports MoveUp as SHORTCUT TEXT.
check_reads() {
    local out
    out=$(cd "$work/elsewhere" && keymap-check)
    grep -qxF "/usr/lib/keymap-demo/keyboard.ini, section [KeyboardMap]" <<<"$out" ||
        fail "keymap-check read another file: $out"
    grep -Eq "^MoveUp +$1 +$2\$" <<<"$out" || fail "keymap-check: MoveUp is not $1 $2: $out"
    say "keymap-check without a FILE: MoveUp $1 $2: ok"
}
[ "$(keymap-check --version)" = "keymap-check $version" ] || fail "keymap-check --version: $(keymap-check --version)"
check_reads 0x4055 'Ctrl\+U'

say "== the program reads the edited map in /etc"
edited='[KeyboardMap]\nMoveUp=F6\nClose=F7\n'
# shellcheck disable=SC2059 # the map is a format, for its \n
printf "$edited" >/etc/keymap-demo/keyboard.ini
check_reads 0x0075 F6
start_xvfb deb
app=
window=
shot() { import -window "$window" "$1" 2>/dev/null; }
start_on_x installed "$work/elsewhere" /usr/bin/keymap-demo
xdotool windowfocus --sync "$window"
xdotool key F6
expect installed up "F6, MoveUp in /etc/keymap-demo/keyboard.ini"
xdotool key F8
expect installed other "F8, MoveUp of the decoy"
xdotool key F7
expect_end installed "F7, Close in /etc/keymap-demo/keyboard.ini"

say "== upgrade to a newer build whose map differs"
newer=$work/newer
dpkg-deb -R "$program_deb" "$newer"
sed -i "s/^Version: .*/Version: $version+upgrade1/" "$newer/DEBIAN/control"
printf '[KeyboardMap]\nMoveUp=Ctrl+Shift+U\nClose=Esc\n' >"$newer/etc/keymap-demo/keyboard.ini"
(cd "$newer" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z | xargs -0 md5sum) \
    >"$newer/DEBIAN/md5sums"
dpkg-deb --root-owner-group --build "$newer" "$work/newer.deb" >/dev/null
dpkg_run -i --force-confold "$work/newer.deb"
[ "$(dpkg-query -W -f='${Version}' keymap-demo)" = "$version+upgrade1" ] || fail "the upgrade did not happen"
# shellcheck disable=SC2059
cmp -s /etc/keymap-demo/keyboard.ini <(printf "$edited") || fail "the upgrade lost the edited map"
grep -q 'MoveUp=Ctrl+Shift+U' /etc/keymap-demo/keyboard.ini.dpkg-dist ||
    fail "the newer build's map is not beside the kept one as keyboard.ini.dpkg-dist"
check_reads 0x0075 F6
say "upgraded to $version+upgrade1, the edited map kept: ok"

say "== the library package"
cat >"$work/consumer.cpp" <<'CPP'
#include <keymap/ShortCut.h>

#include <cstdio>

int main() { std::printf("%#06x %s\n", keymap::ShortCutFromText("ctrl+u"), keymap::KeyText(0x2074).c_str()); }
CPP
# shellcheck disable=SC2046 # one word a flag
c++ -std=c++20 -o "$work/consumer" "$work/consumer.cpp" $(pkg-config --cflags --libs keymap) ||
    fail "a program does not build against the installed library"
[ "$("$work/consumer")" = "0x4055 Shift+F5" ] || fail "the consumer printed $("$work/consumer")"
say "built and ran a program on libkeymap-dev: ok"

say "== purge"
dpkg_run --purge keymap-demo libkeymap-dev
for gone in /etc/keymap-demo /usr/lib/keymap-demo /usr/bin/keymap-demo /usr/bin/keymap-check /usr/bin/keymap-learn \
    /usr/include/keymap; do
    [ ! -e "$gone" ] && [ ! -L "$gone" ] || fail "purge left $gone"
done
say "purged: the map in /etc and every file gone: ok"
echo "Debian package test passed"
