#!/usr/bin/env bash
# Proves that every step of scripts/windows.sh, every stage of
# scripts/test.sh and scripts/package.sh stop at their first failing command
# and fail the run.
# For each one it copies the scripts, makes a command fail inside that step
# after one that succeeded, runs the copy with just that step, and expects
# the run to fail, the step to be reported FAILED, and nothing after the
# failed command to run.
#
#   stop_at_first_failure.sh <project folder>
set -euo pipefail
project=$(realpath "${1:?usage: $0 <project folder>}")
work=$(mktemp -d "${TMPDIR:-/tmp}/vendaro2-errexit.XXXXXX")
trap 'rm -rf "$work"' EXIT

marker="RAN PAST THE FAILED COMMAND"
passed=0
failed=0

# The scripts and what they source, copied into a folder as in the project.
copy_scripts() {
    mkdir -p "$1/tests"
    cp -r "$project/scripts" "$1/"
    cp -r "$project/tests/x11" "$project/tests/wine" "$1/tests/"
}

# judge <label> <failure text> <folder> <command...>: runs the command in the
# folder and expects it to fail, to say the failure text, and never to reach
# the marker.
judge() {
    local label=$1 expected=$2 folder=$3 status out
    shift 3
    set +e
    out=$(cd "$folder" && VENDARO_CACHE="$work/cache" timeout 120 "$@" 2>&1)
    status=$?
    set -e
    if [ "$status" -ne 0 ] && [[ "$out" == *"$expected"* ]] && [[ "$out" != *"$marker"* ]]; then
        echo "PASS $label: stops, status $status: $(grep -m1 -F "$expected" <<<"$out")"
        passed=$((passed + 1))
    else
        echo "FAIL $label: status $status, output:"
        sed 's/^/    /' <<<"$out"
        failed=$((failed + 1))
    fi
}

# check <script> <prefix>: every function <prefix>_<name> of the script.
check() {
    local script=$1 prefix=$2 name copy
    for name in $(sed -n "s/^${prefix}_\([a-z_]*\)() {$/\1/p" "$project/$script"); do
        copy=$work/$prefix-$name
        copy_scripts "$copy"
        sed -i "s/^${prefix}_${name}() {\$/&\n    true\n    false\n    echo \"$marker\"/" "$copy/$script"
        grep -q "$marker" "$copy/$script" || { echo "FAIL: could not change ${prefix}_$name"; exit 1; }
        judge "$script $name" FAILED "$copy" bash "$script" "$name"
    done
}

# check_lanes: the whole test command, its stages run side by side in lanes,
# every stage but one replaced by a stand-in that succeeds, and a command
# failing inside that one.
check_lanes() {
    local script=scripts/test.sh name copy other
    for name in $(sed -n "s/^stage_\([a-z_]*\)() {$/\1/p" "$project/$script"); do
        copy=$work/lanes-$name
        copy_scripts "$copy"
        for other in $(sed -n "s/^stage_\([a-z_]*\)() {$/\1/p" "$project/$script"); do
            if [ "$other" = "$name" ]; then
                sed -i "s/^stage_${other}() {\$/&\n    true\n    false\n    echo \"$marker\"/" "$copy/$script"
            else
                sed -i "s/^stage_${other}() {\$/&\n    return 0/" "$copy/$script"
            fi
        done
        judge "$script (lanes) $name" "FAILED: the stage '$name'" "$copy" bash "$script"
    done
}

# check_package: scripts/package.sh runs its sections one after another at
# its top level (no function, nothing in a condition), so a command failing
# anywhere stops it; shown after its first section's header, the one that
# needs no build before it.
check_package() {
    local copy=$work/package
    copy_scripts "$copy"
    sed -i "0,/^echo \"== Package\"\$/s//&\ntrue\nfalse\necho \"$marker\"/" "$copy/scripts/package.sh"
    grep -q "$marker" "$copy/scripts/package.sh" || { echo "FAIL: could not change scripts/package.sh"; exit 1; }
    judge "scripts/package.sh" "FAILED: the stage 'package'" "$copy" bash scripts/test.sh package
}

check scripts/windows.sh step
check scripts/test.sh stage
check_lanes
check_package

echo "$passed passed, $failed failed"
[ "$passed" -gt 0 ] && [ "$failed" -eq 0 ]
