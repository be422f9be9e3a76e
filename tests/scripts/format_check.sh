#!/usr/bin/env bash
# Fails when clang-format, with the project's .clang-format, would change a
# tracked C++ file, and prints each such file with the first places it
# would change.
#
#     format_check.sh <project folder>     checks the project's tracked files
#     format_check.sh --self-test          checks the check: a file formatted
#                                          wrongly on purpose must fail it, the
#                                          same file formatted must pass
#
# Needs: git, clang-format (Debian's, version 14). Gives: status 0 when every
# file is formatted, 1 when one is not (or the self-test's expectation fails).
set -euo pipefail

check() { # <folder>: the tracked .cpp and .h files there, as clang-format leaves them
    local root=$1 files=() out status=0 unformatted=()
    mapfile -t files < <(git -C "$root" ls-files -- '*.cpp' '*.h')
    if [ ${#files[@]} -eq 0 ]; then
        echo "format_check.sh: no tracked C++ file in $root" >&2
        return 1
    fi
    # One clang-format for all the files: started once per file, its start-up
    # took twenty times the checking. --Werror makes every place it would
    # change an error, named "<file>:<line>:<column>: error: ...".
    out=$(cd "$root" && clang-format --dry-run --Werror --style=file "${files[@]}" 2>&1) || status=$?
    if [ "$status" -eq 0 ]; then
        echo "all ${#files[@]} tracked C++ files are formatted"
        return 0
    fi
    mapfile -t unformatted < <(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' <<<"$out" |
        sort -u | grep -Fx -f <(printf '%s\n' "${files[@]}"))
    if [ ${#unformatted[@]} -eq 0 ]; then
        # clang-format failed for another reason (a file it could not read,
        # a broken .clang-format): say what it said.
        echo "clang-format failed (status $status):"
        head -n 20 <<<"$out" | sed 's/^/    /'
        return 1
    fi
    for file in "${unformatted[@]}"; do
        echo "not formatted: $file"
        grep -A2 -m2 -F "$file:" <<<"$out" | head -n 6 | sed 's/^/    /'
    done
    echo "${#unformatted[@]} of ${#files[@]} files need 'clang-format -i' (see CONTRIBUTING.md)"
    return 1
}

self_test() {
    local here dir status
    here=$(cd "$(dirname "$0")/../.." && pwd)
    dir=$(mktemp -d "${TMPDIR:-/tmp}/format-check.XXXXXX")
    trap 'rm -rf "$dir"' RETURN
    git -C "$dir" init -q
    cp "$here/.clang-format" "$dir/"
    printf 'int  main( ) {return 0 ;}\n' >"$dir/wrong.cpp"
    git -C "$dir" add .
    status=0
    check "$dir" >/dev/null || status=$?
    if [ "$status" -ne 1 ]; then
        echo "self-test: a file formatted wrongly on purpose passed the check" >&2
        return 1
    fi
    clang-format -i --style=file "$dir/wrong.cpp"
    check "$dir" >/dev/null
    echo "self-test: the check fails on a wrongly formatted file and passes once it is formatted"
}

case "${1:?usage: format_check.sh <project folder> | --self-test}" in
--self-test) self_test ;;
*) check "$1" ;;
esac
