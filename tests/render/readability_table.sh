#!/usr/bin/env bash
# Prints, as a Markdown table, what tst_readability measures of each window
# at 100, 125, 150 and 200 %: its size in logical pixels, whether it fits
# 1093 x 614 (1366 x 768 at 125 %) with a title bar, and the lowest
# contrast of its texts on each palette. Fails when the suite fails at any
# of the scales.
#   bash tests/render/readability_table.sh [tst_readability]
#   (default: the one in build/)
set -euo pipefail
cd "$(dirname "$0")/../.."
suite=${1:-build/tests/kit/tst_readability}
[ -x "$suite" ] || { echo "no $suite: build the target tst_readability first" >&2; exit 1; }

out=$(mktemp)
trap 'rm -f "$out"' EXIT
for scale in 1 1.25 1.5 2; do
    if ! QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='qt.qpa.*=false' QT_SCALE_FACTOR=$scale \
        XDG_CONFIG_HOME="$(dirname "$suite")/settings-table" \
        "$suite" everyTextReads everyWindowFitsTheSmallestScreen >>"$out" 2>&1; then
        grep -E '^(FAIL|   Loc)' "$out" >&2
        echo "tst_readability failed at scale $scale" >&2
        exit 1
    fi
done

# "QINFO : ...() 125 %, dark, help: lowest text contrast 8.4:1"
# "QINFO : ...() TForm4 at 125 %: 497 x 430 logical, 621 x 538 device pixels"
awk '
    BEGIN {
        split("main wizard about help", order, " ")
        form["TForm1"] = "main"; form["TForm2"] = "wizard"; form["TForm3"] = "about"; form["TForm4"] = "help"
        split("100 125 150 200", scales, " ")
        split("light|dark|white on black|black on white", palettes, "|")
    }
    /lowest text contrast/ {
        line = $0; sub(/.*\) /, "", line)          # "125 %, dark, help: lowest ..."
        split(line, part, ", ")
        scale = part[1]; sub(/ %/, "", scale)
        window = part[3]; sub(/:.*/, "", window)
        ratio = part[3]; sub(/.*contrast /, "", ratio); sub(/:1$/, "", ratio)
        contrast[window, scale, part[2]] = ratio
    }
    / logical, / {
        line = $0; sub(/.*\) /, "", line)          # "TForm4 at 125 %: 497 x 430 logical, ..."
        split(line, word, " ")
        window = form[word[1]]; scale = word[3]
        size[window, scale] = word[5] " x " word[7]
        fits[window, scale] = (word[5] <= 1093 && word[7] + 30 <= 614) ? "yes" : "NO"
    }
    END {
        for (w = 1; w <= 4; w++)
            for (s = 1; s <= 4; s++) {
                missing = !((order[w], scales[s]) in size)
                for (p = 1; p <= 4; p++) missing = missing || !((order[w], scales[s], palettes[p]) in contrast)
                if (missing) { print "no figures for " order[w] " at " scales[s] " %" > "/dev/stderr"; exit 1 }
            }
        printf "| window | scale | size, logical px | fits 1093 x 614 |"
        for (p = 1; p <= 4; p++) printf " %s |", palettes[p]
        printf "\n|---|---|---|---|---|---|---|---|\n"
        for (w = 1; w <= 4; w++)
            for (s = 1; s <= 4; s++) {
                printf "| %s | %s %% | %s | %s |", order[w], scales[s], size[order[w], scales[s]], fits[order[w], scales[s]]
                for (p = 1; p <= 4; p++) printf " %s |", contrast[order[w], scales[s], palettes[p]]
                printf "\n"
            }
        print ""
        print "Contrast: the lowest of the window'"'"'s texts, x:1, measured on painted pixels (4.5 needed)."
    }' "$out"
