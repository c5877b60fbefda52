#!/usr/bin/env bash
# Checks the release artefacts that scripts/package.sh made in dist/, on this machine, as root:
# the .deb installed by dpkg and by apt puts every file in place, its stripped plug-ins render
# what the build folder's do, removing it leaves none of its files, lintian finds no error; the
# archive's install.sh and uninstall.sh leave a home as it was; no debug information ships.
set -euo pipefail
source "$(dirname "$0")/prepare.sh"
version=$(cat "$root/VERSION")
dist="$root/dist"
deb="$dist/kelmdelay_${version}_amd64.deb"
archive="$dist/KelmDelay-$version-linux-x86_64"
kelmhost="$build/tools/kelmhost/kelmhost"
lv2_uri=https://kelm.audio/plugins/KelmDelay
[ "$(id -u)" -eq 0 ] || { echo "$0 installs packages: run it as root" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# An empty home hides the user's own ~/.lv2 from kelmhost's LV2 look-up.
render_lv2() { # out, LV2_PATH
    mkdir -p "$scratch/lv2-home"
    HOME="$scratch/lv2-home" LV2_PATH=$2 "$kelmhost" render "$lv2_uri" --out "$1" >/dev/null
}
same_sound() { python3 "$root/scripts/output-checks.py" same-sound "$1" "$2" 1e-6; }

echo "-- no debug information in the packages, a debug link in each binary"
mkdir -p "$scratch/deb" "$scratch/archive" "$scratch/debug"
dpkg-deb -x "$deb" "$scratch/deb"
tar -xzf "$archive.tar.gz" -C "$scratch/archive"
tar -xzf "$archive-debug.tar.gz" -C "$scratch/debug"
binaries=$(find "$scratch/deb" "$scratch/archive" -type f \( -name '*.so' -o -name KelmDelay \))
[ "$(echo "$binaries" | wc -l)" -ge 6 ] || fail "expected the three binaries in both packages: $binaries"
! find "$scratch/deb" "$scratch/archive" -name '*.debug' | grep . || fail "debug files inside a package"
for binary in $binaries; do
    sections=$(readelf -S --wide "$binary")
    ! grep -q '\.debug_info\|\.symtab' <<<"$sections" || fail "$binary is not stripped"
    link=$(readelf --string-dump=.gnu_debuglink "$binary" | sed -n 's/^ *\[ *0\] *//p')
    installed=${binary#"$scratch/deb"}
    if [ "$installed" != "$binary" ]; then
        debug_file="$scratch/debug/KelmDelay-$version-linux-x86_64-debug/usr/lib/debug$(dirname "$installed")/$link"
        # Read whole before grep: grep -q leaving early would fail readelf with SIGPIPE under pipefail.
        debug_sections=$(readelf -S --wide "$debug_file" 2>/dev/null || true)
        grep -q '\.debug_info' <<<"$debug_sections" || fail "no debug information beside $installed"
    fi
done

echo "-- the copyright names the code's licence and every embedded font's"
copyright="$scratch/deb/usr/share/doc/kelmdelay/copyright"
grep -qx 'License: GPL-3+' "$copyright" || fail "the copyright does not name GPL-3+"
for font in "$root"/resources/fonts/*.ttf; do
    grep -A9 "^Files:.* resources/fonts/$(basename "$font")\( \|$\)" "$copyright" | sed "/^$/q" | grep -qx 'License: OFL-1.1' ||
        fail "the copyright does not name the licence of $(basename "$font")"
done
cmp -s "$copyright" "$scratch/archive/KelmDelay-$version-linux-x86_64/copyright" || fail "the archive's copyright differs"

echo "-- lintian"
lintian --fail-on error "$deb" || fail "lintian reports errors"

echo "-- the build folder's renders, before anything is installed"
dpkg -r kelmdelay >/dev/null 2>&1 || true
"$kelmhost" render "$bundle" --out "$scratch/vst3-build.wav" >/dev/null
render_lv2 "$scratch/lv2-build.wav" "$(dirname "$lv2_bundle")"

presets=$(cd "$build/vstpresets" && ls ./*.vstpreset | sed 's|^\./||')
[ "$(echo "$presets" | wc -l)" -eq 19 ] || fail "expected 19 factory presets in the build"
expected_files() {
    echo /usr/lib/vst3/KelmDelay.vst3/Contents/x86_64-linux/KelmDelay.so
    echo /usr/lib/vst3/KelmDelay.vst3/Contents/Resources/moduleinfo.json
    echo /usr/lib/lv2/KelmDelay.lv2/manifest.ttl
    echo /usr/lib/lv2/KelmDelay.lv2/dsp.ttl
    echo /usr/lib/lv2/KelmDelay.lv2/presets.ttl
    echo /usr/bin/KelmDelay
    echo /usr/share/applications/kelmdelay.desktop
    echo /usr/share/icons/hicolor/48x48/apps/kelmdelay.png
    echo /usr/share/icons/hicolor/256x256/apps/kelmdelay.png
    echo /usr/share/man/man1/KelmDelay.1.gz
    echo /usr/share/doc/kelmdelay/copyright
    echo /usr/share/doc/kelmdelay/changelog.gz
    sed 's|^|/usr/share/vst3/presets/Kelm Audio/KelmDelay/|' <<<"$presets"
}

check_installed() { # how it was installed
    echo "-- installed by $1: every file in place, the same renders"
    local listed file
    listed=$(dpkg -L kelmdelay)
    while IFS= read -r file; do
        [ -f "$file" ] || fail "$file missing"
        grep -qxF "$file" <<<"$listed" || fail "$file not listed by dpkg -L"
    done < <(expected_files)
    [ -x /usr/bin/KelmDelay ] || fail "/usr/bin/KelmDelay is not executable"
    ls /usr/lib/lv2/KelmDelay.lv2/*.so >/dev/null || fail "no LV2 library"
    "$kelmhost" render /usr/lib/vst3/KelmDelay.vst3 --out "$scratch/vst3-installed.wav" >/dev/null
    same_sound "$scratch/vst3-build.wav" "$scratch/vst3-installed.wav"
    render_lv2 "$scratch/lv2-installed.wav" ""
    same_sound "$scratch/lv2-build.wav" "$scratch/lv2-installed.wav"
}

# dpkg keeps a folder another package owns or that holds others' files; every file goes.
check_removed() {
    echo "-- removed: none of its files left"
    local listed path
    listed=$(dpkg -L kelmdelay)
    dpkg -r kelmdelay
    while IFS= read -r path; do
        if [ -d "$path" ]; then
            [ -n "$(ls -A "$path")" ] || dpkg-query -S "$path" >/dev/null 2>&1 ||
                fail "empty folder $path left behind"
        elif [ -e "$path" ] || [ -L "$path" ]; then
            fail "$path left behind"
        fi
    done <<<"$listed"
}

dpkg -i "$deb"
check_installed "dpkg -i"
check_removed
apt-get install -y -qq "$deb"
check_installed "apt-get install"
check_removed

echo "-- the archive's install.sh and uninstall.sh in a scratch home"
home="$scratch/home"
# The user's own plug-ins, presets and programs beside ours must stay.
mkdir -p "$home/.vst3/Other.vst3" "$home/.vst3/presets/Kelm Audio/Other" "$home/.local/bin" "$home/.local/share"
echo other >"$home/.local/bin/other"
listing() { (cd "$home" && find . -printf '%p %y %m %s\n' | sort); }
before=$(listing)
unpacked="$scratch/archive/KelmDelay-$version-linux-x86_64"
HOME="$home" "$unpacked/install.sh" >/dev/null
[ -x "$home/.local/bin/KelmDelay" ] || fail "the standalone program is not installed"
[ "$(ls "$home/.vst3/presets/Kelm Audio/KelmDelay" | wc -l)" -eq 19 ] || fail "the presets are not installed"
[ -f "$home/.local/share/applications/kelmdelay.desktop" ] || fail "the launcher is not installed"
"$kelmhost" render "$home/.vst3/KelmDelay.vst3" --out "$scratch/vst3-home.wav" >/dev/null
same_sound "$scratch/vst3-build.wav" "$scratch/vst3-home.wav"
render_lv2 "$scratch/lv2-home.wav" "$home/.lv2"
same_sound "$scratch/lv2-build.wav" "$scratch/lv2-home.wav"
# Installing twice (an update) is as good as once.
HOME="$home" "$unpacked/install.sh" >/dev/null
HOME="$home" "$unpacked/uninstall.sh" >/dev/null
after=$(listing)
[ "$before" = "$after" ] || fail "the home differs after uninstall.sh: $(diff <(echo "$before") <(echo "$after"))"
echo "package checks passed"
