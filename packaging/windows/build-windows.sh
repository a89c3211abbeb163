#!/usr/bin/env bash
# build-windows.sh BUILD DIST: from BUILD, a 32-bit Windows build, the zip (a folder that
# runs from wherever it is unpacked) and the NSIS installer, into DIST.
set -euo pipefail
build=$(cd "$1" && pwd)
mkdir -p "$2"
dist=$(cd "$2" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

# The version the executables carry, out of their own build.
version=$(sed -n 's/^ *VALUE "ProductVersion", "\(.*\)"$/\1/p' "$build/resources/keymap-demo.rc")
[ -n "$version" ] || {
    echo "build-windows.sh: no version in $build/resources/keymap-demo.rc" >&2
    exit 1
}
name=keymap-demo-$version-win32
stage=$build/stage
rm -rf "$stage"
cmake --install "$build" --prefix "$stage/install" --strip >/dev/null

# The folder a user gets, the same in the zip and the installer: the programs beside their
# map, the README and the licence with Windows line ends.
folder=$stage/$name
mkdir -p "$folder"
cp "$stage/install/bin/keymap-demo.exe" "$stage/install/bin/keymap-check.exe" \
    "$stage/install/bin/keymap-learn.exe" \
    "$stage/install/bin/keyboard.ini" "$folder/"
sed 's/$/\r/' "$source_dir/README.md" >"$folder/README.txt"
sed 's/$/\r/' "$source_dir/LICENSE" >"$folder/LICENSE.txt"
sed -i 's/\r*$/\r/' "$folder/keyboard.ini"

# The files dated by the last commit, so that a rebuild of the same tree makes the same zip.
stamp=$(git -C "$source_dir" log -1 --format=%cI 2>/dev/null || date -Iseconds)
find "$folder" -exec touch -d "$stamp" {} +
rm -f "$dist/$name.zip"
(cd "$stage" && find "$name" | sort | zip -q -X -9 "$dist/$name.zip" -@)
echo "$dist/$name.zip"

makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DFILES="$folder" \
    -DICON="$build/icons/keymap-demo.ico" -DOUTFILE="$dist/$name-setup.exe" \
    "$source_dir/packaging/windows/installer.nsi"
echo "$dist/$name-setup.exe"
