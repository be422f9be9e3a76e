#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench/), runs them all and prints
# each figure beside its baseline from the same run, with the ratio and the
# goal. Benchmarks never fail on time: the exit status only says whether
# they could be built and run.
#   bash bench/run.sh
# Environment: BENCH_RUNS = runs of each process for start-up (default 21).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
source scripts/compiler_cache.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVENDARO_BENCH=ON -DVENDARO_TESTS=OFF "${compiler_cache_args[@]}" >/dev/null
cmake --build build-bench --target benchmarks --parallel "$(nproc)"

echo
echo "== Machine"
cpu_field() { grep -m1 "^$1" /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'; }
echo "CPU:     $(cpu_field 'model name') (family $(cpu_field 'cpu family'), model $(cpu_field 'model'))"
echo "Cores:   $(nproc) available to this process, $(grep -c '^processor' /proc/cpuinfo) logical in total"
echo "Memory:  $(awk '/^MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
echo "System:  $(. /etc/os-release && echo "$PRETTY_NAME"), kernel $(uname -r)"
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' build-bench/CMakeCache.txt)
echo "Build:   Release; Qt $(qtpaths6 --qt-version 2>/dev/null || echo '?'); $("$compiler" --version | head -n1)"
echo "Load:    $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) at the start"
echo "Disk:    $(df -hT build-bench | awk 'NR == 2 {print $2 " on " $1}') for the saved files"

rows=$(mktemp)
screen=$(mktemp -d)
# shellcheck source=../tests/x11/xserver.sh
source tests/x11/xserver.sh
trap 'xserver_stop; rm -rf "$rows" "$screen"' EXIT
cd build-bench/bench
export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='qt.qpa.*=false'

failed=0
run() {
    "$@" | tee -a "$rows" | grep -v '^@row' || failed=1
}

echo
echo "== Processes: start-up and peak memory"
run ./bench_processes . "${BENCH_RUNS:-21}"

echo
echo "== Processes on an X server (Xvfb) with openbox: start-up till the main window is painted, memory once idle"
xserver_start "$screen"
xserver_start_wm "$screen" openbox
QT_QPA_PLATFORM=xcb run ./bench_processes . "${BENCH_RUNS:-21}" on-screen
xserver_stop

echo
echo "== In process: conversions (median of the repetitions)"
run ./bench_document --benchmark_filter='^(decode|encode)/'

echo
echo "== In process: Open and Save (median of the repetitions)"
run ./bench_document --benchmark_filter='^(open|save)/'

echo
echo "== In process: what Open refuses at once (median of the repetitions)"
run ./bench_document --benchmark_filter='^refuse/'

echo
echo "== Summary (wall time, medians; ratio = ours / baseline; MB = 10^6 bytes; the document is 16 MiB)"
grep '^@row' "$rows" | cut -f2- | awk -F'\t' '
    BEGIN { n = 1; h[1] = "figure"; h[2] = "ours"; h[3] = "baseline"; h[4] = "ratio";
            h[5] = "goal"; h[6] = "result"
            for (i = 1; i <= 6; i++) { cell[1, i] = h[i]; w[i] = length(h[i]) } }
    { n++; for (i = 1; i <= 6; i++) { cell[n, i] = $i; if (length($i) > w[i]) w[i] = length($i) } }
    END {
        for (r = 1; r <= n; r++) {
            line = ""
            for (i = 1; i <= 6; i++) line = line sprintf("%-" w[i] "s", cell[r, i]) (i < 6 ? "  " : "")
            print line
            if (r == 1) { sep = ""; for (i = 1; i <= 6; i++) sep = sep sprintf("%" w[i] "s", "") (i < 6 ? "  " : ""); gsub(/ /, "-", sep); print sep }
        }
    }'
echo "Load at the end: $(cut -d' ' -f1-3 /proc/loadavg); other work on the machine makes every figure slower."
exit "$failed"
