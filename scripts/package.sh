#!/usr/bin/env bash
# Builds the Debian package from build/, validates its desktop entry and its
# software-centre description and has lintian look at its manual page. Under
# CI=true, or with VENDARO_PACKAGE_INSTALL=1, it then installs the package
# with apt, checks that the installed program is what the desktop offers for
# autorun.inf, that it opens a file given on its command line, that its
# manual page is found and that its command-line jobs run without a display,
# and removes the package again. Elsewhere it says that it left the install
# out: on a developer's machine, removing the package would remove a copy
# installed by hand.
#
# Usage: bash scripts/package.sh [--keep]   (--keep leaves it installed)
# The install needs root (or sudo); run scripts/build.sh first.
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
appstreamcli validate --no-net "build/assets/desktop/$desktop_id.metainfo.xml"

# ---- lintian: its errors fail the step, its warnings are listed --------------
echo "== Lintian"
lintian_log=$(mktemp)
status=0
lintian --fail-on error "$deb" >"$lintian_log" 2>&1 || status=$?
grep -v '^running with root privileges' "$lintian_log" || echo "no errors or warnings"
rm -f "$lintian_log"
[ "$status" -eq 0 ] || { echo "FAIL: lintian found errors in $deb" >&2; exit 1; }
# ------------------------------------------------------------------------------

echo "== Manual page"
# lintian's own reading of the package's manual page: there is one, and man
# reads it without a complaint, and the whatis line (the MENO section, the
# Slovak heading man-db knows) can be read for apropos and whatis.
# (Its tags go to standard output; its note on running as root to standard error.)
lint=$(lintian --tags no-manual-page,bad-whatis-entry,manpage-has-errors-from-man,groff-message,manpage-not-compressed-with-max-compression "$deb" 2>/dev/null)
if [ -n "$lint" ]; then
    echo "FAIL: lintian: $lint" >&2
    exit 1
fi
echo "lintian finds the manual page in order"

if [ "${CI:-}" != true ] && [ "${VENDARO_PACKAGE_INSTALL:-0}" != 1 ]; then
    echo "SKIPPED: installing, starting and removing the package: only under CI=true or with"
    echo "         VENDARO_PACKAGE_INSTALL=1, so that a copy installed by hand stays"
    exit 0
fi
if [ -n "$sudo" ] && ! sudo -n true 2>/dev/null; then
    echo "FAIL: installing the package needs root or sudo without a password" >&2
    exit 1
fi

echo "== Install"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=600 \
    "./$deb" >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/vendaro2-package.XXXXXX")
app_pid=""
# shellcheck source=../tests/x11/xserver.sh
source tests/x11/xserver.sh
cleanup() {
    xserver_end_client "$app_pid"
    xserver_stop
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
xserver_start "$work" 1024x768 || fail "the X server did not start"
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

# The manual page is where man looks, and the jobs run without a display.
[ "$(man -w vendaro2)" = /usr/share/man/man1/vendaro2.1.gz ] || fail "man -w vendaro2: $(man -w vendaro2 2>&1)"
# (Read whole first: grep -q would stop man early, which pipefail counts as a failure.)
manual=$(man vendaro2 2>/dev/null || true)
[[ "$manual" == *"vendaro2 check /media"* ]] || fail "man vendaro2 does not describe check"
mkdir "$work/medium"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/vendaro2 create --spustit program \
    --ciel setup.exe --nazov Disk -o "$work/medium/autorun.inf"
[ "$(od -An -c "$work/medium/autorun.inf" | tr -d ' \n')" = \
    '[autorun]\r\nOpen=setup.exe\r\nIcon=\r\nAction=\r\nLabel=Disk\r\n' ] ||
    fail "vendaro2 create wrote: $(od -c "$work/medium/autorun.inf")"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/vendaro2 check "$work/medium" \
    >"$work/check.txt" || status=$?
# The folder is no mount point and setup.exe is missing: two faults.
[ "$status" = 1 ] && grep -q '^chyba: Open: ' "$work/check.txt" ||
    fail "vendaro2 check: status $status, $(cat "$work/check.txt")"
echo "the installed program's check and create ran without a display; man vendaro2 reads its page"
