#!/usr/bin/env bash
# Runs the Windows build under Wine: its tests, then kelmhost.exe on the Windows bundle checked
# against the Linux build (same classes, also in the bundle's moduleinfo.json, the module's
# version resource, same sound, states that travel both ways, the freeze report and the editor).
# Needs both builds (scripts/windows.sh and build/) and an X display; scripts/test.sh runs it
# under a private virtual one.
set -euo pipefail
source "$(dirname "$0")/prepare.sh"

windows_bundle="$windows_build/$bundle_path"
windows_kelmhost="$windows_build/tools/kelmhost/kelmhost.exe"
linux_bundle="$bundle"
linux_kelmhost="$build/tools/kelmhost/kelmhost"

if [ -z "${DISPLAY:-}" ]; then
    echo "wine-tests.sh needs an X display (run it under xvfb-run)" >&2
    exit 2
fi

work=$(mktemp -d)
source "$root/scripts/wine-checks.sh"
source "$root/scripts/freeze-checks.sh"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

wine_kelmhost() { wine "$windows_kelmhost" "$@" | tr -d '\r'; }

# A window-opening run starts with a fresh wineserver, so nothing of an earlier run lingers.
fresh_wineserver() { wineserver -k 2>/dev/null || true; }

echo "== Windows tests under Wine"
fresh_wineserver
# Of the every-float sweeps, only the one against the system's own tanh can find anything here
# that the Linux run has not: the others compare our arithmetic with itself, compiled alike.
ctest --test-dir "$windows_build" --output-on-failure -j"$(nproc)" -E 'PairedFastTanhEqualsTheFloatOneForEveryFloat'

echo "== kelmhost.exe under Wine against the Linux build"
settings=(--set time=180 --set feedback=70 --set tone=4000 --set pingpong=on --set mix=50)

classes_match() {
    # The bundle's path differs; the classes and the parameters must not.
    local windows
    windows=$(wine_kelmhost info "$(windows_path "$windows_bundle")" | tail -n +2)
    diff <(echo "$windows") <("$linux_kelmhost" info "$linux_bundle" | tail -n +2) &&
        [ "$(grep -c ' Class  *KelmDelay ' <<<"$windows")" -eq 3 ]
}
check "info lists the same classes and parameters" classes_match

# The moduleinfo.json that hosts read instead of loading the module: JSON (Python's reader takes
# nothing else) that lists the classes kelmhost finds in the module, in its order and words, as
# the version in VERSION. The Linux build writes the same file.
version=$(head -n 1 "$root/VERSION")
moduleinfo="Contents/Resources/moduleinfo.json"
moduleinfo_lists_the_classes() {
    local listed
    listed=$(wine_kelmhost info "$(windows_path "$windows_bundle")" | sed -n '/^Classes$/,/^$/p' | tail -n +3)
    python3 - "$windows_bundle/$moduleinfo" "$version" "$listed" <<'EOF'
import json, re, sys
info = json.load(open(sys.argv[1]))
version = sys.argv[2]
listed = [tuple(re.split(" {2,}", line.strip())) for line in sys.argv[3].splitlines() if line.strip()]
written = [(str(index), c["Category"], c["Name"], "|".join(c.get("Sub Categories", [])) or "(none)",
            " ".join(c["CID"][group:group + 8] for group in range(0, 32, 8)))
           for index, c in enumerate(info["Classes"])]
problems = [] if listed == written and len(listed) == 3 else [f"kelmhost lists {listed}, the file {written}"]
problems += [f"version {v}" for v in [info["Version"]] + [c["Version"] for c in info["Classes"]] if v != version]
if info["Name"] != "KelmDelay" or info["Factory Info"]["Vendor"] != "Kelm Audio":
    problems.append(f"name {info['Name']}, vendor {info['Factory Info']['Vendor']}")
if info["Compatibility"] != []:
    problems.append(f"compatibility {info['Compatibility']}")
print(*problems, sep="\n")
sys.exit(1 if problems else 0)
EOF
}
check "the bundle's moduleinfo.json lists the module's classes" moduleinfo_lists_the_classes
check "the Windows bundle's moduleinfo.json is the Linux bundle's" cmp "$windows_bundle/$moduleinfo" "$linux_bundle/$moduleinfo"

# Explorer's details of the module, from its version resource.
version_resource_names_the_product() {
    local resource key value
    resource=$(x86_64-w64-mingw32-windres -i "$windows_bundle/Contents/x86_64-win/KelmDelay.vst3" -O rc) || return 1
    grep -q "^ *FILEVERSION ${version//./, }, 0$" <<<"$resource" &&
        grep -q "^ *PRODUCTVERSION ${version//./, }, 0$" <<<"$resource" || { echo "$resource"; return 1; }
    while IFS='=' read -r key value; do
        grep -qxF "      VALUE \"$key\", \"$value\"" <<<"$resource" || { echo "no $key $value in:"; echo "$resource"; return 1; }
    done <<<"CompanyName=Kelm Audio
ProductName=KelmDelay
OriginalFilename=KelmDelay.vst3
FileVersion=$version
ProductVersion=$version"
}
check "the module's version resource names the product and its version" version_resource_names_the_product

# Both renders of the same settings, sample by sample.
renders_match() {
    local options=(--impulse --seconds 2 --sr 48000 --bpm 120 "${settings[@]}")
    wine_kelmhost render "$(windows_path "$windows_bundle")" --out "$(windows_path "$work/windows.wav")" \
        "${options[@]}" >/dev/null &&
        "$linux_kelmhost" render "$linux_bundle" --out "$work/linux.wav" "${options[@]}" >/dev/null &&
        python3 "$root/scripts/output-checks.py" same-sound "$work/windows.wav" "$work/linux.wav"
}
check "render gives the Linux build's output" renders_match

# A state saved by one system restores to the same values on the other.
state_travels() {
    local from=$1
    wine_kelmhost state "$(windows_path "$windows_bundle")" --save "$(windows_path "$work/windows.state")" \
        "${settings[@]}" >/dev/null &&
        "$linux_kelmhost" state "$linux_bundle" --save "$work/linux.state" "${settings[@]}" >/dev/null || return 1
    local restored_here restored_there
    if [ "$from" = windows ]; then
        restored_here=$(wine_kelmhost state "$(windows_path "$windows_bundle")" --load "$(windows_path "$work/windows.state")" | tail -n +2)
        restored_there=$("$linux_kelmhost" state "$linux_bundle" --load "$work/windows.state" | tail -n +2)
    else
        restored_here=$("$linux_kelmhost" state "$linux_bundle" --load "$work/linux.state" | tail -n +2)
        restored_there=$(wine_kelmhost state "$(windows_path "$windows_bundle")" --load "$(windows_path "$work/linux.state")" | tail -n +2)
    fi
    [ -n "$restored_here" ] && [ "$restored_here" = "$restored_there" ] && grep -q "180 ms" <<<"$restored_there"
}
check "a state saved on Windows restores on Linux" state_travels windows
check "a state saved on Linux restores on Windows" state_travels linux

# The editor held frozen for longer than the watchdog allows, by a kelmhost.exe stripped as the
# plug-in's DLL is: one German report whose every frame says where it lies in its module, read
# back through kelmhost.exe's debug file to the functions that held the thread, and a minidump.
# The hold outlasts the report's first reading of the symbols, which takes seconds under Wine
# (ten and more on a busy machine).
freeze_is_reported() {
    fresh_wineserver
    strip_copy "$windows_kelmhost" "$work/kelmhost.exe"
    wine "$work/kelmhost.exe" snapshot "$(windows_path "$windows_bundle")" --out "$(windows_path "$work/frozen.png")" \
        --freeze 25 >/dev/null || return 1
    # The earlier runs left logs of their own beside it; this one is the newest.
    local log
    log=$(ls -t "$appdata/Kelm Audio/diag/"KelmDelay-*.log | head -n 1)
    local text
    text=$(tr -d '\r' <"$log")
    [ "$(grep -c $'\r$' "$log")" -eq "$(wc -l <"$log")" ] || { echo "log lines do not end in CR LF"; return 1; }
    grep -q "!!! FREEZE DETECTED: UI-Thread seit [0-9]* ms ohne Herzschlag (Audio vor [0-9]* ms, Editoren 1)" <<<"$text" &&
        grep -q -- "--- Stack Thread [0-9]* ---" <<<"$text" &&
        grep -q "!!! Freeze-Daten geschrieben" <<<"$text" || { echo "$text" | head -n 60; return 1; }
    report_reads_back "$log" "$work/kelmhost.exe.debug" \
        holdMessageThread 'kelm::kelmhost::SnapshotCommand::run' || return 1
    local dump
    dump=$(sed -n 's/.*Minidump: C:\\users\\[^\\]*\\AppData\\Roaming\\Kelm Audio\\diag\\\(freeze-KelmDelay-[0-9]*-[0-9]*\.dmp\)$/\1/p' <<<"$text")
    [ -n "$dump" ] && [ "$(head -c 4 "$appdata/Kelm Audio/diag/$dump")" = "MDMP" ]
}
check "a frozen editor writes the German report and a minidump" freeze_is_reported

# The editor at its base size; the image stays in the Windows build folder for a look.
editor_shows() {
    fresh_wineserver
    wine_kelmhost snapshot "$(windows_path "$windows_bundle")" --out "$(windows_path "$windows_build/editor-wine.png")" \
        >/dev/null &&
        python3 "$root/scripts/output-checks.py" editor-image "$windows_build/editor-wine.png" 640 496
}
check "snapshot shows the editor" editor_shows

echo "kelmhost under Wine: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
