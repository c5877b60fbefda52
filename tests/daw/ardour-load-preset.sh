#!/usr/bin/env bash
# A factory preset loaded into KelmDelay by the real Ardour 7.3 that Debian 12 ships, headless
# through its Lua session tool (ardour7-lua): Ardour's preset loader must return within the
# budget, and Ardour must read back the preset's values.
#   tests/daw/ardour-load-preset.sh BUNDLE PRESETS_FOLDER KELMHOST [PRESET]
# PRESETS_FOLDER holds the .vstpreset files the build writes; PRESET is a factory preset's name.
# Ardour, its plug-in scan and the plug-in write only into a temporary folder, removed at the end.
# Every wait is bounded: a hung Ardour is killed and the run fails, saying where it hung.
set -euo pipefail

if [ $# -lt 3 ] || [ $# -gt 4 ]; then
    echo "usage: $0 BUNDLE PRESETS_FOLDER KELMHOST [PRESET]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
source "$here/ardour-run.sh"
bundle=$(cd "$1" 2>/dev/null && pwd) || fail "no plug-in bundle at $1"
built_presets=$2
kelmhost=$3
preset=${4:-"Drums - Perc Pingpong 1/8"}

readonly plugin_name="KelmDelay" vendor="Kelm Audio"
readonly load_budget_s=5    # load_preset alone, measured by the script inside Ardour
readonly stage_limit_s=120  # the whole Ardour run: session, plug-in, preset, engine, teardown
readonly settle_s=1         # for the values to reach Ardour after load_preset returns
readonly tolerance=0.0001   # on values from 0 to 1; kelmhost prints five decimals
scanner=${ARDOUR_VST3_SCANNER:-/usr/lib/ardour7/ardour-vst3-scanner}

[ -x "$scanner" ] || fail "Ardour's VST3 scanner $scanner not found"

# Ardour searches for VST3 bundles and presets in ~/.vst3, which is the private home's.
use_private_home

install_bundle() {
    mkdir -p "$HOME/.vst3"
    cp -R "$bundle" "$HOME/.vst3/"
    # Ardour trusts its scan cache only when it is newer than the module, to the second.
    find "$HOME/.vst3/$(basename "$bundle")/Contents" -name '*.so' -exec touch -m -d '1 minute ago' {} +
}

# Ardour 7.3 lists a VST3 plug-in's .vstpreset files from ~/.vst3/presets/VENDOR/NAME (then
# /usr/share/vst3/presets and /usr/local/share/vst3/presets), named by their file names.
# The build names each preset's file after it, slashes written as hyphens; so does Ardour's menu.
preset_label() { echo "${1//\//-}"; }

install_presets() {
    local folder="$HOME/.vst3/presets/$vendor/$plugin_name" name file
    mkdir -p "$folder"
    while IFS= read -r name; do
        file="$built_presets/$(preset_label "$name").vstpreset"
        [ -f "$file" ] || fail "the build wrote no preset file for '$name' ($file)"
        cp "$file" "$folder/"
    done <<<"$factory_names"
}

# The preset's values as the plug-in reports them through VST3 to kelmhost, normalised from 0 to 1
# as Ardour reads them: "value NORMALISED NAME" lines.
expected_values() {
    if ! timeout 30 "$kelmhost" state "$bundle" --save "$work/preset.state" --preset "$preset" >/dev/null ||
        ! timeout 30 "$kelmhost" state "$bundle" --load "$work/preset.state" >"$work/preset.values"; then
        fail "kelmhost could not read the values of the preset '$preset'"
    fi
    awk -F '  +' 'header && NF >= 5 { print "value " $4 " " $3 } $2 == "ID" { header = 1 }' "$work/preset.values"
}

write_checks() {
    local name
    {
        echo "plugin $plugin_name"
        echo "vendor $vendor"
        echo "preset $(preset_label "$preset")"
        echo "budget $load_budget_s"
        echo "tolerance $tolerance"
        echo "settle $settle_s"
        while IFS= read -r name; do echo "listed $(preset_label "$name")"; done <<<"$factory_names"
        expected_values
    } >"$work/checks"
    grep -q '^value ' "$work/checks" || fail "kelmhost printed no values for the preset '$preset'"
}

# Ardour's own scanner, as Ardour runs it for a new bundle; the session then reads its cache.
scan_bundle() {
    if ! LD_LIBRARY_PATH="$(dirname "$scanner")" timeout 30 "$scanner" -f "$HOME/.vst3/$(basename "$bundle")" \
        >"$work/scan.log" 2>&1; then
        cat "$work/scan.log" >&2
        fail "Ardour's VST3 scanner could not scan $bundle"
    fi
}

# load_preset gets its budget, plus a second, so that a slow but returning call is reported by
# the script itself.
load_preset_called=""
watch_ardour() {
    local log=$1 now=$2
    if [ -z "$load_preset_called" ] && grep -q '^LOAD_PRESET_CALLED' "$log"; then
        load_preset_called=$now
    fi
    if [ -n "$load_preset_called" ] && ! grep -q '^LOAD_PRESET_RETURNED' "$log" &&
        ((now - load_preset_called > (load_budget_s + 1) * 1000000)); then
        stop_hung_ardour "Ardour's load_preset of '$preset' did not return within $load_budget_s s: the host hangs in the plug-in's preset load"
    fi
}

factory_names=$(timeout 30 "$kelmhost" presets "$bundle" | awk -F '  +' '$3 == "factory" { print $2 }') ||
    fail "kelmhost could not list the factory presets of $bundle"
[ -n "$factory_names" ] || fail "kelmhost lists no factory presets for $bundle"

install_bundle
install_presets
write_checks
scan_bundle
run_ardour "$stage_limit_s" "$here/ardour-load-preset.lua" "$work/session" "$work/checks"
echo "PASS: Ardour loaded '$preset' within $load_budget_s s and reads back its values"
