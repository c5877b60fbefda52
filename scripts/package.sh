#!/usr/bin/env bash
# Builds the Release of the plug-ins and the standalone program and makes the release artefacts,
# each named with the version in VERSION, into dist/:
#   scripts/package/linux.sh DIST_DIR VERSION     the .deb, the Linux archive and its debug archive
#   scripts/package/windows.sh DIST_DIR VERSION   the Windows installer and its debug archive
set -euo pipefail
source "$(dirname "$0")/prepare.sh"
version=$(cat "$root/VERSION")
dist="$root/dist"

# The build's test setting is left as the folder has it, so the test stage reuses its build.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target KelmDelay_VST3 KelmDelay_LV2 KelmDelay_Standalone KelmDelay_vstpresets -j"$(nproc)"

rm -rf "$dist"
mkdir -p "$dist"
"$root/scripts/package/linux.sh" "$dist" "$version"
"$root/scripts/package/windows.sh" "$dist" "$version"
