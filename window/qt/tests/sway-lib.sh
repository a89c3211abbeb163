# Sourced by the Wayland smoke tests, after smoke-lib.sh: a headless sway of the test's own
# (as nobody when the test runs as root, since sway will not run as root) and the program
# started on it as a Wayland session starts it, the feedback read off the compositor's
# screenshot (grim).

sway_bin=$(command -v sway)
if [ "$(id -u)" -eq 0 ]; then
    # sway will not run as root: it runs as nobody, and the folders it reads must let it in.
    require setpriv
    chmod 755 "$work"
fi

sway_rt=
# The variables of the desktop session, which sway and the program share (VAR=value ...).
session_env=()
# start_sway NAME [CONFIG LINE...]: a fresh headless sway; sets WAYLAND_DISPLAY and SWAYSOCK.
start_sway() {
    local name=$1 conf=$work/$1.sway.conf socket ipc
    shift
    sway_rt=$work/$name.sway-rt
    mkdir -m 700 "$sway_rt"
    # No bar, no key bindings but those given: every key reaches the program.
    printf '%s\n' "xwayland disable" "output HEADLESS-1 resolution 1024x768" \
        "default_border none" "focus_follows_mouse no" "$@" >"$conf"
    chmod 644 "$conf"
    local env=(env -i PATH=/usr/bin:/bin HOME="$sway_rt" XDG_RUNTIME_DIR="$sway_rt"
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman "${session_env[@]}")
    if [ "$(id -u)" -eq 0 ]; then
        chown nobody:nogroup "$sway_rt"
        setpriv --reuid=nobody --regid=nogroup --clear-groups "${env[@]}" "$sway_bin" -c "$conf" \
            >"$work/$name.sway.log" 2>&1 &
    else
        "${env[@]}" "$sway_bin" -c "$conf" >"$work/$name.sway.log" 2>&1 &
    fi
    pids+=($!)
    local sway_pid=$!
    sway_ready() {
        socket=$(find "$sway_rt" -maxdepth 1 -type s -name 'wayland-*' | head -n 1)
        ipc=$(find "$sway_rt" -maxdepth 1 -type s -name 'sway-ipc.*.sock' | head -n 1)
        [ -n "$socket" ] && [ -n "$ipc" ] && SWAYSOCK=$ipc swaymsg -t get_version
    }
    if ! wait_for 10 sway_ready || ! alive "$sway_pid"; then
        tail -n 20 "$work/$name.sway.log"
        skip "sway did not start"
    fi
    export WAYLAND_DISPLAY=$socket SWAYSOCK=$ipc
}

app=
# start_program NAME MAP: the program beside a keyboard.ini of MAP, on sway's desktop, as a
# Wayland session starts it (given session_env too); waits until its window is mapped and
# focused.
start_program() {
    local path
    path=$(fixture "$1" "$2")
    mkdir -m 700 "$work/$1.rt"
    (cd "$work/$1" && exec env -u DISPLAY -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland \
        XDG_RUNTIME_DIR="$work/$1.rt" "${session_env[@]}" "$path") >"$work/$1.log" 2>&1 &
    app=$!
    pids+=("$app")
    # A Wayland window of this process (not an X one: there is no XWayland), focused.
    window_up() {
        swaymsg -t get_tree | tr -d ' \n' | grep -q "\"pid\":$app,[^{}]*\"app_id\":\"keymap-demo\""
    }
    if ! wait_for 15 window_up; then
        cat "$work/$1.log"
        fail "$1: no window of the program on the Wayland desktop"
    fi
}

shot() { grim "$1"; }

# expect_running NAME WHAT: the program did not end on WHAT.
expect_running() {
    alive "$app" || fail "$1: $2 ended the program"
}
