#!/usr/bin/env bash
# Builds the Debian package from build/, validates its desktop entry and its
# software-centre description, installs it with apt, checks that the
# installed program is what the desktop offers for autorun.inf and that it
# opens a file given on its command line, then removes the package again.
#
# Usage: bash scripts/package.sh [--keep]   (--keep leaves it installed)
# Needs root (or sudo) for the install; run scripts/build.sh first.
set -euo pipefail
cd "$(dirname "$0")/.."
keep=no
[ "${1:-}" = --keep ] && keep=yes

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
readonly desktop_id=example.tatra.vendaro2

echo "== Package"
rm -f build/vendaro2_*.deb
(cd build && cpack -G DEB >/dev/null)
deb=$(ls build/vendaro2_*.deb)
echo "built $deb"
dpkg-deb -f "$deb" Depends

echo "== Validate"
desktop-file-validate "assets/desktop/$desktop_id.desktop"
appstreamcli validate --no-net "assets/desktop/$desktop_id.metainfo.xml"

# ---- lintian: its errors fail the step, its warnings are listed --------------
echo "== Lintian"
lintian_log=$(mktemp)
status=0
lintian --fail-on error "$deb" >"$lintian_log" 2>&1 || status=$?
grep -v '^running with root privileges' "$lintian_log" || echo "no errors or warnings"
rm -f "$lintian_log"
[ "$status" -eq 0 ] || { echo "FAIL: lintian found errors in $deb" >&2; exit 1; }
# ------------------------------------------------------------------------------

echo "== Install"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=600 \
    "./$deb" >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/vendaro2-package.XXXXXX")
xvfb_pid=""
app_pid=""
cleanup() {
    local pid
    for pid in $app_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
    if [ "$keep" = no ]; then
        echo "== Remove"
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq \
            -o DPkg::Lock::Timeout=600 vendaro2 >/dev/null || true
    fi
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/program.log" ] && cat "$work/program.log" >&2
    exit 1
}

# The file type and the program the desktop offers for it, as a file
# manager asks for them (GIO reads the shared MIME and desktop databases).
mkdir -p "$work/files"
printf '[autorun]\nopen=setup.exe\nlabel=Disk\n' >"$work/files/AUTORUN.INF"
type=$(gio info -a standard::content-type "$work/files/AUTORUN.INF" |
    sed -n 's/^ *standard::content-type: //p')
[ "$type" = text/x-autorun-inf ] || fail "AUTORUN.INF has the type '$type'"
offered=$(gio mime text/x-autorun-inf)
[[ "$offered" == *"Default application for “text/x-autorun-inf”: $desktop_id.desktop"* ]] ||
    fail "the desktop does not offer the program for autorun.inf: $offered"
echo "AUTORUN.INF is $type, opened with $desktop_id.desktop"

# The installed program opens the file it is given; Ctrl+S then writes it
# back to the same file with CR LF line ends.
limit=$((SECONDS + 60))
wait_until() {
    until "$@"; do
        [ "$SECONDS" -lt "$limit" ] || fail "timed out: $*"
        sleep 0.1
    done
}
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
wait_until test -s "$work/display"
export DISPLAY=":$(head -n 1 "$work/display")"
mkdir -m 700 "$work/runtime"
env -u QT_QPA_PLATFORMTHEME QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" HOME="$work" \
    /usr/bin/vendaro2 "$work/files/AUTORUN.INF" >"$work/program.log" 2>&1 &
app_pid=$!
find_main() {
    main=$(xdotool search --onlyvisible --name '^Vendaro2$' 2>/dev/null | head -n 1)
    [ -n "$main" ]
}
wait_until find_main
xdotool windowfocus --sync "$main"
xdotool key ctrl+s
saved() { [ "$(od -An -c "$work/files/AUTORUN.INF" | tr -d ' \n')" = \
    '[autorun]\r\nopen=setup.exe\r\nlabel=Disk\r\n' ]; }
wait_until saved
echo "the installed program opened AUTORUN.INF from its command line and saved it back"
