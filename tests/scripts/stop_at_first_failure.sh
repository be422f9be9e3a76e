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

check scripts/windows.sh step
check scripts/test.sh stage

echo "$passed passed, $failed failed"
[ "$passed" -gt 0 ] && [ "$failed" -eq 0 ]
