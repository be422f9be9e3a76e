#!/usr/bin/env bash
# Installs what is missing, builds and runs every test, stage by stage:
#
#   deps        the Debian packages the build and the tests need
#   build       the program and its tests, in build/
#   tests       every suite and scenario table through CTest, side by side
#   package     the Debian package: built, validated, checked by lintian;
#               installed, started and removed again only under CI=true or
#               with VENDARO_PACKAGE_INSTALL=1 (see scripts/package.sh)
#   sanitizers  the suites again, built with AddressSanitizer and
#               UndefinedBehaviorSanitizer, in build-asan/
#   fuzz        a short run of each fuzzer
#   windows     the Windows build: cross-built, its resources checked, its
#               suites run under Wine, a scenario under Wine and the zip
#               (the first run builds Qt for Windows once, about 40 minutes
#               on two cores; later runs reuse it). VENDARO_WINDOWS=0 leaves
#               it out, and says so.
#
#   bash scripts/test.sh [stage...]
#
# Named stages run one after another, in the order given. With none named,
# deps and build run first; then three lanes run side by side, each its
# stages one after another: "tests package" (mostly waiting for X servers and
# windows), "sanitizers" and "windows" (mostly compiling and computing); fuzz
# follows in the lane that ends first, when that lane passed.
# VENDARO_SERIAL=1 runs every stage one after another instead.
#
# A run stops at the first stage that fails (a lane at its own first; the
# other lanes finish) and fails. At the end, whatever the outcome, it prints
# each stage's wall time, the processor time it used (its own and its
# children's, user and system), the lane it ran in, and the total.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
all_stages=(deps build tests package sanitizers fuzz windows)

# Every package up front, the Windows stage's too, so that no lane waits for
# another's install.
stage_deps() {
    bash scripts/deps.sh
    if [ "${VENDARO_WINDOWS:-1}" != 0 ]; then
        bash scripts/windows.sh deps
    fi
}

stage_build() {
    bash scripts/build.sh
}

stage_tests() {
    ctest --test-dir build --output-on-failure --timeout 600 --parallel "$jobs"
}

stage_package() {
    bash scripts/package.sh
}

# The suites and scenarios again, built with the sanitizers; the scenario
# table runs under the first window manager only, since the others test their
# policies, not the program's memory; the 100 MB file, the readability table
# and the Xft.dpi scenario are left to the plain build.
stage_sanitizers() {
    source scripts/compiler_cache.sh
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVENDARO_SANITIZE=ON \
        "${compiler_cache_args[@]}" >/dev/null
    cmake --build build-asan --parallel "$jobs"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    # The 100 MB file (label "slow") goes through the same code as the
    # megabyte-sized inputs of tst_faults, which run here; under the
    # sanitizers it alone took a minute of processor time. The readability
    # table (label "report") runs tst_readability again at each scale.
    ctest --test-dir build-asan --output-on-failure --timeout 900 --parallel "$jobs" \
        --label-exclude 'e2e|slow|report'
    # The program built with the sanitizers runs several times slower, and
    # beside the other lanes a scenario's wait for a window can run out: a
    # scenario that fails is run once more, and fails the stage only when it
    # fails again (a sanitizer's report fails it either time). The scale set
    # by Xft.dpi (scenario_xftdpi) runs three suites that ran above at 150
    # and 200 % through Qt's variable, and is left out here.
    ctest --test-dir build-asan --output-on-failure --timeout 900 --parallel "$jobs" \
        --label-regex e2e --label-exclude other_window_manager --repeat until-pass:2 \
        --exclude-regex '^scenario_xftdpi$'
}

stage_fuzz() {
    bash fuzz/run.sh "${VENDARO_FUZZ_SECONDS:-10}"
}

stage_windows() {
    if [ "${VENDARO_WINDOWS:-1}" = 0 ]; then
        echo "SKIPPED: VENDARO_WINDOWS=0 was given"
        return 0
    fi
    # The lane already runs at its lower priority; windows.sh's own "nice"
    # would add to it.
    VENDARO_NICE=0 bash scripts/windows.sh ci
}

# ---- The runner ----------------------------------------------------------------------

for s in "$@"; do
    case " ${all_stages[*]} " in
    *" $s "*) ;;
    *)
        echo "test.sh: unknown stage '$s'; the stages: ${all_stages[*]}" >&2
        exit 2
        ;;
    esac
done

run_start=$SECONDS
timings=$(mktemp "${TMPDIR:-/tmp}/vendaro2-stages.XXXXXX")
logs=$(mktemp -d "${TMPDIR:-/tmp}/vendaro2-lanes.XXXXXX")
print_timings() {
    echo
    echo "== Stages (wall time, and processor time used)"
    printf '   %-11s %-6s %-7s %6s %6s %6s\n' stage lane result start wall cpu
    sort -n -k4 "$timings" | while read -r stage lane result begin wall cpu; do
        printf '   %-11s %-6s %-7s %4d s %4d s %4d s\n' "$stage" "$lane" "$result" "$begin" "$wall" "$cpu"
    done
    printf '   %-11s %-6s %-7s %6s %4d s %4d s\n' total "" "" "" $((SECONDS - run_start)) \
        "$(awk '{ cpu += $6 } END { print cpu + 0 }' "$timings")"
    rm -rf "$timings" "$logs"
}
trap print_timings EXIT

# Runs one stage in a subshell that stops at its first failing command and
# sets stage_status. run_stage is never called from a condition (if, while,
# until, && or ||): bash ignores set -e in everything run from there,
# subshells included.
stage_status=0
# The processor time, in seconds, of the processes that the shell <pid> has
# waited for (user and system; fields 16 and 17 of /proc/<pid>/stat, in clock
# ticks). A process that nobody waited for is not counted.
children_cpu() { # <pid>
    local stat fields
    stat=$(<"/proc/$1/stat")
    read -r -a fields <<<"${stat##*) }"
    echo $(((fields[13] + fields[14]) / $(getconf CLK_TCK)))
}
run_stage() {
    local lane=$2 t0=$SECONDS shell=$BASHPID cpu0
    cpu0=$(children_cpu "$shell")
    echo
    echo "== Stage: $1"
    set +e
    (
        set -e
        "stage_$1"
    )
    stage_status=$?
    set -e
    echo "$1 $lane $([ $stage_status -eq 0 ] && echo ok || echo FAILED) $((t0 - run_start))" \
        "$((SECONDS - t0)) $(($(children_cpu "$shell") - cpu0))" >>"$timings"
}

# Runs stages one after another; stops at the first that fails and returns
# non-zero, which ends the script (set -e) or the lane.
run_stages() {
    local lane=$1 s
    shift
    for s in "$@"; do
        run_stage "$s" "$lane"
        if [ "$stage_status" -ne 0 ]; then
            echo "test.sh: FAILED: the stage '$s' (status $stage_status)" >&2
            return 1
        fi
    done
}

if [ $# -gt 0 ] || [ "${VENDARO_SERIAL:-0}" = 1 ]; then
    stages=("$@")
    [ ${#stages[@]} -gt 0 ] || stages=("${all_stages[@]}")
    run_stages - "${stages[@]}"
    exit 0
fi

run_stages - deps build

# Each lane writes to a log of its own, shown whole when the lane ends. The
# lanes that mostly compute run at a lower priority, so that the scenario
# tables' programs, which wait for windows, get the processor when they ask.
lanes=("tests package" "sanitizers" "windows")
lane_nice=(0 10 10)
pids=()
start_lane() { # <index> <lane number shown> <stages...>
    local i=$1 shown=$2
    shift 2
    (
        renice -n "${lane_nice[$i]}" -p "$BASHPID" >/dev/null
        run_stages "$shown" "$@"
    ) >"$logs/lane$i.log" 2>&1 &
    pids[i]=$!
}
for i in "${!lanes[@]}"; do
    read -r -a lane_stages <<<"${lanes[$i]}"
    start_lane "$i" "$((i + 1))" "${lane_stages[@]}"
    echo "== Lane $((i + 1)): ${lanes[$i]} (started)"
done

# The fuzzers only compute, so they take the place of the first lane to end
# (waited for here; its status is kept, as bash forgets it once reported).
declare -A ended_status=()
set +e
wait -n -p first_pid "${pids[@]}"
status=$?
set -e
ended_status[$first_pid]=$status
for i in "${!pids[@]}"; do
    [ "${pids[$i]}" != "$first_pid" ] || first_lane=$i
done
if [ "$status" -eq 0 ]; then
    fuzz=${#lanes[@]}
    lanes+=("fuzz")
    lane_nice+=(10)
    start_lane "$fuzz" "$((first_lane + 1))" fuzz
    echo "== Lane $((first_lane + 1)): fuzz (started, after ${lanes[$first_lane]})"
else
    echo "== fuzz: not run, the lane '${lanes[$first_lane]}' failed"
fi

failed_lanes=()
for i in "${!lanes[@]}"; do
    if [ -n "${ended_status[${pids[$i]}]:-}" ]; then
        status=${ended_status[${pids[$i]}]}
    else
        set +e
        wait "${pids[$i]}"
        status=$?
        set -e
    fi
    echo
    echo "==== ${lanes[$i]}: $([ "$status" -eq 0 ] && echo ok || echo FAILED)"
    cat "$logs/lane$i.log"
    [ "$status" -eq 0 ] || failed_lanes+=("${lanes[$i]}")
done
if [ ${#failed_lanes[@]} -gt 0 ]; then
    echo "test.sh: FAILED: the lanes: $(printf "'%s' " "${failed_lanes[@]}")" >&2
    exit 1
fi
