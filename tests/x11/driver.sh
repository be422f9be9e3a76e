# shellcheck shell=bash
# Helpers for driving the program on a virtual X server (Xvfb) with the keys
# and the mouse of xdotool, sourced by the scripts that do so. A script sets
# `limit` (seconds from its start, or from `SECONDS=0`) before it waits.
#
# Every wait checks ten times a second until its state is reached; none
# sleeps for a fixed time.
#
# Needs: `limit` (above); CI=true makes a missing tool fail, not skip.
# Gives: start_desktop and stop_desktop (Xvfb and a window manager, DISPLAY
#   exported, `work` the run's folder, removed at the end); start_program,
#   which sets `app_pid` and `program_log` and takes `program_env` and
#   `program_platform` for the program's environment; window, wait_until,
#   click, fail and the other steps below, each ending the script with a
#   message on failure.

# shellcheck source=xserver.sh
source "$(dirname "${BASH_SOURCE[0]}")/xserver.sh"

work=""
app_pid=""
program_log=""
program_env=()        # further variables for the program, NAME=value
program_platform=xcb # Qt's platform for the program; none named when empty
quitting=no
limit=${limit:-120}

# Exits 77 (skipped) when a tool the script needs is missing; in CI
# (CI=true), where scripts/deps.sh has installed every tool, that fails.
require_tools() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            if [ "${CI:-}" = true ]; then
                echo "FAIL: $tool is not installed, and in CI every scenario runs (see scripts/deps.sh)"
                exit 1
            fi
            echo "SKIP: $tool is not installed (see scripts/deps.sh)"
            exit 77
        fi
    done
}

stop_program() {
    xserver_end_client "$app_pid"
    app_pid=""
}

# Ends the program, the window manager and the X server, and removes the
# work folder.
stop_desktop() {
    stop_program
    xserver_stop
    [ -z "$work" ] || rm -rf "$work"
}

# Lists the program's windows that the window manager knows or has known
# (mapped or not, minimised or withdrawn) and what the desktop says of them.
describe_desktop() {
    local id state
    [ -n "${DISPLAY:-}" ] || return 0
    echo "Windows of the program:" >&2
    if [ -n "$app_pid" ]; then
        for id in $(xdotool search --all --pid "$app_pid" 2>/dev/null); do
            state=$(xwininfo -id "$id" 2>/dev/null | sed -n 's/^ *Map State: //p')
            # Only windows with a title: Qt makes further ones of its own.
            xprop -id "$id" _NET_WM_NAME 2>/dev/null | grep -q '= "' || continue
            echo "  $id '$(xdotool getwindowname "$id" 2>/dev/null)' $state" >&2
            xprop -id "$id" WM_STATE _NET_WM_STATE WM_HINTS WM_TRANSIENT_FOR 2>/dev/null |
                grep -v '^\s*\(bitmap\|icon\)' | sed 's/^/      /' >&2
        done
    fi
    echo "Active window: $(xdotool getactivewindow 2>/dev/null)," \
        "keyboard focus: $(xdotool getwindowfocus 2>/dev/null)" >&2
    echo "Windows the window manager keeps: $(xprop -root _NET_CLIENT_LIST 2>/dev/null)" >&2
}

fail() {
    echo "FAIL: $*" >&2
    describe_desktop
    if [ -n "$program_log" ] && [ -s "$program_log" ]; then
        echo "Program output:" >&2
        sed 's/^/  /' "$program_log" >&2
    fi
    exit 1
}

time_is_up() {
    [ "$SECONDS" -ge "$limit" ]
}

program_running() {
    [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null
}

# Waits until the command succeeds; gives up when the time is up, or when
# the program has ended, unless it is meant to.
wait_until() {
    local what=$1
    shift
    until "$@"; do
        time_is_up && fail "timed out waiting for $what"
        [ -z "$app_pid" ] || [ "$quitting" = yes ] || program_running ||
            fail "the program ended while waiting for $what"
        sleep 0.1
    done
}

# Starts Xvfb on a display of its own (tests/x11/xserver.sh) and the
# window manager's command line given (none when empty), for example
# "openbox" or "dbus-run-session -- xfwm4".
start_desktop() {
    local wm=$1 size=${2:-1024x768}
    work=$(mktemp -d "${TMPDIR:-/tmp}/vendaro2-desktop.XXXXXX")
    xserver_start "$work" "$size" || fail "the X server did not start"
    [ -n "$wm" ] || return 0
    xserver_start_wm "$work" "$wm" || fail "the window manager $wm did not start"
}

# Starts the program in the folder given, with its own runtime, settings
# and home folders there, and any further arguments on its command line. An
# "xdg-open" that writes its arguments to "<folder>/opened.log" stands in
# for the browser.
start_program() {
    local program folder=$2
    program=$(realpath "$1")
    shift 2
    mkdir -p "$folder"
    mkdir -p -m 700 "$folder/runtime" "$folder/config" "$folder/files" "$folder/bin"
    printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/opened.log"\n' "$folder" >"$folder/bin/xdg-open"
    chmod +x "$folder/bin/xdg-open"
    program_log="$folder/program.log"
    : >"$program_log"
    (
        cd "$folder/files" || exit 1
        # Qt's own file dialog unless program_env names another, a private
        # runtime folder for the temporary file, settings kept away from the
        # user's.
        local platform=()
        [ -z "$program_platform" ] || platform=(QT_QPA_PLATFORM="$program_platform")
        local scale=()
        [ "$table_scale" = 100 ] || scale=(QT_SCALE_FACTOR="$(awk "BEGIN { print $table_scale / 100 }")")
        exec env -u QT_QPA_PLATFORM -u QT_QPA_PLATFORMTHEME -u XDG_CURRENT_DESKTOP \
            PATH="$folder/bin:$PATH" "${platform[@]}" "${scale[@]}" XDG_RUNTIME_DIR="$folder/runtime" \
            XDG_CONFIG_HOME="$folder/config" HOME="$folder" LC_ALL=C.UTF-8 "${program_env[@]}" \
            "$program" "$@"
    ) >"$program_log" 2>&1 &
    app_pid=$!
}

# The id of the program's visible window whose title matches the pattern,
# once it is there.
found=""
find_window() {
    found=$(xdotool search --all --onlyvisible --pid "$app_pid" --name "$1" 2>/dev/null | head -n 1)
    [ -n "$found" ]
}
window() {
    wait_until "a window titled like '$1'" find_window "$1"
    echo "$found"
}

no_window() {
    ! find_window "$1"
}

has_focus() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

# Waits until the window has the keyboard focus.
focused() {
    wait_until "the keyboard focus in window $1" has_focus "$1"
}

# Clicks at a point given in the window's own coordinates at 100 %; with
# VENDARO_TABLE_SCALE (a percentage), where the program runs at that scale
# (start_program sets QT_SCALE_FACTOR), the point is scaled with it.
table_scale=${VENDARO_TABLE_SCALE:-100}
click() {
    xdotool mousemove --window "$1" $(($2 * table_scale / 100)) $(($3 * table_scale / 100)) click 1
}

same_bytes() {
    cmp -s "$1" "$2"
}

# Waits until the file holds exactly the bytes given (printf format); they
# are kept in "<file>.expected" beside the work folder's other files.
expect_file() {
    local file=$1 expected
    expected="$work/$(basename "$1").expected"
    # shellcheck disable=SC2059
    printf "$2" >"$expected"
    until same_bytes "$file" "$expected" || time_is_up || ! program_running; do
        sleep 0.1
    done
    if ! same_bytes "$file" "$expected"; then
        echo "Expected:" >&2
        od -c "$expected" >&2
        echo "Found:" >&2
        if [ -e "$file" ]; then od -c "$file" >&2; else echo "  (no file)" >&2; fi
        fail "$file does not hold the expected bytes"
    fi
}
