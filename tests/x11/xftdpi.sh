#!/usr/bin/env bash
# The program at the desktop's own scale: an X server whose Xft.dpi is 144
# or 192 (as a desktop's display settings write it with xrdb), with no
# QT_SCALE_FACTOR, must give the same device pixel ratio, editor face,
# pictures and window fit as 150 % and 200 % do.
# Usage: xftdpi.sh <tst_desktopscale> <tst_editorface> <tst_picturescale>
#
# Needs: the three suites' paths as arguments; CI=true makes a missing tool
#   fail, not skip; Xvfb, xrdb and openbox.
# Gives: xserver.sh a folder for each resolution; each suite's report, run
#   under xcb on that server. Exits 77 (skipped) when a tool is missing
#   outside CI.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
suites=()
for suite in "$@"; do suites+=("$(realpath "$suite")"); done
source "$here/xserver.sh"

if ! command -v Xvfb >/dev/null || ! command -v xrdb >/dev/null ||
    ! command -v openbox >/dev/null; then
    [ "${CI:-}" = true ] && { echo "Xvfb, xrdb or openbox missing" >&2; exit 1; }
    echo "SKIP: Xvfb, xrdb or openbox missing"
    exit 77
fi

folder=$(mktemp -d "${TMPDIR:-/tmp}/vendaro2-xftdpi.XXXXXX")
cleanup() {
    xserver_stop
    rm -rf "$folder"
}
trap cleanup EXIT
# Only the desktop names the scale here.
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI \
    QT_SCALE_FACTOR_ROUNDING_POLICY QT_USE_PHYSICAL_DPI

# dpi, scale, screen (1280 x 720 logical pixels)
for entry in "144 1.5 1920x1080" "192 2 2560x1440"; do
    read -r dpi scale size <<<"$entry"
    echo "== Xft.dpi $dpi: expected scale $scale"
    mkdir "$folder/$dpi"
    xserver_start "$folder/$dpi" "$size"
    xserver_start_wm "$folder/$dpi" openbox
    echo "Xft.dpi: $dpi" | xrdb -merge
    [ "$(xrdb -query | sed -n 's/^Xft.dpi:\s*//p')" = "$dpi" ] ||
        { echo "xrdb did not take Xft.dpi $dpi" >&2; exit 1; }
    for suite in "${suites[@]}"; do
        name=$(basename "$suite")
        mkdir -p "$folder/$name-$dpi"
        XDG_CONFIG_HOME="$folder/$name-$dpi" XDG_DATA_HOME="$folder/$name-$dpi" \
            QT_QPA_PLATFORM=xcb QT_LOGGING_RULES='qt.qpa.*=false' VENDARO_EXPECTED_SCALE=$scale \
            "$suite"
    done
    xserver_stop
done
