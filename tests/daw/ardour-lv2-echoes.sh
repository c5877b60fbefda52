#!/usr/bin/env bash
# KelmDelay's LV2 plug-in in the real Ardour 7.3 that Debian 12 ships, headless through its Lua
# session tool (ardour7-lua): set through Ardour's controls for its LV2 parameters, the plug-in on
# a track must put a click's echoes at the samples and levels where the VST3 puts them, rendered
# by kelmhost with the same setting; and there must be echoes.
#   tests/daw/ardour-lv2-echoes.sh LV2_BUNDLE LV2_URI VST3_BUNDLE KELMHOST
# Ardour and the plug-ins write only into a temporary folder, removed at the end. Every wait is
# bounded: a hung Ardour is killed and the run fails, saying where it hung.
set -euo pipefail

if [ $# -ne 4 ]; then
    echo "usage: $0 LV2_BUNDLE LV2_URI VST3_BUNDLE KELMHOST" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
source "$here/ardour-run.sh"
lv2_bundle=$(cd "$1" 2>/dev/null && pwd) || fail "no LV2 bundle at $1"
uri=$2
vst3_bundle=$(cd "$3" 2>/dev/null && pwd) || fail "no VST3 bundle at $3"
kelmhost=$4
checks="$here/../../scripts/output-checks.py"
started=$(microseconds)

readonly rate=48000
readonly seconds=2        # the click and the echoes compared, in kelmhost's render and Ardour's bounce
readonly stage_limit_s=60 # the whole Ardour run: session, plug-ins, engine, bounce, teardown

# Distinct from the defaults (350 ms, 35 %, 25 %, no ping-pong): an echo every 250 ms, alternating
# sides. Per parameter ID: its value as Ardour sets the LV2 parameter, in the plug-in's units, and
# its text as kelmhost reads it.
readonly setting="time 250 250
feedback 50 50
mix 50 50
sync 0 off
pingpong 1 on"

use_private_home
# Only the build's bundle, not one installed elsewhere under the same URI.
export LV2_PATH="$HOME/.lv2"

# Ardour reads the user's Lua DSP scripts from its configuration folder.
install_files() {
    mkdir -p "$LV2_PATH" "$XDG_CONFIG_HOME/ardour7/scripts"
    cp -R "$lv2_bundle" "$LV2_PATH/"
    cp "$here/ardour-click.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"
}

write_settings() {
    local id value text
    {
        echo "uri $uri"
        echo "rate $rate"
        echo "samples $((seconds * rate))"
        while read -r id value text; do echo "set $id $value"; done <<<"$setting"
    } >"$work/settings"
}

render_reference() {
    local arguments=() id value text
    while read -r id value text; do arguments+=(--set "$id=$text"); done <<<"$setting"
    if ! timeout 60 "$kelmhost" render "$vst3_bundle" --impulse --sr "$rate" --seconds "$seconds" \
        --out "$work/vst3.wav" "${arguments[@]}" >"$work/kelmhost.log" 2>&1; then
        cat "$work/kelmhost.log" >&2
        fail "kelmhost could not render the VST3's reference"
    fi
}

install_files
write_settings
render_reference
run_ardour "$stage_limit_s" "$here/ardour-lv2-echoes.lua" "$work/session" "$work/settings"
mapfile -t bounced < <(sed -n 's/^BOUNCED //p' "$work/ardour.log")
[ "${#bounced[@]}" -gt 0 ] || fail "Ardour's bounce named no file"
python3 "$checks" same-echoes "$work/vst3.wav" "${bounced[@]}" ||
    fail "the LV2 plug-in in Ardour does not put the echoes where the VST3 puts them"
elapsed=$(($(microseconds) - started))
echo "PASS: the LV2 plug-in in Ardour puts the echoes where the VST3 does ($((elapsed / 1000)) ms)"
