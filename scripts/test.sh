#!/usr/bin/env bash
# Builds everything and runs every test; ctest's summary is the last thing printed.
#   scripts/test.sh [STAGE...]   (default: all of them, in this order: the quick Linux tests
#                                first, so a broken unit shows within minutes, every Linux test last)
#     tsan      the diagnostics' threads under ThreadSanitizer, in a build of their own
#     fuzz      the readers of host state and preset files against libFuzzer, 60 s each
#     validate  Steinberg's validator and pluginval on the Linux bundle
#     windows   the Windows cross-build: its tests, kelmhost.exe and the standard validators
#               under Wine
#     package   the release artefacts in dist/ and their checks: installed, rendered, removed, on
#               Linux and, under Wine, on Windows
#     unit      the Linux tests without the DAW and the every-float sweeps: the quick loop
#     linux     every Linux test, the DAW included
# Every stage builds the Linux tree first.
set -euo pipefail
source "$(dirname "$0")/prepare.sh"

all_stages=(unit tsan fuzz validate windows package linux)
stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=("${all_stages[@]}")
for stage in "${stages[@]}"; do
    case "$stage" in
        tsan | fuzz | validate | windows | package | unit | linux) ;;
        *) echo "unknown stage '$stage'; stages: ${all_stages[*]}" >&2; exit 2 ;;
    esac
done

started=$SECONDS
timed() { # label, command...: runs it and says how long it took
    local label=$1 from=$SECONDS
    shift
    echo "== $label"
    "$@"
    echo "== $label: $((SECONDS - from)) s"
}

# GUI code and Wine need a display; a private virtual one keeps tests independent of the desktop.
on_display() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }

build_linux() {
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELM_BUILD_TESTS=ON
    cmake --build "$build" -j"$(nproc)"
}
windows() {
    "$root/scripts/windows.sh"
    on_display "$root/scripts/wine-tests.sh"
    on_display "$root/scripts/validate-windows.sh"
}
package() {
    "$root/scripts/package.sh"
    "$root/scripts/package-tests.sh"
    on_display "$root/scripts/package/test-windows-installer.sh" "$root/dist"
}

timed "build" build_linux
for stage in "${stages[@]}"; do
    case "$stage" in
        tsan) timed tsan "$root/scripts/tsan.sh" ;;
        fuzz) timed fuzz "$root/scripts/fuzz.sh" 60 ;;
        validate) timed validate "$root/scripts/validate.sh" "$bundle" ;;
        windows) timed windows windows ;;
        package) timed package package ;;
        unit | linux)
            echo "== $stage tests, after $((SECONDS - started)) s"
            filters=()
            [ "$stage" = linux ] || filters=(-LE daw -E 'ForEveryFloat$')
            on_display ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "${filters[@]}"
            ;;
    esac
done
