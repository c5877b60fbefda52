#!/usr/bin/env bash
# Instructions per stereo frame (48 kHz, 512-frame blocks) of the engine and of the stock-JUCE
# baseline, counted by callgrind over the measured blocks only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${KELM_BUILD_DIR:-$root/build}"
blocks="${1:-100}"

cmake --build "$build" --target kelm_callgrind_probe -j2 >/dev/null
probe="$build/bench/kelm_callgrind_probe"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

printf "%-10s %-10s %s\n" engine scenario "instructions/frame"
for engine in kelm stock; do
    for scenario in steady crossfade pingpong; do
        frames=$(valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out/$engine-$scenario" \
            "$probe" "$engine" "$scenario" "$blocks" 2>/dev/null | awk '/^frames/ { print $2 }')
        awk -v engine="$engine" -v scenario="$scenario" -v frames="$frames" \
            '/^totals:/ { printf "%-10s %-10s %.1f\n", engine, scenario, $2 / frames }' "$out/$engine-$scenario"
    done
done
