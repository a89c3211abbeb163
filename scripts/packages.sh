# Sourced by run.sh and test.sh: installs the Debian packages that are missing.

# The packages each use of the tree needs, on Debian 12.
# qt6-wayland: without its platform plugin the program cannot start on a Wayland desktop;
# libxkbcommon, xcb, wayland-client and the XKB data: the key names from the desktop's layout;
# librsvg2-bin and icoutils make the icon's PNG and ICO files.
KEYMAP_BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools libgl-dev pkgconf
    libxkbcommon-dev libxkbcommon-x11-dev libxcb1-dev libwayland-dev xkb-data
    qt6-wayland librsvg2-bin)
# The desktops the smoke tests run the program on: bare X (xvfb, xdotool; x11-xkb-utils to set
# its layout), X window managers (openbox, wmctrl, x11-utils; twm, which states no frame size),
# Wayland (sway, wtype, grim; weston, whose headless fullscreen shell offers no seat), a
# screen reader's view (AT-SPI in a private D-Bus session); the manual pages' renderer (man,
# groff, col); the clipboard (xclip) that keymap-learn copies to;
# the other INI readers the peers' benchmark compares (inih, GKeyFile, Boost.PropertyTree;
# QSettings comes with Qt); the timer of the Windows program's start-up benchmark (hyperfine).
KEYMAP_TEST_PACKAGES=(libgtest-dev libbenchmark-dev libinih-dev libglib2.0-dev libboost-dev
    pkgconf xvfb xauth xdotool imagemagick
    fonts-dejavu-core valgrind clang libclang-rt-14-dev
    openbox twm wmctrl x11-utils x11-xkb-utils sway wtype grim weston
    dbus dbus-daemon at-spi2-core python3 python3-pyatspi gir1.2-atspi-2.0
    man-db groff-base bsdextrautils xclip hyperfine)
KEYMAP_WINDOWS_PACKAGES=(g++-mingw-w64-i686-posix wine wine32:i386 icoutils)
# What ./package.sh needs beyond the two builds, and the package tests: Debian's package
# tools and lintian, NSIS, zip.
KEYMAP_PACKAGE_PACKAGES=(dpkg-dev lintian nsis zip unzip)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        echo "error: installing packages needs root; run this as root or install sudo." >&2
        echo "missing: $missing" >&2
        exit 1
    fi
}

# ensure_packages PACKAGE...: installs those of the packages that are not installed yet.
ensure_packages() {
    missing=
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing="$missing $package"
        fi
    done
    [ -n "$missing" ] || return 0
    if ! command -v apt-get >/dev/null; then
        echo "error: no apt-get here; install these packages by hand:$missing" >&2
        exit 1
    fi
    case "$missing" in
    *:i386*)
        dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
        ;;
    esac
    echo "installing:$missing"
    if [ -z "${KEYMAP_APT_UPDATED:-}" ]; then
        as_root apt-get update -q
        KEYMAP_APT_UPDATED=1
    fi
    # shellcheck disable=SC2086 # one word a package
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
}
