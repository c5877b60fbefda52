#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in a build directory of their own and runs each for a
# bounded time over a copy of the seed corpus. A finding stops the script with its crash file
# (reproduce it with: build-fuzz/tests/fuzz/kelm_<target>_fuzzer FILE).
#   scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
source "$(dirname "$0")/prepare.sh"
seconds="${1:-60}"

# JUCE comes from the Linux build, compiled once for both.
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target kelm_juce -j"$(nproc)"
juce_archive="$build/libkelm_juce.a"

build="${KELM_FUZZ_BUILD_DIR:-$root/build-fuzz}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELM_FUZZ=ON \
    -DKELM_PREBUILT_JUCE="$juce_archive"
cmake --build "$build" --target kelm_state_fuzzer kelm_preset_fuzzer -j"$(nproc)"

# Both targets at once, one per core; each keeps its output in a log of its own, printed when done.
run_target() {
    local target=$1 corpus="$build/corpus/$1" artifacts="$build/findings/$1/"
    mkdir -p "$corpus" "$artifacts"
    # New inputs go to the working corpus, never into the committed seeds. A block that takes
    # longer than a second to read counts as a finding, as does any allocation above 512 MB.
    "$build/tests/fuzz/kelm_${target}_fuzzer" "$corpus" "$root/tests/fuzz/corpus/$target" \
        -max_total_time="$seconds" -timeout=1 -malloc_limit_mb=512 -max_len=65536 \
        -artifact_prefix="$artifacts" -print_final_stats=1 >"$build/$target.log" 2>&1
}
targets=(state preset)
pids=()
for target in "${targets[@]}"; do
    run_target "$target" &
    pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if wait "${pids[$i]}"; then
        echo "kelm_${target}_fuzzer: $(grep -m1 -o 'Done [0-9]* runs in [0-9]* second(s)' "$build/$target.log")"
    else
        cat "$build/$target.log"
        echo "kelm_${target}_fuzzer found a fault; see $build/findings/$target/"
        failed=1
    fi
done
exit $failed
