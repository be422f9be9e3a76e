#!/usr/bin/env bash
# The windows as a screen reader reads them: the program on Xvfb with
# openbox, in a D-Bus session of its own with the accessibility bus, its
# AT-SPI tree read by tests/x11/atspi_tree.py.
# Usage: atspi.sh <vendaro2>
#
# Needs: the program's path as argument; CI=true makes a missing tool fail,
#   not skip; the system's python3 with pyatspi, dbus-run-session, Xvfb,
#   openbox.
# Gives: xserver.sh the run's folder; atspi_tree.py's report of each window
#   and its status (0 when the tree matches its table). Exits 77 (skipped)
#   when a tool is missing outside CI.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
source "$here/xserver.sh"

# The system's Python, which has the system's pyatspi package (a Python of
# the user's own earlier in PATH has not).
python=/usr/bin/python3
[ -x "$python" ] || python=python3
if ! "$python" -c 'import pyatspi' 2>/dev/null || ! command -v dbus-run-session >/dev/null ||
    ! command -v Xvfb >/dev/null; then
    [ "${CI:-}" = true ] && { echo "python3-pyatspi, dbus or Xvfb missing" >&2; exit 1; }
    echo "SKIP: python3-pyatspi, dbus or Xvfb missing"
    exit 77
fi

folder=$(mktemp -d "${TMPDIR:-/tmp}/vendaro2-atspi.XXXXXX")
cleanup() {
    xserver_stop
    rm -rf "$folder"
}
trap cleanup EXIT
xserver_start "$folder"
xserver_start_wm "$folder" openbox
mkdir -p -m 700 "$folder/runtime" "$folder/config"
# The session bus starts the accessibility bus when the program asks for it.
XDG_RUNTIME_DIR="$folder/runtime" XDG_CONFIG_HOME="$folder/config" HOME="$folder" \
    LC_ALL=C.UTF-8 dbus-run-session -- "$python" "$here/atspi_tree.py" "$program"
