#!/usr/bin/env bash
# The main job: build the plug-in, install it where Linux hosts look, render the demo through it.
set -euo pipefail
source "$(dirname "$0")/prepare.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target KelmDelay_VST3 kelmhost -j"$(nproc)"

bundle="$build/plugins/delay/KelmDelay_artefacts/Release/VST3/KelmDelay.vst3"
install_dir="$HOME/.vst3"
mkdir -p "$install_dir"
rm -rf "$install_dir/KelmDelay.vst3"
cp -r "$bundle" "$install_dir/"
echo "Installed $install_dir/KelmDelay.vst3"

"$build/tools/kelmhost/kelmhost" render "$install_dir/KelmDelay.vst3" --out "$root/demo.wav"
