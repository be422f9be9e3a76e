#!/usr/bin/env bash
# The Windows build under Wine at 120 or 144 dpi (Windows' 125 % and 150 %):
# sets the Wine prefix's screen resolution, draws every window with
# render_windows.exe on a virtual X server through Qt's windows platform,
# and checks that Qt takes the scale from it (device pixel ratio 1.25 and
# 1.5), that every window fits 1093 x 614 logical pixels and that no text is
# cut. Wine 8 reads the resolution from "HKCU\Control Panel\Desktop"
# LogPixels ("HKCU\Software\Wine\Fonts" LogPixels alone changes nothing);
# the value is removed again at the end. Pictures go to <picture folder>/<dpi>.
#
#   dpi.sh <picture folder> <wine-run.sh> <render_windows.exe> [dpi...]
# The resolutions default to 120 and 144.
#
# Needs: the three paths as arguments (wine-run.sh names the build's Wine
#   prefix); Xvfb.
# Gives: xserver.sh a folder for each resolution; render_windows.exe's
#   report and pictures in <picture folder>/<dpi>; the prefix's LogPixels
#   removed again, whatever the outcome. Fails on the first resolution that
#   does not hold.
set -euo pipefail

pictures=${1:?usage: $0 <picture folder> <wine-run.sh> <render_windows.exe>}
wine_run=${2:?usage: $0 <picture folder> <wine-run.sh> <render_windows.exe>}
render=${3:?usage: $0 <picture folder> <wine-run.sh> <render_windows.exe>}
shift 3
resolutions=("$@")
[ $# -gt 0 ] || resolutions=(120 144)
command -v Xvfb >/dev/null || { echo "FAIL: Xvfb is missing" >&2; exit 1; }

# shellcheck source=../x11/xserver.sh
source "$(dirname "${BASH_SOURCE[0]}")/../x11/xserver.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/vendaro2-dpi.XXXXXX")
key='HKCU\Control Panel\Desktop'
cleanup() {
    "$wine_run" reg delete "$key" /v LogPixels /f >/dev/null 2>&1 || true
    xserver_stop
    rm -rf "$work"
}
trap cleanup EXIT
# 1093 x 614 at 150 % is 1640 x 921 device pixels.
xserver_start "$work" 1920x1080

failed=0
for dpi in "${resolutions[@]}"; do
    ratio=$(awk -v dpi="$dpi" 'BEGIN { printf "%.2f", dpi / 96 }')
    "$wine_run" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    mkdir -p "$pictures/$dpi"
    status=0
    folder=$(cd "$pictures/$dpi" && pwd)
    "$wine_run" "$render" "Z:${folder//\//\\}" --fit \
        -platform windows:fontengine=freetype >"$work/out" 2>"$work/err" || status=$?
    grep -a '^fit ' "$work/out" | sort -u | sed "s/^/$dpi dpi: /" || true
    if [ "$status" -ne 0 ]; then
        echo "FAIL: render_windows.exe at $dpi dpi exited with $status" >&2
        cat "$work/out" "$work/err" | grep -av -e '^wrote' -e '^fit ' | tail -n 20 >&2 || true
        failed=1
    fi
    if [ "$(grep -c ' logical pixels at ' "$work/out")" -eq 0 ] ||
        grep ' logical pixels at ' "$work/out" | grep -qv "device pixel ratio $ratio"; then
        echo "FAIL: at $dpi dpi Qt did not draw at device pixel ratio $ratio" >&2
        failed=1
    fi
done
exit "$failed"
