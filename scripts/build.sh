#!/usr/bin/env bash
# The main job: build the plug-in and the standalone program, install them where Linux hosts and
# shells look, render the demo through the plug-in.
set -euo pipefail
kelm_need=build
source "$(dirname "$0")/prepare.sh"

# The tests and benchmarks need packages of their own; scripts/test.sh turns them back on.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELM_BUILD_TESTS=OFF
cmake --build "$build" --target KelmDelay_VST3 KelmDelay_vstpresets KelmDelay_LV2 KelmDelay_Standalone kelmhost -j"$(nproc)"

install_dir="$HOME/.vst3"
mkdir -p "$install_dir"
rm -rf "$install_dir/KelmDelay.vst3"
cp -r "$bundle" "$install_dir/"
echo "Installed $install_dir/KelmDelay.vst3"

# The factory presets, where hosts' preset browsers look for this plug-in's .vstpreset files.
preset_dir="$install_dir/presets/Kelm Audio/KelmDelay"
mkdir -p "$preset_dir"
rm -f "$preset_dir"/*.vstpreset
cp "$build"/vstpresets/*.vstpreset "$preset_dir/"
echo "Installed $(ls "$preset_dir" | wc -l) factory presets into $preset_dir"

# The LV2 bundle, with its factory presets inside, where LV2 hosts look.
lv2_dir="$HOME/.lv2"
mkdir -p "$lv2_dir"
rm -rf "$lv2_dir/KelmDelay.lv2"
cp -r "$lv2_bundle" "$lv2_dir/"
echo "Installed $lv2_dir/KelmDelay.lv2"

# The standalone program, among the user's own programs on the PATH.
program_dir="$HOME/.local/bin"
mkdir -p "$program_dir"
install -m 755 "$standalone" "$program_dir/KelmDelay"
echo "Installed $program_dir/KelmDelay"

"$build/tools/kelmhost/kelmhost" render "$install_dir/KelmDelay.vst3" --out "$root/demo.wav"
