#!/usr/bin/env bash
# What a build does, as files: renders of every factory preset through the VST3 and the LV2, the
# state blocks, the .vstpreset files, the LV2 bundle's Turtle and the editor's pixels at 100 % and
# 200 %, with their checksums in OUT/sums.txt. Two builds behave alike when their sums match, so
# a change meant to keep behaviour is checked with
#   scripts/fingerprint.sh build-before /tmp/before && scripts/fingerprint.sh build /tmp/after
#   diff /tmp/before/sums.txt /tmp/after/sums.txt
# Needs a display for the pixels (run it under xvfb-run).
set -euo pipefail

build=$(realpath "${1:?usage: fingerprint.sh BUILD_DIR OUT_DIR}")
out=${2:?usage: fingerprint.sh BUILD_DIR OUT_DIR}
artefacts="$build/plugins/delay/KelmDelay_artefacts/Release"
vst3="$artefacts/VST3/KelmDelay.vst3"
lv2_uri="https://kelm.audio/plugins/KelmDelay"
kelmhost="$build/tools/kelmhost/kelmhost"

rm -rf "$out"
mkdir -p "$out"/{render,state,vstpresets,lv2,snapshot,gallery}
# No installed plug-ins, user presets, settings or scale from this machine's profile.
HOME=$(mktemp -d)
XDG_CONFIG_HOME="$HOME/.config"
export HOME XDG_CONFIG_HOME LV2_PATH="$artefacts/LV2"

mapfile -t presets < <("$kelmhost" presets "$vst3" | awk 'NR > 1 && $NF == "factory" { $NF = ""; sub(/ +$/, ""); sub(/^ +/, ""); print }')
for preset in "${presets[@]}"; do
    file=${preset//\//-}
    "$kelmhost" render "$vst3" --preset "$preset" --bpm 97 --seconds 4 --out "$out/render/$file.vst3.wav" >/dev/null
    "$kelmhost" render "$lv2_uri" --preset "$preset" --bpm 97 --seconds 4 --out "$out/render/$file.lv2.wav" >/dev/null
    "$kelmhost" state "$vst3" --preset "$preset" --save "$out/state/$file.state" >/dev/null
done
"$kelmhost" render "$vst3" --impulse --set feedback=60 --set pingpong=On --set tone=2500 --out "$out/render/impulse.wav" >/dev/null

cp "$build"/vstpresets/*.vstpreset "$out/vstpresets/"
cp "$artefacts"/LV2/KelmDelay.lv2/*.ttl "$out/lv2/"

for scale in 1 2; do
    "$kelmhost" snapshot "$vst3" --scale "$scale" --out "$out/snapshot/default@$scale.png" >/dev/null
    "$kelmhost" snapshot "$vst3" --scale "$scale" --preset "Guitar - Dotted 1/8 Pingpong" --out "$out/snapshot/dotted@$scale.png" >/dev/null
done
"$build/tools/gallery/kelm_gallery" "$out/gallery" >/dev/null

(cd "$out" && find . -type f ! -name sums.txt | LC_ALL=C sort | xargs -d '\n' sha256sum) >"$out/sums.txt"
echo "$(wc -l <"$out/sums.txt") files fingerprinted in $out/sums.txt"
