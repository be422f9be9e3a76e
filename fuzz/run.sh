#!/usr/bin/env bash
# Builds the fuzzers with clang in build-fuzz/ and runs each for the given
# number of seconds (default 60), seeded with the real-world autorun.inf
# files in ../shared/corpus when they are there. The inputs each fuzzer has
# found are kept beside the compiler cache, in
# ${VENDARO_CACHE:-~/.cache/vendaro2}/fuzz-corpus/<fuzzer>/, so that each run,
# from whatever clone, goes on from where the last one stopped (a short run
# then adds to what earlier runs covered instead of finding it again);
# failing inputs go to build-fuzz/fuzz/artifacts/. Exits non-zero when a
# fuzzer failed.
#   bash fuzz/run.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

bash scripts/deps.sh
source scripts/compiler_cache.sh
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DVENDARO_FUZZ=ON -DVENDARO_TESTS=OFF "${compiler_cache_args[@]}" >/dev/null
cmake --build build-fuzz --target fuzzers --parallel "$(nproc)"

out=build-fuzz/fuzz
found=$vendaro_cache/fuzz-corpus
seed_dir=../shared/corpus
seed_args=()
if compgen -G "$seed_dir/*.inf" >/dev/null; then
    # The samples are read where they are; only new inputs are written.
    seed_list="$out/seed-inputs.txt"
    (shopt -s nullglob; files=("$PWD/$seed_dir"/*.inf); IFS=,; echo "${files[*]}") >"$seed_list"
    seed_args=("-seed_inputs=@$seed_list")
    echo "Seed corpus: $(cd "$seed_dir" && pwd) ($(compgen -G "$seed_dir/*.inf" | wc -l) files)"
else
    echo "No seed corpus at $seed_dir: the fuzzers start from nothing."
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
failed=()
for fuzzer in fuzz_inireader fuzz_roundtrip fuzz_generator fuzz_iconfile; do
    echo
    echo "== $fuzzer, $seconds s"
    mkdir -p "$found/$fuzzer" "$out/artifacts"
    echo "inputs found so far: $(find "$found/$fuzzer" -type f | wc -l) (in $found/$fuzzer)"
    if ! "$out/$fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$out/artifacts/$fuzzer-" "${seed_args[@]}" \
        "$found/$fuzzer" 2>&1 |
        grep -v -E '^#[0-9]+\s+(NEW|REDUCE|pulse)|^\s+NEW_FUNC|Uses: [0-9]+$|ecommended dictionary'; then
        failed+=("$fuzzer")
    fi
done

echo
if [ ${#failed[@]} -gt 0 ]; then
    echo "Failed: ${failed[*]} (inputs in $out/artifacts/)"
    exit 1
fi
echo "All fuzzers ran $seconds s each without a failure."
