#!/usr/bin/env bash
# Checks the Windows installer that scripts/package/windows.sh wrote into DIST_DIR, under Wine in
# a private prefix, as an administrator installs, upgrades and removes it:
#   scripts/package/test-windows-installer.sh DIST_DIR
# Needs the Windows build (kelmhost.exe and the bundle it renders against), the Linux build's
# factory presets and an X display (scripts/test.sh runs it under a private virtual one).
set -euo pipefail
source "$(dirname "$0")/../prepare.sh"
source "$root/scripts/package/installer.sh"

if [ $# -ne 1 ]; then
    echo "usage: $0 DIST_DIR" >&2
    exit 2
fi
if [ -z "${DISPLAY:-}" ]; then
    echo "test-windows-installer.sh needs an X display (run it under xvfb-run)" >&2
    exit 2
fi
dist=$(cd "$1" && pwd)
product=$(product_info name)
vendor=$(product_info vendor)
version=$(product_info version)
setup="$dist/$product-$version-win64-setup.exe"
debug_zip="$dist/$product-$version-win64-debug.zip"
for file in "$setup" "$debug_zip"; do
    [ -f "$file" ] || { echo "no $file: make it with scripts/package/windows.sh" >&2; exit 2; }
done

work=$(mktemp -d)
source "$root/scripts/wine-checks.sh"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

# Where an installer for every user must put things on 64-bit Windows.
drive_c="$WINEPREFIX/drive_c"
vst3_folder="$drive_c/Program Files/Common Files/VST3"
preset_folder="$drive_c/ProgramData/VST3 Presets/$vendor/$product"
install_dir="$drive_c/Program Files/$vendor/$product"
installed_bundle="$vst3_folder/$product.vst3"
installed_binary="$installed_bundle/Contents/x86_64-win/$product.vst3"
uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
user_folder="$appdata/$vendor"
built_bundle="$windows_build/$bundle_path"

# A Windows program to its end and every process it started (the uninstaller runs on from a copy
# of itself), bounded; prints how long that took.
run_to_end() {
    local label=$1 started
    shift
    started=$(date +%s.%N)
    timeout 120 wine "$@" && timeout 120 wineserver --wait || return 1
    echo "  $label under Wine: $(echo "$(date +%s.%N) $started" | awk '{ printf "%.1f", $1 - $2 }') s"
}

reg_value() {
    wine reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}

# Every file under a folder by its path and content; empty for a missing folder.
files_in() { [ ! -d "$1" ] || (cd "$1" && find . -type f -print0 | sort -z | xargs -0 -r md5sum); }
names_in() { [ ! -d "$1" ] || (cd "$1" && find . -type f | sort); }

# The whole drive but Wine's own folder and the temporary files (where the uninstaller's copy of
# itself waits for the next start of Windows to be deleted).
drive_listing() {
    (cd "$drive_c" && find . -path ./windows -prune -o -path "./users/*/Temp" -prune -o -print | sort)
}

# The bundle's files are the build's, its binary stripped; its moduleinfo.json, the presets and
# the licence byte for byte.
installed_as_built() {
    diff <(names_in "$built_bundle") <(names_in "$installed_bundle") &&
        cmp "$built_bundle/Contents/Resources/moduleinfo.json" "$installed_bundle/Contents/Resources/moduleinfo.json" &&
        diff <(files_in "$build/vstpresets" | grep '\.vstpreset$') <(files_in "$preset_folder") &&
        diff <(names_in "$install_dir") <(printf '%s\n' ./LICENSE.txt ./Uninstall.exe) &&
        cmp "$root/LICENSE" "$install_dir/LICENSE.txt"
}

registered() {
    local expected_version=$1 program='"C:\Program Files\'"$vendor\\$product"'\Uninstall.exe"'
    [ "$(reg_value DisplayVersion)" = "$expected_version" ] &&
        [ "$(reg_value Publisher)" = "$vendor" ] &&
        [[ "$(reg_value DisplayName)" == "$product $expected_version"* ]] &&
        [ "$(reg_value InstallLocation)" = "C:\\Program Files\\$vendor\\$product" ] &&
        [ "$(reg_value UninstallString)" = "$program" ] &&
        [ "$(reg_value QuietUninstallString)" = "$program /S" ] &&
        [ $(($(reg_value EstimatedSize))) -gt 0 ]
}

echo "== The Windows installer under Wine: $(basename "$setup"), $(stat -c %s "$setup") bytes"

asks_for_administrator() { grep -aq 'level="requireAdministrator"' "$setup"; }
check "the installer asks for administrator rights" asks_for_administrator

# Another vendor's plug-in and presets in the shared folders: no business of ours.
mkdir -p "$vst3_folder/Other.vst3/Contents" "$drive_c/ProgramData/VST3 Presets/Other Vendor/Other"
echo other >"$vst3_folder/Other.vst3/Contents/file.txt"
echo other >"$drive_c/ProgramData/VST3 Presets/Other Vendor/Other/Other.vstpreset"
drive_before=$(drive_listing)

installs() { run_to_end "silent install" "$setup" /S && installed_as_built; }
check "a silent install puts the bundle, every factory preset and the licence in place" installs
check "the uninstaller is registered for version $version" registered "$version"

# Only the debug link stays in the installed binary; its debug information is in the zip beside
# the installer.
# Read whole before grep: grep -q may stop reading early, and pipefail would count the writer's end.
has_section() {
    local sections
    sections=$(x86_64-w64-mingw32-objdump -h "$1" | awk '{ print $2 }')
    grep -q "$2" <<<"$sections"
}
debug_info_beside() {
    ! has_section "$installed_binary" '^\.debug_' || return 1
    unzip -q -o "$debug_zip" -d "$work/debug"
    local debug_file="$work/debug/$product.vst3.debug"
    has_section "$debug_file" '^\.debug_info$' &&
        x86_64-w64-mingw32-objcopy --dump-section .gnu_debuglink="$work/debuglink" "$installed_binary" "$work/scratch" &&
        python3 - "$work/debuglink" "$debug_file" <<'EOF'
import os, struct, sys, zlib
link = open(sys.argv[1], "rb").read()
name = link[:link.index(b"\0")].decode()
crc = struct.unpack("<I", link[-4:])[0]
sys.exit(0 if name == os.path.basename(sys.argv[2]) and crc == zlib.crc32(open(sys.argv[2], "rb").read()) else 1)
EOF
}
check "the installed binary is stripped and the debug zip holds its debug file" debug_info_beside

# The user's own preset and window scale, saved while the plug-in is installed.
mkdir -p "$user_folder/$product/Presets"
printf '<?xml version="1.0"?>\n<KelmPreset/>\n' >"$user_folder/$product/Presets/Mine.kelmpreset"
echo 1.5 >"$user_folder/$product/ui-scale.txt"
user_files=$(files_in "$user_folder")

uninstalls_only_its_own() {
    # As the installed-programs list runs it.
    local program
    program=$(reg_value QuietUninstallString | sed -n 's/^"\(.*\)" \/S$/\1/p')
    [ -n "$program" ] && run_to_end "silent uninstall" "$program" /S || return 1
    ! wine reg query "$uninstall_key" >/dev/null 2>&1 &&
        [ "$(files_in "$user_folder")" = "$user_files" ] &&
        diff <(echo "$drive_before") <(drive_listing | grep -v "^\./users/[^/]*/AppData/Roaming/$vendor\(/\|$\)")
}
check "a silent uninstall removes every file and the key of the installer, the user's files stay" uninstalls_only_its_own

# An older version whose bundle had a file the new one lacks, with a preset since retired, and a
# file copied into the installed bundle by hand.
older=0.9.0
older_stage="$work/older"
stage_installer "$older_stage"
echo stale >"$older_stage/$product.vst3/Contents/x86_64-win/stale.txt"
cp "$older_stage/presets/Default.vstpreset" "$older_stage/presets/Retired.vstpreset"
make_installer "$older_stage" "$older" "$work/older-setup.exe" >/dev/null
upgrades() {
    run_to_end "silent install of $older" "$work/older-setup.exe" /S &&
        [ -f "$installed_bundle/Contents/x86_64-win/stale.txt" ] && [ -f "$preset_folder/Retired.vstpreset" ] &&
        registered "$older" || { echo "the older version did not install"; return 1; }
    echo by hand >"$installed_bundle/Contents/copied.txt"
    run_to_end "silent install over $older" "$setup" /S && installed_as_built && registered "$version"
}
check "installing over an older version leaves none of its files" upgrades

twice() { run_to_end "silent install again" "$setup" /S && installed_as_built && registered "$version"; }
check "installing the same version again leaves the same files" twice

# A host loads the installed bundle and hears what the build's bundle plays.
windows_kelmhost="$windows_build/tools/kelmhost/kelmhost.exe"
renders_as_built() {
    local options=(--impulse --seconds 2 --sr 48000 --bpm 120 --set time=180 --set feedback=70 --set pingpong=on)
    timeout 120 wine "$windows_kelmhost" render "C:\\Program Files\\Common Files\\VST3\\$product.vst3" \
        --out "$(windows_path "$work/installed.wav")" "${options[@]}" >/dev/null &&
        timeout 120 wine "$windows_kelmhost" render "$(windows_path "$built_bundle")" \
            --out "$(windows_path "$work/built.wav")" "${options[@]}" >/dev/null &&
        cmp "$work/installed.wav" "$work/built.wav"
}
check "kelmhost.exe renders through the installed bundle as through the build's" renders_as_built

echo "Windows installer under Wine: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
