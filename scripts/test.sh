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
#   bash scripts/test.sh [stage...]      (every stage, in this order, when none)
#
# The run stops at the first stage that fails. At the end, whatever the
# outcome, it prints each stage's wall time and the total.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
all_stages=(deps build tests package sanitizers fuzz windows)

stage_deps() {
    bash scripts/deps.sh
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

stage_sanitizers() {
    source scripts/compiler_cache.sh
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVENDARO_SANITIZE=ON \
        "${compiler_cache_args[@]}" >/dev/null
    cmake --build build-asan --parallel "$jobs"
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
    LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        ctest --test-dir build-asan --output-on-failure --timeout 900 --parallel "$jobs"
}

stage_fuzz() {
    bash fuzz/run.sh "${VENDARO_FUZZ_SECONDS:-30}"
}

stage_windows() {
    if [ "${VENDARO_WINDOWS:-1}" = 0 ]; then
        echo "SKIPPED: VENDARO_WINDOWS=0 was given"
        return 0
    fi
    bash scripts/windows.sh ci
}

# ---- The runner ----------------------------------------------------------------------

stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=("${all_stages[@]}")
for s in "${stages[@]}"; do
    case " ${all_stages[*]} " in
    *" $s "*) ;;
    *)
        echo "test.sh: unknown stage '$s'; the stages: ${all_stages[*]}" >&2
        exit 2
        ;;
    esac
done

timings=()
run_start=$SECONDS
print_timings() {
    local line
    echo
    echo "== Stages (wall time)"
    for line in "${timings[@]}"; do
        printf '   %s\n' "$line"
    done
    printf '   %-11s %-7s %5d s\n' total "" $((SECONDS - run_start))
}
trap print_timings EXIT

# Each stage runs in a subshell that stops at its first failing command.
# run_stage is never called from a condition (if, while, until, && or ||):
# bash ignores set -e in everything run from there, subshells included.
stage_status=0
run_stage() {
    local t0=$SECONDS
    echo
    echo "== Stage: $1"
    set +e
    (
        set -e
        "stage_$1"
    )
    stage_status=$?
    set -e
    timings+=("$(printf '%-11s %-7s %5d s' "$1" "$([ $stage_status -eq 0 ] && echo ok || echo FAILED)" \
        $((SECONDS - t0)))")
}

for s in "${stages[@]}"; do
    run_stage "$s"
    if [ "$stage_status" -ne 0 ]; then
        echo "test.sh: FAILED: the stage '$s' (status $stage_status)" >&2
        exit 1
    fi
done
