#!/usr/bin/env bash
# Redraws the editor screenshots of the README (docs/editor-100.png and docs/editor-200.png)
# with kelmhost snapshot, on a private virtual display: a new instance at its default settings,
# as a user first sees it. Run it again after changing the editor; it only replaces the images.
set -euo pipefail
source "$(dirname "$0")/prepare.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target KelmDelay_VST3 kelmhost -j"$(nproc)"

kelmhost="$build/tools/kelmhost/kelmhost"
mkdir -p "$root/docs"

for percent in 100 200; do
    xvfb-run -a -s "-screen 0 1920x1200x24" \
        "$kelmhost" snapshot "$bundle" --scale "$((percent / 100))" \
        --out "$root/docs/editor-$percent.png"
done
