#!/usr/bin/env bash
# The installer under Wine, as a user installs and removes it: msiexec
# installs it silently in a Wine prefix of its own; the program's files are
# those of the zip's folder, the Start menu has one shortcut "Vendaro 2" that
# starts vendaro2.exe in the user's Documents (not advertised: the link holds
# the path), and the uninstall entry names the program, its version and
# publisher; the installed program starts and shows its main window. Then
# msiexec removes it, and no file, shortcut or registry key of it is left.
#
#   msi.sh <package.msi> <the zip's program folder> <version> <picture folder> [older.msi]
#
# With an older package of the program (same upgrade code, another product
# code, a lower version), that one is installed first, and the package must
# replace it: one uninstall entry, the new one's.
#
# WINEPREFIX names the prefix, which is made afresh.
#
# Needs: the arguments above; WINEPREFIX; wine, msiexec and msiinfo;
#   shortcut.py beside it to read the Start menu's link.
# Gives: the installed program's picture through open_save.sh --start-only
#   in the picture folder; the lists of the prefix's files before and after
#   ($WINEPREFIX.before, $WINEPREFIX.after); status 0 when the install, the
#   start and the removal held.
set -euo pipefail

msi=$(realpath "${1:?usage: $0 <package.msi> <program folder> <version> <picture folder>}")
folder=$(realpath "${2:?}")
version=${3:?}
pictures=${4:?}
older=${5:+$(realpath "$5")}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
: "${WINEPREFIX:?set WINEPREFIX}"
export WINEDEBUG=-all
# No Mono or Gecko offer, and no menu entries of the Linux desktop made from
# the Start menu's shortcut.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
unset WINEPATH

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
elapsed_ms() { echo $((($(date +%s%N) - $1) / 1000000)); }

# What of the program the prefix holds: files and registry lines naming it
# or its product and upgrade codes (as the installer packs them too).
property() { msiinfo export "$1" Property | tr -d '\r' | sed -n "s/^$2\t{\(.*\)}\$/\1/p"; }
product=$(property "$msi" ProductCode)
upgrade=$(property "$msi" UpgradeCode)
[ -n "$product" ] && [ -n "$upgrade" ] || fail "no ProductCode or UpgradeCode in $msi"
older_product=$product
if [ -n "$older" ]; then
    older_product=$(property "$older" ProductCode)
    [ -n "$older_product" ] && [ "$older_product" != "$product" ] &&
        [ "$(property "$older" UpgradeCode)" = "$upgrade" ] ||
        fail "$older is not an older package of the same program"
fi
# The installer's packed form of a GUID: each of the first three groups
# reversed, then each byte of the last two with its two digits swapped.
packed() {
    local g=${1//-/} out="" i
    out=$(echo "${g:0:8}" | rev)$(echo "${g:8:4}" | rev)$(echo "${g:12:4}" | rev)
    for ((i = 16; i < 32; i += 2)); do
        out+=${g:i+1:1}${g:i:1}
    done
    echo "$out"
}
ours_in_registry() {
    WINEPREFIX=$WINEPREFIX wineserver -w
    grep -i -n -E "vendaro|tatrasoft|$product|$(packed "$product")|$older_product|$(packed "$older_product")|$upgrade|$(packed "$upgrade")" \
        "$WINEPREFIX"/*.reg || true
}
files_of_prefix() { (cd "$WINEPREFIX/drive_c" && find . -mindepth 1 | sort); }

# A new prefix each time, as a machine that never had the program: what an
# earlier run left there would hide what this one leaves.
# (tests/wine/prefix.sh copies one that wineboot made and nothing ran in.)
start=$(date +%s%N)
if [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true
fi
# shellcheck source=prefix.sh
source "$here/prefix.sh"
new_wine_prefix "$WINEPREFIX" wineboot --init >/dev/null 2>&1 || fail "wineboot"
echo "made the prefix in $(elapsed_ms "$start") ms"
[ -z "$(ours_in_registry)" ] || fail "the new prefix names the program already"
user=$(whoami)
profile=$WINEPREFIX/drive_c/users/$user
installed=$profile/AppData/Local/Programs/"Vendaro 2"
menu=$profile/AppData/Roaming/Microsoft/Windows/"Start Menu"/Programs
[ ! -e "$installed" ] || fail "$installed is there before the install"
files_of_prefix >"$WINEPREFIX.before"

# ---- install
uninstall_key() { echo "HK$1\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{$2}"; }
if [ -n "$older" ]; then
    wine msiexec /i "$older" /qn || fail "msiexec /i of the older package ended with status $?"
    wineserver -w
    wine reg query "$(uninstall_key LM "$older_product")" >/dev/null 2>&1 ||
        wine reg query "$(uninstall_key CU "$older_product")" >/dev/null 2>&1 ||
        fail "the older package made no uninstall entry"
fi
start=$(date +%s%N)
wine msiexec /i "$msi" /qn || fail "msiexec /i ended with status $?"
wineserver -w
echo "installed in $(elapsed_ms "$start") ms${older:+, over the older package}"
if [ -n "$older" ]; then
    ! wine reg query "$(uninstall_key LM "$older_product")" >/dev/null 2>&1 &&
        ! wine reg query "$(uninstall_key CU "$older_product")" >/dev/null 2>&1 ||
        fail "the older package is still installed beside the new one"
    echo "upgrade: the older package's entry is gone"
fi

diff <(cd "$folder" && find . -type f | sort) <(cd "$installed" && find . -type f | sort) ||
    fail "the installed files differ from the zip's"
(cd "$folder" && find . -type f -print0 | xargs -0 -I{} cmp -s {} "$installed/{}") ||
    fail "an installed file's contents differ from the zip's"
echo "files: the $(cd "$installed" && find . -type f | wc -l) files of the zip, in AppData\\Local\\Programs\\Vendaro 2"

mapfile -t links < <(cd "$WINEPREFIX/drive_c" && grep -ril --include='*.lnk' vendaro . || true)
[ ${#links[@]} -eq 1 ] || fail "not one shortcut naming the program: ${links[*]:-none}"
[ -f "$menu/Vendaro 2.lnk" ] || fail "no Start-menu shortcut \"Vendaro 2\" (found ${links[*]})"
shortcut=$(python3 "$here/shortcut.py" "$menu/Vendaro 2.lnk")
target=$(sed -n 's/^target=//p' <<<"$shortcut")
workdir=$(sed -n 's/^workdir=//p' <<<"$shortcut")
[ "$target" = "C:\\users\\$user\\AppData\\Local\\Programs\\Vendaro 2\\vendaro2.exe" ] ||
    fail "the shortcut starts '$target' ($shortcut)"
[ "${workdir%\\}" = "C:\\users\\$user\\Documents" ] ||
    fail "the shortcut's working folder is '$workdir'"
echo "shortcut: Start menu\\Vendaro 2.lnk -> $target, in $workdir"

entry=""
for root in CU LM; do
    key=$(uninstall_key "$root" "$product")
    if entry=$(wine reg query "$key" 2>/dev/null | tr -d '\r') && [ -n "$entry" ]; then
        break
    fi
    entry=""
done
[ -n "$entry" ] || fail "no uninstall entry {$product}"
value() { sed -n "s/^ *$1 *REG_[A-Z_]* *//p" <<<"$entry"; }
[ "$(value DisplayName)" = "Vendaro 2" ] || fail "the uninstall entry's name is '$(value DisplayName)'"
[ "$(value DisplayVersion)" = "$version" ] ||
    fail "the uninstall entry's version is '$(value DisplayVersion)', not $version"
[ "$(value Publisher)" = Tatrasoft ] || fail "the uninstall entry's publisher is '$(value Publisher)'"
# The size: Windows reckons EstimatedSize itself; Wine leaves it 0 and shows
# the package's own figure (ARPSIZE, in kB) as Size.
size=$(($(value EstimatedSize) + 0))
[ "$size" -gt 0 ] || size=$(value Size)
[ "${size:-0}" -gt 0 ] || fail "the uninstall entry gives no size"
echo "uninstall entry: $key: Vendaro 2, $version, Tatrasoft, $size kB"

# ---- the installed program, with no other DLL folder on the search path
bash "$here/open_save.sh" --start-only "$pictures" wine "$installed/vendaro2.exe" ||
    fail "the installed program does not show its main window"
wineserver -k 2>/dev/null || true
wineserver -w

# ---- uninstall
start=$(date +%s%N)
wine msiexec /x "$msi" /qn || fail "msiexec /x ended with status $?"
wineserver -w
echo "uninstalled in $(elapsed_ms "$start") ms"
files_of_prefix >"$WINEPREFIX.after"
# Not ours: the temporary files Wine writes meanwhile, and the folders that
# the installer service makes for itself at its first install (anything
# left in them is).
left=$(diff "$WINEPREFIX.before" "$WINEPREFIX.after" | grep '^>' | grep -v -i -E '/temp(/|$)' |
    grep -v -x -F -e '> ./windows/Installer' -e "> ./users/$user/AppData/Roaming/Microsoft/Installer" || true)
[ -z "$left" ] || fail "files left after the uninstall: $left"
left=$(ours_in_registry)
[ -z "$left" ] || fail "registry keys left after the uninstall: $left"
rm -f "$WINEPREFIX.before" "$WINEPREFIX.after"
echo "uninstalled: no file, shortcut or registry key of the program is left"
