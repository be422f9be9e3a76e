#!/usr/bin/env bash
# Fails when two source folders include each other, directly or through
# others: reads every `#include "folder/…"` line of the project's folders
# and prints each cycle it finds, as "a -> b -> a".
#
#     folder_cycles.sh <project folder>
set -euo pipefail
root=${1:?usage: folder_cycles.sh <project folder>}
cd "$root"

# The top-level folders that hold sources.
mapfile -t folders < <(find . -mindepth 2 -type f \( -name '*.cpp' -o -name '*.h' \) \
    -not -path './build*' -not -path './.*' -printf '%P\n' | cut -d/ -f1 | sort -u)

# The folders that the files of folder $1 include, one per line.
included_by() {
    local found status=0
    found=$(grep -rhoE '^\s*#\s*include\s+"[A-Za-z0-9_]+/' "$1" \
        --include='*.cpp' --include='*.h' --include='*.ui' --include='*.in') || status=$?
    # grep's 1 means no line found; more is an error.
    if [ "$status" -gt 1 ]; then
        echo "folder_cycles.sh: cannot read the folder $1" >&2
        exit 1
    fi
    [ -z "$found" ] || sed -E 's/.*"([A-Za-z0-9_]+)\/$/\1/' <<<"$found" | sort -u
}

# One "from to" line for each folder a folder's files include.
edges=""
for from in "${folders[@]}"; do
    included=$(included_by "$from")
    for to in $included; do
        if [ "$to" != "$from" ] && [ -d "$to" ]; then
            edges+="$from $to"$'\n'
        fi
    done
done

# A depth-first walk from each folder; reaching the start again is a cycle.
declare -A next
while read -r from to; do
    if [ -n "$from" ]; then next[$from]+="$to "; fi
done <<<"$edges"

cycles=()
walk() { # <start> <path so far> <current>
    local start=$1 path=$2 at=$3 to
    for to in ${next[$at]:-}; do
        if [ "$to" = "$start" ]; then
            cycles+=("$path -> $to")
        elif [[ " $path " != *" $to "* && "$to" > "$start" ]]; then
            # Each cycle is reported once, from its alphabetically first folder.
            walk "$start" "$path -> $to" "$to"
        fi
    done
}
for folder in "${folders[@]}"; do
    walk "$folder" "$folder" "$folder"
done

if [ ${#cycles[@]} -gt 0 ]; then
    echo "folders that include each other:"
    printf '  %s\n' "${cycles[@]}"
    exit 1
fi
echo "no folder includes a folder that includes it back (${#folders[@]} folders)"
