#!/usr/bin/env bash
# Proves that every step of scripts/windows.sh and every stage of
# scripts/test.sh stops at its first failing command and fails the run.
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

# check <script> <prefix>: every function <prefix>_<name> of the script.
check() {
    local script=$1 prefix=$2 name copy status out
    for name in $(sed -n "s/^${prefix}_\([a-z_]*\)() {$/\1/p" "$project/$script"); do
        copy=$work/$prefix-$name
        mkdir -p "$copy/tests"
        cp -r "$project/scripts" "$copy/"
        cp -r "$project/tests/common" "$copy/tests/"
        sed -i "s/^${prefix}_${name}() {\$/&\n    true\n    false\n    echo \"$marker\"/" "$copy/$script"
        grep -q "$marker" "$copy/$script" || { echo "FAIL: could not change ${prefix}_$name"; exit 1; }
        set +e
        out=$(cd "$copy" && VENDARO_CACHE="$work/cache" timeout 120 bash "$script" "$name" 2>&1)
        status=$?
        set -e
        if [ "$status" -ne 0 ] && [[ "$out" == *FAILED* ]] && [[ "$out" != *"$marker"* ]]; then
            echo "PASS $script $name: stops, status $status: $(grep -m1 FAILED <<<"$out")"
            passed=$((passed + 1))
        else
            echo "FAIL $script $name: status $status, output:"
            sed 's/^/    /' <<<"$out"
            failed=$((failed + 1))
        fi
    done
}

# check_lanes: the whole test command, its stages run side by side in lanes,
# every stage but one replaced by a stand-in that succeeds, and a command
# failing inside that one.
check_lanes() {
    local script=scripts/test.sh name copy status out other
    for name in $(sed -n "s/^stage_\([a-z_]*\)() {$/\1/p" "$project/$script"); do
        copy=$work/lanes-$name
        mkdir -p "$copy/tests"
        cp -r "$project/scripts" "$copy/"
        cp -r "$project/tests/common" "$copy/tests/"
        for other in $(sed -n "s/^stage_\([a-z_]*\)() {$/\1/p" "$project/$script"); do
            if [ "$other" = "$name" ]; then
                sed -i "s/^stage_${other}() {\$/&\n    true\n    false\n    echo \"$marker\"/" "$copy/$script"
            else
                sed -i "s/^stage_${other}() {\$/&\n    return 0/" "$copy/$script"
            fi
        done
        set +e
        out=$(cd "$copy" && timeout 120 bash "$script" 2>&1)
        status=$?
        set -e
        if [ "$status" -ne 0 ] && [[ "$out" == *"FAILED: the stage '$name'"* ]] && [[ "$out" != *"$marker"* ]]; then
            echo "PASS $script (lanes) $name: stops, status $status: $(grep -m1 "FAILED: the stage" <<<"$out")"
            passed=$((passed + 1))
        else
            echo "FAIL $script (lanes) $name: status $status, output:"
            sed 's/^/    /' <<<"$out"
            failed=$((failed + 1))
        fi
    done
}

check scripts/windows.sh step
check scripts/test.sh stage
check_lanes

echo "$passed passed, $failed failed"
[ "$passed" -gt 0 ] && [ "$failed" -eq 0 ]
