#!/usr/bin/env bash
# Builds everything and runs every test; ctest's summary is the last thing printed.
set -euo pipefail
source "$(dirname "$0")/prepare.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$(nproc)"

# The diagnostics' threads under ThreadSanitizer, in a build of their own.
"$root/scripts/tsan.sh"

# The readers of host state and preset files against libFuzzer, a bounded time each.
"$root/scripts/fuzz.sh" 60

# The standard VST3 validators on the freshly built bundle; any failure stops here.
"$root/scripts/validate.sh" "$build/plugins/delay/KelmDelay_artefacts/Release/VST3/KelmDelay.vst3"

# The same code cross-built for Windows: its tests and kelmhost.exe under Wine, checked against
# the Linux build above. Wine opens windows, so it gets a private virtual display as well.
"$root/scripts/windows.sh"
xvfb-run -a -s "-screen 0 1280x1024x24" "$root/scripts/wine-tests.sh"

# GUI code needs a display; a private virtual one keeps tests independent of the desktop.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
