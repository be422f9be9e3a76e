#!/usr/bin/env bash
# The program on a Wayland session: a headless weston with its XWayland.
# With WAYLAND_DISPLAY set and no platform named, the program runs on the
# session's X server, where it places, minimises and activates its windows
# itself: it starts, the wizard opens modally over the main window, Open
# and Save work, and a picture of the screen is taken. With
# QT_QPA_PLATFORM=wayland named by the user, it runs on Wayland itself.
#
# Usage: wayland.sh <path to vendaro2> [folder for the picture]
# Exits 77 (skipped) when a tool is missing, except in CI.
set -euo pipefail
shopt -s inherit_errexit

program=${1:?usage: $0 <path to vendaro2> [folder for the picture]}
pictures=${2:-}
# shellcheck source=../common/desktop.sh
source "$(dirname "$0")/../common/desktop.sh"
require_tools weston weston-screenshooter Xwayland xdotool xprop xclip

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
# which; --debug lets the screenshooter take pictures.
XDG_RUNTIME_DIR="$work/session" weston --backend=headless-backend.so --use-pixman --xwayland \
    --socket=wayland-vendaro --width=1024 --height=768 --idle-time=0 --debug \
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

keys() {
    xdotool key --delay 40 "$@"
}

owner_of() {
    xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p'
}

clipboard_is() {
    [ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)" = "$1" ]
}

# ---- No platform named: the program runs on XWayland ----------------------------------

folder="$work/x"
program_platform=""
start_program "$program" "$folder"
main=$(window '^Vendaro2$')
focused "$main"

keys ctrl+n
wizard=$(window '^Vytvori.* autorun$')
focused "$wizard"
[ "$(owner_of "$wizard")" = "$(printf '0x%x' "$main")" ] ||
    fail "the wizard belongs to '$(owner_of "$wizard")', not to the main window"
xprop -id "$wizard" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "the wizard is not modal"
# Keys reach the wizard (page 2's first field), not the main window.
keys Right Tab
xdotool type --delay 40 "na Waylande"
keys ctrl+a ctrl+c
wait_until "the wizard to take the text" clipboard_is "na Waylande"
if [ -n "$pictures" ]; then
    shot_taken() { compgen -G "$work/shots/*.png" >/dev/null; }
    mkdir -p "$work/shots"
    (cd "$work/shots" && XDG_RUNTIME_DIR="$work/session" WAYLAND_DISPLAY=wayland-vendaro \
        weston-screenshooter) >"$work/shooter.log" 2>&1 || fail "no picture: $(cat "$work/shooter.log")"
    wait_until "the picture of the screen" shot_taken
    mkdir -p "$pictures"
    mv "$(compgen -G "$work/shots/*.png" | head -n 1)" "$pictures/wayland-wizard.png"
fi
keys Escape Escape # the wizard stays open
focused "$wizard"
xdotool windowclose "$wizard" 2>/dev/null || true
wizard_gone() { ! xdotool search --onlyvisible --pid "$app_pid" --name '^Vytvori.* autorun$' >/dev/null 2>&1; }
wait_until "the wizard to close" wizard_gone
