# shellcheck shell=bash
# The one way the project's scripts start a virtual X server and a window
# manager. Xvfb picks a free display itself and writes its number to a
# descriptor (-displayfd), so two servers started at the same moment never
# take the same number.
#
#   xserver_start <folder> [size]          starts Xvfb, exports DISPLAY
#   xserver_start_wm <folder> <command>    starts a window manager on it
#   xserver_end_client <pid>               ends a program started on it
#   xserver_stop                           ends both
#
# Each waits for its state (at most 30 s) and returns non-zero with a
# message on standard error when it fails. Every failing command in them is
# checked explicitly, since a caller may run them from a condition, where
# bash ignores set -e.

xserver_pid=""
xserver_wm_pid=""

# xserver_wait <pid> <name> <log> <command...>: waits until the command
# succeeds, while the process runs, for at most 30 s.
xserver_wait() {
    local pid=$1 name=$2 log=$3 deadline=$((SECONDS + 30))
    shift 3
    until "$@"; do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "$name did not start: $(cat "$log")" >&2
            return 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "$name was not ready within 30 s" >&2
            return 1
        fi
        sleep 0.1
    done
}

xserver_start() {
    local folder=$1 size=${2:-1024x768}
    # -noreset: without it the server resets whenever its last client
    # leaves, and a client connecting meanwhile (the window manager, while
    # the readiness check's xprop leaves) is refused.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$folder/display" \
        2>"$folder/xvfb.log" &
    xserver_pid=$!
    xserver_wait "$xserver_pid" Xvfb "$folder/xvfb.log" test -s "$folder/display" || return 1
    DISPLAY=":$(head -n 1 "$folder/display")"
    export DISPLAY
}

# A window manager that follows the desktop's standards names itself on the
# root window once it runs.
xserver_wm_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# The command line is split at blanks, for example "openbox" or
# "dbus-run-session -- xfwm4 --compositor=off". The window manager leads a
# process group of its own, with any helper processes it starts.
xserver_start_wm() {
    local folder=$1
    local -a command
    read -r -a command <<<"$2"
    setsid "${command[@]}" >"$folder/wm.log" 2>&1 &
    xserver_wm_pid=$!
    xserver_wait "$xserver_wm_pid" "$2" "$folder/wm.log" xserver_wm_running
}

xserver_end_client() {
    if [ -n "$1" ]; then
        kill "$1" 2>/dev/null || true
        wait "$1" 2>/dev/null || true
    fi
}

xserver_stop() {
    if [ -n "$xserver_wm_pid" ]; then
        kill -- "-$xserver_wm_pid" 2>/dev/null || true
        wait "$xserver_wm_pid" 2>/dev/null || true
        xserver_wm_pid=""
    fi
    if [ -n "$xserver_pid" ]; then
        kill "$xserver_pid" 2>/dev/null || true
        wait "$xserver_pid" 2>/dev/null || true
        xserver_pid=""
    fi
}
