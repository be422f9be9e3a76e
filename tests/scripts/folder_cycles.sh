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

# One "from to" line for each folder a folder's files include.
edges=$(for from in "${folders[@]}"; do
    grep -rhoE '^\s*#\s*include\s+"[A-Za-z0-9_]+/' "$from" \
        --include='*.cpp' --include='*.h' --include='*.ui' --include='*.in' 2>/dev/null |
        sed -E 's/.*"([A-Za-z0-9_]+)\/$/\1/' | sort -u |
        while read -r to; do
            [ "$to" != "$from" ] && [ -d "$to" ] && echo "$from $to"
        done
done; true)

# A depth-first walk from each folder; reaching the start again is a cycle.
declare -A next
while read -r from to; do
    [ -n "$from" ] && next[$from]+="$to "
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
