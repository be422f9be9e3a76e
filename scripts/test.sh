#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the test suite, the
# Debian package (built, installed, started and removed again), the same
# suite built with AddressSanitizer and UndefinedBehaviorSanitizer, and a
# short run of each fuzzer, and the Windows build: cross-built, its resources
# checked, its suites run under Wine, a scenario under Wine and the zip
# (the first run builds Qt for Windows once, about 40 minutes on two cores;
# later runs reuse it).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash scripts/deps.sh
source scripts/compiler_cache.sh

echo "== Build and test"
bash scripts/build.sh
ctest --test-dir build --output-on-failure --timeout 600

echo "== Debian package: build, validate, install, start, remove"
if [ "$(id -u)" -eq 0 ] || sudo -n true 2>/dev/null; then
    bash scripts/package.sh
else
    echo "SKIPPED: installing the package needs root or sudo without a password"
fi

echo "== Build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVENDARO_SANITIZE=ON "${compiler_cache_args[@]}" >/dev/null
cmake --build build-asan --parallel "$jobs"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir build-asan --output-on-failure --timeout 900

if [ -f fuzz/run.sh ]; then
    echo "== Fuzzing"
    bash fuzz/run.sh "${VENDARO_FUZZ_SECONDS:-30}"
fi

echo "== Windows: cross-build, resources, suites under Wine, scenario, zip"
if [ "${VENDARO_WINDOWS:-1}" = 0 ]; then
    echo "SKIPPED: VENDARO_WINDOWS=0 was given"
else
    bash scripts/windows.sh ci
fi
