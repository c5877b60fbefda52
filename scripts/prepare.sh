# Sourced by every build and test script: the project's folders, the places of the built bundle
# and program, the Debian packages the job needs (set kelm_need=build before sourcing for the
# main job's share), and ccache told that objects may be shared between clones in different
# folders (also those built with debug information, whose recorded build folder is then the
# first clone's).
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${KELM_BUILD_DIR:-$root/build}"
windows_build="${KELM_WINDOWS_BUILD_DIR:-$root/build-windows}"
# Where a build folder keeps the VST3 bundle, the same for the Linux and the Windows build.
bundle_path=plugins/delay/KelmDelay_artefacts/Release/VST3/KelmDelay.vst3
bundle="$build/$bundle_path"
lv2_bundle="$build/plugins/delay/KelmDelay_artefacts/Release/LV2/KelmDelay.lv2"
standalone="$build/plugins/delay/KelmDelay_artefacts/Release/Standalone/KelmDelay"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
"$root/scripts/setup.sh" "${kelm_need:-test}"
