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
    local root=$1 files=() file unformatted=0
    mapfile -t files < <(git -C "$root" ls-files -- '*.cpp' '*.h')
    if [ ${#files[@]} -eq 0 ]; then
        echo "format_check.sh: no tracked C++ file in $root" >&2
        return 1
    fi
    for file in "${files[@]}"; do
        # --Werror makes every place it would change an error.
        if ! out=$(cd "$root" && clang-format --dry-run --Werror --style=file "$file" 2>&1); then
            echo "not formatted: $file"
            head -n 6 <<<"$out" | sed 's/^/    /'
            unformatted=$((unformatted + 1))
        fi
    done
    if [ "$unformatted" -gt 0 ]; then
        echo "$unformatted of ${#files[@]} files need 'clang-format -i' (see CONTRIBUTING.md)"
        return 1
    fi
    echo "all ${#files[@]} tracked C++ files are formatted"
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
