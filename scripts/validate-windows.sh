#!/usr/bin/env bash
# Runs the standard VST3 validators on the Windows bundle under Wine, as validate.sh does on
# Linux: Steinberg's validator with its extensive set, pluginval at strictness 10 with its editor
# tests, and pluginval in shuffled orders, each printing its seed. Both are cross-built with the
# project's MinGW toolchain from ../shared/tools/validators, patched for MinGW by
# validate-windows.patch, and cached. Needs the Windows build (scripts/windows.sh), whose image
# libraries pluginval links too, and an X display; scripts/test.sh runs it under a virtual one.
#   scripts/validate-windows.sh [shuffled runs, default 3]
set -euo pipefail
source "$(dirname "$0")/prepare.sh"
runs="${1:-3}"
windows_bundle="$windows_build/$bundle_path"

if [ -z "${DISPLAY:-}" ]; then
    echo "validate-windows.sh needs an X display (run it under xvfb-run)" >&2
    exit 2
fi

sources="$root/../shared/tools/validators"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/kelm-validators-windows"
mingw_root=/usr/x86_64-w64-mingw32
# The image libraries that scripts/windows.sh built for the plug-in.
dependencies=$(sed -n 's/^KELM_WINDOWS_DEPENDENCIES:[A-Z]*=//p' "$windows_build/CMakeCache.txt")

# Everything the two builds depend on; a change unpacks and configures them afresh. The toolchain
# files are copied into the cache, which outlives the clone that made it.
toolchain_files=(ValidatorBuildWindows.cmake MingwW64Toolchain.cmake ValidatorBuild.cmake run-under-wine.sh)
recipe=$({
    sha256sum "$sources"/*.tar.xz "$root/scripts/validate-windows.patch" "${toolchain_files[@]/#/$root/cmake/}" | cut -d' ' -f1
    echo "$dependencies"
    x86_64-w64-mingw32-g++-posix --version
} | sha256sum)
if [ "$(cat "$cache/.recipe" 2>/dev/null)" != "$recipe" ]; then
    echo "Cross-building the validators into $cache" >&2
    rm -rf "$cache"
    mkdir -p "$cache/src" "$cache/toolchain"
    for tarball in "$sources"/*.tar.xz; do
        tar -xJf "$tarball" -C "$cache/src"
    done
    patch -s -d "$cache/src" -p1 <"$root/scripts/validate-windows.patch"
    cp "${toolchain_files[@]/#/$root/cmake/}" "$cache/toolchain/"
    toolchain="$cache/toolchain/ValidatorBuildWindows.cmake"

    cmake -S "$cache/src/vst3sdk-3.7.14" -B "$cache/vst3" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF \
        -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=ON -DSMTG_CREATE_PLUGIN_LINK=OFF -DSMTG_RUN_VST_VALIDATOR=OFF >/dev/null

    # pluginval against Debian's JUCE, which leaves the image libraries to the system: here the
    # static ones of the Windows build. No FLAC or Ogg, which pluginval never needs.
    mkdir -p "$cache/pluginval-wrap"
    cat >"$cache/pluginval-wrap/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.15)
project(pluginval_with_system_juce)
find_package(JUCE 7.0.5 CONFIG REQUIRED)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
find_package(PkgConfig REQUIRED)
pkg_check_modules(IMAGE_LIBRARIES REQUIRED IMPORTED_TARGET libpng libjpeg zlib)
set(PLUGINVAL_FETCH_JUCE OFF CACHE BOOL "" FORCE)
add_subdirectory("$cache/src/pluginval-1.0.3" pluginval)
target_compile_definitions(pluginval PRIVATE JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)
target_link_libraries(pluginval PRIVATE PkgConfig::IMAGE_LIBRARIES)
CMAKE
    pkg_config_dirs=$(tr ';' '\n' <<<"$dependencies" | sed 's|$|/lib/pkgconfig|' | tr '\n' ':')
    PKG_CONFIG_LIBDIR="$pkg_config_dirs$mingw_root/lib/pkgconfig" PKG_CONFIG_SYSROOT_DIR= \
        cmake -S "$cache/pluginval-wrap" -B "$cache/pluginval-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKELM_WINDOWS_DEPENDENCIES="$dependencies" \
        -DJUCE_DIR="$(dirname "$(dpkg -L juce-modules-source | grep '/JUCEConfig.cmake$')")" >/dev/null
    echo "$recipe" >"$cache/.recipe"
fi
cmake --build "$cache/vst3" --target validator -j"$(nproc)" >/dev/null
cmake --build "$cache/pluginval-build" -j"$(nproc)" >/dev/null
validator_exe="$cache/vst3/bin/Release/validator.exe"
pluginval_exe="$cache/pluginval-build/pluginval/pluginval_artefacts/Release/pluginval.exe"

# A private Wine prefix: the plug-in writes its log and presets under its %APPDATA%.
work=$(mktemp -d)
source "$root/scripts/wine-checks.sh"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

source "$root/scripts/validator-runs.sh"
logs="$work"
steinberg_validator() { wine "$validator_exe" "$@"; }
pluginval() { wine "$pluginval_exe" "$@"; }
pluginval_with_display() { pluginval "$@"; }
run_validators "$(windows_path "$windows_bundle")" "$runs"
