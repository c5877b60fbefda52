#!/usr/bin/env bash
# Runs the diagnostics' thread-sharing tests under ThreadSanitizer: the log written from many
# threads, the watchdog's start and stop, and freeze reports (stopping threads, stack listings,
# dumps). Only the JUCE-free diagnostics are built with the sanitizer, so this stays quick.
set -euo pipefail
source "$(dirname "$0")/prepare.sh"
build="${KELM_TSAN_BUILD_DIR:-$root/build-tsan}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELM_BUILD_TESTS=ON \
    -DCMAKE_C_FLAGS="-fsanitize=thread" -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$build" --target kelm_diagnostics_tests -j2

# The freeze cases that wait out the real five-second staleness add time, not coverage: the
# spacing case runs the same report path with shortened intervals.
TSAN_OPTIONS="halt_on_error=1 exitcode=66" \
    ctest --test-dir "$build" --output-on-failure -j2 -L diagnostics \
    -R '^(DiagnosticLog\.|WatchdogFixture\.(RunsFrom|ReportsOf))'
