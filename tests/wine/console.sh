#!/usr/bin/env bash
# The commands in a console, as a Windows user types them: Wine's cmd,
# reading its commands as typed (not a batch file, so it does not wait for a
# GUI program), in the program's folder, runs "vendaro2 check" and
# "vendaro2 create". cmd must find vendaro2.com (a console program) before
# vendaro2.exe (a GUI program, which opens no console when started from the
# Start menu); each command's output must come before its status is echoed,
# and the status must be the command's own.
#
#   console.sh <program folder>
#
# WINEPREFIX names the Wine prefix to use.
#
# Needs: the program folder (vendaro2.exe and vendaro2.com) as argument;
#   WINEPREFIX; TMPDIR for the medium it checks.
# Gives: each command, its output and its status, and status 0 when every
#   command gave its expected output and status, else 1.
set -euo pipefail

folder=$(realpath "${1:?usage: $0 <program folder>}")
: "${WINEPREFIX:?set WINEPREFIX}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The PE subsystem: 2 a GUI program (no console), 3 a console program.
subsystem() {
    x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^Subsystem[[:space:]]*0*\([0-9a-f]*\).*/\1/p'
}
[ -f "$folder/vendaro2.com" ] || fail "no vendaro2.com beside vendaro2.exe"
[ "$(subsystem "$folder/vendaro2.com")" = 3 ] || fail "vendaro2.com is not a console program"
[ "$(subsystem "$folder/vendaro2.exe")" = 2 ] || fail "vendaro2.exe is not a GUI program"
echo "vendaro2.com: console subsystem (3); vendaro2.exe: GUI subsystem (2)"

work=$(mktemp -d "${TMPDIR:-/tmp}/vendaro2-console.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/medium"
printf '[autorun]\r\nopen=setup.exe\r\n' >"$work/medium/autorun.inf"
medium="Z:${work//\//\\}\\medium"

# Each case: the command, its status, and a piece of its output. (The
# medium's folder is no drive's root, which is one of the faults found.)
commands=(
    "vendaro2 check $medium\\autorun.inf"
    "vendaro2 check $medium\\missing.inf"
    'vendaro2 create --nazov Disk'
    'vendaro2 create --spustit web'
    'vendaro2 --help'
)
statuses=(1 2 0 1 0)
pieces=(
    'Chyby: '
    'missing.inf'
    'Label=Disk'
    'neznámy druh „web“'
    'zadajte ako .\check.'
)
{
    printf 'cd /d "Z:%s"\r\n' "${folder//\//\\}"
    for i in "${!commands[@]}"; do
        printf 'echo [case %d]\r\n%s\r\necho [case %d status %%errorlevel%%]\r\n' \
            "$i" "${commands[$i]}" "$i"
    done
    printf 'exit\r\n'
} >"$work/typed.txt"
# A file, not a pipe: Wine's cmd reads its input ahead and would lose the
# lines after the first program started from a pipe.
(cd "$work" && timeout 300 wine cmd <"$work/typed.txt" >"$work/transcript.txt" 2>&1) ||
    fail "cmd ended with status $? (transcript: $(cat "$work/transcript.txt"))"
tr -d '\r' <"$work/transcript.txt" >"$work/transcript.unix"

# The line of the first line holding the text at or after line $2.
line_of() {
    awk -v text="$1" -v from="$2" 'NR >= from && index($0, text) { print NR; exit }' \
        "$work/transcript.unix"
}
failed=0
for i in "${!commands[@]}"; do
    begin=$(line_of "[case $i]" 1)
    end=$(line_of "[case $i status " "${begin:-1}")
    piece=$(line_of "${pieces[$i]}" "${begin:-1}")
    status=$(sed -n "${end:-0}s/.*\[case $i status \([0-9-]*\)\].*/\1/p" "$work/transcript.unix")
    if [ -z "$begin" ] || [ -z "$end" ]; then
        echo "FAIL: '${commands[$i]}': cmd did not run it" >&2
        failed=1
    elif [ -z "$piece" ] || [ "$piece" -ge "$end" ]; then
        echo "FAIL: '${commands[$i]}': '${pieces[$i]}' is not printed before the status" >&2
        failed=1
    elif [ "$status" != "${statuses[$i]}" ]; then
        echo "FAIL: '${commands[$i]}': status $status, not ${statuses[$i]}" >&2
        failed=1
    else
        echo "ok: '${commands[$i]}' printed '${pieces[$i]}' and then status $status"
    fi
done
if [ $failed -ne 0 ]; then
    echo "The transcript:" >&2
    cat "$work/transcript.unix" >&2
    exit 1
fi
