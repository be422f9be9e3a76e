#!/usr/bin/env bash
# The Windows program under Wine on a virtual X server with a window manager,
# driven with the keyboard: Save right after the start asks for a name through
# the native save dialog and writes an empty file; Open through the native
# open dialog reads a file with LF line ends and a Windows-1250 letter; Save
# writes it back with CR LF. Screenshots of the main window and of the open
# dialog go to the given folder.
#
#   open_save.sh [--start-only] <picture folder> <command that starts vendaro2.exe...>
#
# With --start-only it only waits for the main window and takes its picture.
# The command gets "-platform windows:fontengine=freetype" appended: Wine
# draws well-spaced text only through FreeType.
#
# Needs: the picture folder and the command as arguments;
#   VENDARO_SCENARIO_SECONDS (the whole run's seconds, 240 when unset); TMPDIR
#   for the run's folder; Xvfb, openbox, xdotool and ImageMagick's import.
# Gives: windows-start.png, windows-open-dialog.png and windows-main.png in
#   the picture folder (failure.png, the screen, when a step fails); status
#   0 when every step held.
set -euo pipefail

start_only=no
if [ "${1:-}" = --start-only ]; then
    start_only=yes
    shift
fi
pictures=${1:?usage: $0 [--start-only] <picture folder> <command...>}
shift
[ $# -gt 0 ] || { echo "usage: $0 [--start-only] <picture folder> <command...>" >&2; exit 2; }
for tool in Xvfb openbox xdotool import; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing" >&2; exit 1; }
done

# shellcheck source=../x11/xserver.sh
source "$(dirname "${BASH_SOURCE[0]}")/../x11/xserver.sh"

readonly limit=${VENDARO_SCENARIO_SECONDS:-240} # Wine starts slowly when its prefix is new
work=$(mktemp -d "${TMPDIR:-/tmp}/vendaro2-wine.XXXXXX")
mkdir -p "$pictures"
app_pid=""

cleanup() {
    xserver_end_client "$app_pid"
    xserver_stop
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [ -n "${DISPLAY:-}" ]; then
        echo "Visible windows:" >&2
        for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
            echo "  $id $(xdotool getwindowname "$id" 2>/dev/null)" >&2
        done
        import -window root "$pictures/failure.png" 2>/dev/null &&
            echo "The screen at the failure: $pictures/failure.png" >&2
    fi
    [ -s "$work/program.log" ] && { echo "Program output:" >&2; tail -n 40 "$work/program.log" >&2; }
    exit 1
}

program_running() { kill -0 "$app_pid" 2>/dev/null; }

# Waits until the command succeeds, checking ten times a second.
wait_until() {
    local what=$1
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$limit" ] || fail "timed out waiting for $what"
        program_running || fail "the program ended while waiting for $what"
        sleep 0.1
    done
}

found=""
find_window() {
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$found" ]
}
window() {
    wait_until "a window titled like '$1'" find_window "$1"
    echo "$found"
}
no_window() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
focused() { wait_until "the keyboard focus in window $1" has_focus "$1"; }

# Makes the window active, as the user would. Under Wine with openbox the
# main window is not made active again when a native dialog closes (the focus
# goes to the window manager), nor always at the start, and a request to
# activate it is at times lost while Wine is busy: it is asked again every
# second, and from the fifth time on the user clicks the empty end of its
# menu bar as well.
activate() {
    local tries=0 until_time
    until has_focus "$1"; do
        [ "$SECONDS" -lt "$limit" ] || fail "timed out waiting for the keyboard focus in window $1"
        program_running || fail "the program ended while waiting for the focus"
        tries=$((tries + 1))
        xdotool windowactivate "$1" >/dev/null 2>&1 || true
        [ $tries -lt 5 ] || xdotool mousemove --window "$1" 500 8 click 1
        until_time=$((SECONDS + 1))
        until has_focus "$1" || [ "$SECONDS" -ge "$until_time" ]; do
            sleep 0.1
        done
    done
}

# The Windows path of a file here: Wine's drive Z: is the root folder.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Types a path into the focused file dialog and accepts it.
choose_file() {
    local pattern=$1 path=$2 dialog
    dialog=$(window "$pattern")
    focused "$dialog"
    # The name field has the focus; its text is replaced whole.
    xdotool key End shift+Home
    xdotool type --delay 20 "$(windows_path "$path")"
    xdotool key Return
    wait_until "the dialog to close" no_window "$pattern"
}

expect_file() {
    local file=$1 expected=$2
    until cmp -s "$file" "$expected" || [ "$SECONDS" -ge "$limit" ] || ! program_running; do
        sleep 0.1
    done
    if ! cmp -s "$file" "$expected"; then
        echo "Expected:" >&2
        od -c "$expected" >&2
        echo "Found:" >&2
        if [ -e "$file" ]; then od -c "$file" >&2; else echo "  (no file)" >&2; fi
        fail "$file does not hold the expected bytes"
    fi
}

# A display of its own with a window manager, as a Windows desktop has one.
xserver_start "$work" 1024x768 || fail "the X server did not start"
xserver_start_wm "$work" openbox || fail "openbox did not start"

"$@" -platform windows:fontengine=freetype >"$work/program.log" 2>&1 &
app_pid=$!
main=$(window '^Vendaro2$')
activate "$main"
echo "main window up after $SECONDS s"

if [ "$start_only" = yes ]; then
    import -window "$main" "$pictures/windows-start.png"
    echo "PASS: the main window appeared"
    exit 0
fi

# Save right after the start: the save dialog, then an empty file.
xdotool key ctrl+s
choose_file '^Ulo.* autorun\.inf$' "$work/empty.inf"
printf '' >"$work/empty.expected"
expect_file "$work/empty.inf" "$work/empty.expected"
activate "$main"
echo "saved an empty file through the save dialog"

# Open a file with LF line ends and a Slovak letter (0xC8, C with caron,
# in Windows-1250), then Save writes it back to the same file.
printf '[autorun]\nopen=setup.exe\nlabel=\310itanka\n' >"$work/autorun.inf"
printf '[autorun]\r\nopen=setup.exe\r\nlabel=\310itanka\r\n' >"$work/autorun.expected"
xdotool key ctrl+o
dialog=$(window '^Otvori.* autorun\.inf$')
focused "$dialog"
import -window "$dialog" "$pictures/windows-open-dialog.png"
choose_file '^Otvori.* autorun\.inf$' "$work/autorun.inf"
activate "$main"
xdotool key ctrl+s
expect_file "$work/autorun.inf" "$work/autorun.expected"
echo "opened a file with LF line ends and saved it with CR LF"
import -window "$main" "$pictures/windows-main.png"
echo "PASS: Save As, Open and Save through the native dialogs"
