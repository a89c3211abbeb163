#!/usr/bin/env bash
# build-debs.sh BUILD DIST: the Debian packages keymap-demo and libkeymap-dev from BUILD (a
# Linux build configured with the prefix /usr), into DIST. The program's dependencies come
# from its binaries (dpkg-shlibdeps); the documentation from LICENSE and CHANGELOG.md.
set -euo pipefail
build=$(cd "$1" && pwd)
mkdir -p "$2"
dist=$(cd "$2" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

version=$("$build/keymap-check" --version | awk '{ print $2 }')
arch=$(dpkg --print-architecture)
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
maintainer=${KEYMAP_MAINTAINER:-"the keymap-demo developers <keymap-demo@example.org>"}
# The packages' dates: the last commit's, so that a rebuild of the same tree matches.
date=$(git -C "$source_dir" log -1 --format=%cD 2>/dev/null || date -R)

stage=$build/deb
rm -rf "$stage"
DESTDIR=$stage/keymap-demo cmake --install "$build" --component Runtime --strip >/dev/null
DESTDIR=$stage/libkeymap-dev cmake --install "$build" --component Unspecified >/dev/null
# Stripped as Debian's own packages are: no sections that nothing reads, the archive's debug
# information too.
find "$stage/keymap-demo/usr/lib/keymap-demo" -type f -perm -u+x \
    -exec strip --remove-section=.comment --remove-section=.note {} +
find "$stage/libkeymap-dev" -name '*.a' -exec strip --strip-debug --remove-section=.comment \
    --remove-section=.note --enable-deterministic-archives {} +

# Every file of the library's install must be its own: headers, the archive, the CMake and
# pkg-config packages, in the architecture's folder.
unexpected=$(cd "$stage/libkeymap-dev" && find . -type f | grep -v -e '^\./usr/include/keymap/' \
    -e "^\./usr/lib/$triplet/libkeymap\.a\$" -e "^\./usr/lib/$triplet/cmake/keymap/" \
    -e "^\./usr/lib/$triplet/pkgconfig/keymap\.pc\$" || true)
[ -z "$unexpected" ] || {
    echo "build-debs.sh: files of no package: $unexpected" >&2
    exit 1
}

# copyright in the machine-readable format, from LICENSE.
copyright() {
    local year
    year=$(sed -n 's/^Copyright (c) \([0-9-]*\) .*/\1/p' "$source_dir/LICENSE")
    cat <<COPYRIGHT
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: keymap-demo

Files: *
Copyright: $year the keymap-demo developers
License: Expat

License: Expat
COPYRIGHT
    # The licence's text without its title and copyright lines, a paragraph break as " .".
    sed -n '/^Permission/,$p' "$source_dir/LICENSE" | sed -e 's/^$/./' -e 's/^/ /'
}

# A native package's changelog, changelog.gz in Debian's format: one entry a version of
# CHANGELOG.md, its items as they stand there.
debian_changelog() {
    awk -v maintainer="$maintainer" -v date="$date" '
        # Each item wrapped to 76 columns, as Debian reads its changelogs in terminals.
        function flush_item(  words, n, i, line) {
            if (item == "") return
            n = split(item, words, " ")
            line = "  *"
            for (i = 1; i <= n; i++) {
                if (length(line) + 1 + length(words[i]) > 76) { print line; line = "   " }
                line = line " " words[i]
            }
            print line
            item = ""
        }
        function close_entry() { flush_item(); if (open) printf "\n -- %s  %s\n", maintainer, date; open = 0 }
        /^## / { close_entry(); if (n++) print ""; printf "keymap-demo (%s) unstable; urgency=medium\n\n", $2; open = 1; next }
        !open { next }
        /^- / { flush_item(); sub(/^- /, ""); item = $0; next }
        /^  / { sub(/^ +/, ""); item = item " " $0; next }
        END { close_entry() }' "$source_dir/CHANGELOG.md"
}

# docs PACKAGE: its copyright and changelog, the only documentation Debian wants of it.
docs() {
    local doc=$stage/$1/usr/share/doc/$1
    rm -rf "$doc"
    mkdir -p "$doc"
    copyright >"$doc/copyright"
    debian_changelog | gzip -9n >"$doc/changelog.gz"
}
docs keymap-demo
docs libkeymap-dev

# The dependencies of the program's binaries, as a package built from source gets them.
shlibs=$(
    cd "$stage" && mkdir -p debian &&
        printf 'Source: keymap-demo\n\nPackage: keymap-demo\nArchitecture: any\n' >debian/control &&
        dpkg-shlibdeps -O -e keymap-demo/usr/lib/keymap-demo/keymap-demo \
            -e keymap-demo/usr/lib/keymap-demo/keymap-check \
            -e keymap-demo/usr/lib/keymap-demo/keymap-learn 2>/dev/null |
        sed -n 's/^shlibs:Depends=//p'
)
rm -rf "$stage/debian"
[ -n "$shlibs" ] || {
    echo "build-debs.sh: dpkg-shlibdeps found no dependencies" >&2
    exit 1
}

# package NAME SECTION FIELDS DESCRIPTION: the control files and the .deb.
package() {
    local root=$stage/$1
    find "$root" -type d -exec chmod 0755 {} +
    find "$root" -type f -exec chmod go-w,a+r {} +
    mkdir -p "$root/DEBIAN"
    (cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z |
        xargs -0 md5sum) >"$root/DEBIAN/md5sums"
    {
        echo "Package: $1"
        echo "Source: keymap-demo"
        echo "Version: $version"
        echo "Architecture: $arch"
        echo "Maintainer: $maintainer"
        echo "Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)"
        printf '%s' "$3"
        echo "Section: $2"
        echo "Priority: optional"
        printf 'Description: %s\n' "$4"
    } >"$root/DEBIAN/control"
    chmod 0644 "$root/DEBIAN/"*
    dpkg-deb --root-owner-group -Zxz --build "$root" "$dist/${1}_${version}_${arch}.deb" >/dev/null
    echo "$dist/${1}_${version}_${arch}.deb"
}

# The map an administrator edits: dpkg keeps the edited file through upgrades.
mkdir -p "$stage/keymap-demo/DEBIAN"
echo /etc/keymap-demo/keyboard.ini >"$stage/keymap-demo/DEBIAN/conffiles"

package keymap-demo utils "Depends: $shlibs
" "window whose keys come from a hand-edited keyboard map
 keymap-demo shows one window whose MoveUp and Close actions take their
 shortcuts from the [KeyboardMap] section of an INI file,
 /etc/keymap-demo/keyboard.ini, read at start-up.
 .
 keymap-check tells what each entry of such a file means and why a
 shortcut does not work."

package libkeymap-dev libdevel "Multi-Arch: same
" "keyboard map library of keymap-demo (static library and headers)
 A C++20 library without GUI dependencies that reads a keyboard map from
 an INI file by the Windows profile rules, converts between shortcut
 values and their text and names the Windows virtual keys.
 .
 This package holds the static library, its headers, a CMake package
 (find_package(keymap)) and a pkg-config module (keymap)."
