#!/usr/bin/env bash
# Runs the standard VST3 validators on the built bundle: Steinberg's validator with its extensive
# set, pluginval at strictness 10 with its editor tests on a private virtual display, and
# pluginval at strictness 10 in shuffled orders. Each shuffled run prints its seed; repeat a
# failure with: pluginval --strictness-level 10 --skip-gui-tests --randomise --random-seed SEED BUNDLE
# Both validators are built once from ../shared/tools/validators (beside the project) and cached.
#   scripts/validate.sh [bundle] [shuffled runs, default 10]
set -euo pipefail
source "$(dirname "$0")/prepare.sh"
bundle="${1:-$bundle}"
runs="${2:-10}"

# The validators' builds keep the path of their toolchain file: a copy in their cache outlives
# the clone that made them (CI removes its clone), and a build that names another file starts over.
cache="${XDG_CACHE_HOME:-$HOME/.cache}/kelm-validators"
toolchain="$cache/ValidatorBuild.cmake"
mkdir -p "$cache"
cmp -s "$root/cmake/ValidatorBuild.cmake" "$toolchain" || cp "$root/cmake/ValidatorBuild.cmake" "$toolchain"
for folder in "$cache/vst3" "$cache/pluginval-build"; do
    if [ -f "$folder/CMakeCache.txt" ] && ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$toolchain" "$folder/CMakeCache.txt"; then
        rm -rf "$folder"
    fi
done
tools=$(CMAKE_TOOLCHAIN_FILE="$toolchain" "$root/../shared/tools/validators/build.sh")
validator=$(sed -n 's/^validator=//p' <<<"$tools")
pluginval=$(sed -n 's/^pluginval=//p' <<<"$tools")

# The plug-in writes its log and presets under the config folder; keep them out of the home.
config_home=$(mktemp -d)
trap 'rm -rf "$config_home"' EXIT
export XDG_CONFIG_HOME="$config_home"

source "$root/scripts/validator-runs.sh"
logs="$config_home"
steinberg_validator() { "$validator" "$@"; }
pluginval() { "$pluginval" "$@"; }
pluginval_with_display() { xvfb-run -a -s "-screen 0 1280x1024x24" "$pluginval" "$@"; }
run_validators "$bundle" "$runs"
