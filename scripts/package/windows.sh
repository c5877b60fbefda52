#!/usr/bin/env bash
# Makes the 64-bit Windows installer from the Windows build (scripts/windows.sh, built or brought
# up to date first) and the factory presets of the Linux build:
#   scripts/package/windows.sh DIST_DIR VERSION
# writes DIST_DIR/KelmDelay-VERSION-win64-setup.exe with the plug-in's binary stripped, and its
# debug information beside it in DIST_DIR/KelmDelay-VERSION-win64-debug.zip. VERSION must be the
# one the build has from VERSION.
set -euo pipefail
source "$(dirname "$0")/../prepare.sh"
source "$root/scripts/package/installer.sh"

if [ $# -ne 2 ]; then
    echo "usage: $0 DIST_DIR VERSION" >&2
    exit 2
fi
dist=$1
version=$2

"$root/scripts/windows.sh"
# The factory presets come from the Linux build; a build folder keeps its own configuration.
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELM_BUILD_TESTS=OFF
cmake --build "$build" --target KelmDelay_vstpresets -j"$(nproc)"
built_version=$(product_info version)
if [ "$version" != "$built_version" ]; then
    echo "the Windows build is version $built_version, not $version (see VERSION)" >&2
    exit 2
fi

product=$(product_info name)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage="$work/stage"
stage_installer "$stage"

# The build's binary is stripped already; its debug information stays with the release.
debug_file="$(dirname "$windows_build/$bundle_path")/$product.vst3.debug"

mkdir -p "$dist"
debug_zip="$dist/$product-$version-win64-debug.zip"
rm -f "$debug_zip"
zip -q -j -X "$debug_zip" "$debug_file"
make_installer "$stage" "$version" "$dist/$product-$version-win64-setup.exe"
ls -l "$dist/$product-$version-win64-"*
