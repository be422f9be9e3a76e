#!/usr/bin/env bash
# The program on a Wayland session: a headless weston with its XWayland.
# With WAYLAND_DISPLAY set and no platform named, the program runs on the
# session's X server, where it places, minimises and activates its windows
# itself: it starts, the wizard opens modally over the main window, Open
# and Save work, and a picture of the screen is taken. With
# QT_QPA_PLATFORM=wayland named by the user, it runs on Wayland itself.
#
# Usage: weston.sh <path to vendaro2> [folder for the picture]
# Exits 77 (skipped) when a tool is missing, except in CI.
#
# Needs: the program's path and, optionally, a folder for the picture as
#   arguments; CI as driver.sh reads it; TMPDIR for the run's folder.
# Gives: driver.sh `limit`, `folder`, `program_platform` and `program_env`
#   (WAYLAND_DEBUG=1, whose log shows the Wayland surface); the picture
#   wayland-wizard.png in the folder given; a line "PASS: ..." for each
#   platform and status 0 when both held.
set -euo pipefail
shopt -s inherit_errexit

program=${1:?usage: $0 <path to vendaro2> [folder for the picture]}
pictures=${2:-}
# shellcheck source=../x11/driver.sh
source "$(dirname "$0")/../x11/driver.sh"
require_tools weston Xwayland xdotool xprop xwininfo import convert

limit=120
compositor_pid=""
stop_session() {
    stop_program
    if [ -n "$compositor_pid" ]; then
        kill "$compositor_pid" 2>/dev/null || true
        wait "$compositor_pid" 2>/dev/null || true
    fi
    [ -z "$work" ] || rm -rf "$work"
}
trap stop_session EXIT
work=$(mktemp -d "${TMPDIR:-/tmp}/vendaro2-wayland.XXXXXX")
mkdir -m 700 "$work/session"

# The compositor starts its X server on the first free display and says
# which.
XDG_RUNTIME_DIR="$work/session" weston --backend=headless-backend.so --use-pixman --xwayland \
    --socket=wayland-vendaro --width=1024 --height=768 --idle-time=0 \
    >"$work/weston.log" 2>&1 &
compositor_pid=$!
x_display_known() {
    kill -0 "$compositor_pid" 2>/dev/null || fail "weston did not start: $(cat "$work/weston.log")"
    grep -q 'xserver listening on display' "$work/weston.log"
}
wait_until "the compositor's X server" x_display_known
DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -n 1)
export DISPLAY
# As in a Wayland session: the session's type, its socket (by its full path,
# as the program's runtime folder is its own).
export WAYLAND_DISPLAY="$work/session/wayland-vendaro" XDG_SESSION_TYPE=wayland

# The headless compositor has no keyboard: keys go to the program's windows
# themselves (xdotool's --window), which the program takes as typed keys.
# xdotool then reports the X server's focus (none) as an error, so its status
# says nothing: every key is followed by a wait for what it does.
keys_to() {
    local id=$1
    shift
    xdotool key --delay 40 --window "$id" "$@" 2>/dev/null || true
}

type_to() {
    xdotool type --delay 40 --window "$1" "$2" 2>/dev/null || true
}

owner_of() {
    xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p'
}

# ---- No platform named: the program runs on XWayland ----------------------------------

folder="$work/x"
program_platform=""
program_env=(WAYLAND_DEBUG=1)
start_program "$program" "$folder"
main=$(window '^Vendaro2$')
echo "PASS: with no platform named the program's window is on the compositor's X server"
if grep -q 'wl_display@' "$program_log"; then fail "the program spoke Wayland itself"; fi

# Open and Save: a file with LF line ends opened through the open dialog and
# saved back with CR LF.
printf '[autorun]\nopen=a.exe\n' >"$folder/files/lf.inf"
keys_to "$main" ctrl+o
dialog=$(window '^Otvori.* autorun\.inf$')
keys_to "$dialog" ctrl+a
type_to "$dialog" "$folder/files/lf.inf"
keys_to "$dialog" Return
dialog_closed() { no_window '^Otvori.* autorun\.inf$'; }
wait_until "the open dialog to close" dialog_closed
keys_to "$main" ctrl+s
expect_file "$folder/files/lf.inf" '[autorun]\r\nopen=a.exe\r\n'
echo "PASS: Open and Save work"

# The wizard opens modally over the main window.
keys_to "$main" ctrl+n
wizard=$(window '^Vytvori.* autorun$')
[ "$(owner_of "$wizard")" = "$(printf '0x%x' "$main")" ] ||
    fail "the wizard belongs to '$(owner_of "$wizard")', not to the main window"
# The main window takes no keys while it is open: Ctrl+O opens nothing. The
# one wait that ends on time, not on a state: it tests that a state never
# comes (weston's window manager keeps no modal mark on the window).
keys_to "$main" ctrl+o
end=$((SECONDS + 2))
while [ "$SECONDS" -lt "$end" ]; do
    no_window '^Otvori.* autorun\.inf$' || fail "the main window took Ctrl+O while the wizard was open"
    sleep 0.1
done
echo "PASS: the wizard opens modally over the main window"

if [ -n "$pictures" ]; then
    # The compositor's own screenshot shows the X windows only once it has
    # composed them, which the headless output may never do: the picture
    # is taken from the X server, the wizard over the main window.
    mkdir -p "$pictures"
    read -r mx my < <(xwininfo -id "$main" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}')
    read -r wx wy < <(xwininfo -id "$wizard" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}')
    import -window "$main" "$work/main.png"
    import -window "$wizard" "$work/wizard.png"
    convert -page "+$mx+$my" "$work/main.png" -page "+$wx+$wy" "$work/wizard.png" \
        -background '#404040' -layers merge +repage "$pictures/wayland-wizard.png"
    echo "Picture: $pictures/wayland-wizard.png"
fi
stop_program

# ---- QT_QPA_PLATFORM=wayland named by the user: the program runs on Wayland ------------

folder="$work/wayland"
program_platform=wayland
start_program "$program" "$folder"
# The program's own window on Wayland (its top-level surface), and none on X.
toplevel() { grep -q 'xdg_toplevel@[0-9]*\.set_title("Vendaro2")' "$program_log"; }
wait_until "the program's window on Wayland" toplevel
if xdotool search --pid "$app_pid" >/dev/null 2>&1; then fail "the program made X windows on Wayland"; fi
echo "PASS: with QT_QPA_PLATFORM=wayland the program runs on Wayland"
stop_program
