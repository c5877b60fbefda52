#!/usr/bin/env bash
# Makes the Linux release artefacts from the Release build folder into DIST_DIR:
#   kelmdelay_VERSION_amd64.deb                  the system-wide package (dpkg-deb)
#   KelmDelay-VERSION-linux-x86_64.tar.gz        the same files with install.sh and uninstall.sh
#   KelmDelay-VERSION-linux-x86_64-debug.tar.gz  the debug information of their binaries
#   scripts/package/linux.sh DIST_DIR VERSION
set -euo pipefail
source "$(dirname "$0")/../prepare.sh"
[ $# -eq 2 ] || { echo "usage: $0 DIST_DIR VERSION" >&2; exit 2; }
dist=$1 version=$2
inputs="$root/scripts/package"
work="$build/package"
archive_name="KelmDelay-$version-linux-x86_64"

# Same input, same bytes: every time stamp is the last commit's.
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
export SOURCE_DATE_EPOCH

rm -rf "$work"
mkdir -p "$work/stripped" "$work/debug" "$dist"

fill() { # template: prints it with @VERSION@ and @DATE@ filled in
    sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$(date -R -u -d "@$SOURCE_DATE_EPOCH")/g" "$1"
}

# The binaries ship stripped; their debug information goes where gdb looks for an installed
# file's (/usr/lib/debug plus its path), found through the debug link.
cp -r "$bundle" "$lv2_bundle" "$standalone" "$work/stripped/"
strip_binary() { # path inside stripped/, the path it is installed at
    local binary="$work/stripped/$1" debug_file="$work/debug/usr/lib/debug$2.debug"
    mkdir -p "$(dirname "$debug_file")"
    objcopy --only-keep-debug "$binary" "$debug_file"
    strip --strip-unneeded --remove-section=.comment --remove-section=.note "$binary"
    objcopy --add-gnu-debuglink="$debug_file" "$binary"
}
for library in "$work"/stripped/KelmDelay.vst3/Contents/*/*.so "$work"/stripped/KelmDelay.lv2/*.so; do
    library=${library#"$work/stripped/"}
    case "$library" in
        *.vst3/*) strip_binary "$library" "/usr/lib/vst3/$library" ;;
        *) strip_binary "$library" "/usr/lib/lv2/$library" ;;
    esac
done
strip_binary KelmDelay /usr/bin/KelmDelay

# The launcher's icon in the standard sizes, from the product's emblem.
for size in 16 32 48 64 128 256 512; do
    mkdir -p "$work/icons/hicolor/${size}x$size/apps"
    /usr/bin/convert "$root/resources/images/kelm-moon-1024.png" -resize "${size}x$size" -strip \
        "$work/icons/hicolor/${size}x$size/apps/kelmdelay.png"
done

# Puts every shipped file under a root, in the folders given: the .deb's and the archive's.
lay_out() { # root, vst3 folder, its presets folder, lv2 folder, programs folder, share folder
    local into=$1 vst3=$1/$2 presets=$1/$3 lv2=$1/$4 bin=$1/$5 share=$1/$6
    mkdir -p "$vst3" "$presets" "$lv2" "$bin" "$share/applications" "$share/man/man1"
    cp -r "$work/stripped/KelmDelay.vst3" "$vst3/"
    cp -r "$work/stripped/KelmDelay.lv2" "$lv2/"
    cp "$build"/vstpresets/*.vstpreset "$presets/"
    cp "$work/stripped/KelmDelay" "$bin/"
    cp "$inputs/kelmdelay.desktop" "$share/applications/"
    fill "$inputs/KelmDelay.1.in" | gzip -9n >"$share/man/man1/KelmDelay.1.gz"
    cp -r "$work/icons" "$share/"
    find "$into" -type d -exec chmod 755 {} +
    find "$into" -type f -exec chmod 644 {} +
    chmod 755 "$bin/KelmDelay"
}

# The machine-readable copyright: the code's licence, then each embedded font's from the licence
# file that resources/fonts/README.md names beside it.
font_stanzas() {
    local licence fonts
    for licence in $(sed -n 's/^|.*`\(.*-LICENSE.txt\)` |$/\1/p' "$root/resources/fonts/README.md" | sort -u); do
        fonts=$(sed -n "s/^| \([^ ]*\.ttf\) |.*\`$licence\` |$/resources\/fonts\/\1/p" "$root/resources/fonts/README.md" |
            paste -sd ' ')
        echo "Files: $fonts"
        # The font's own stanza up to its licence's name, without the licence text.
        awk '/^Files: \*$/ { take = 1; next } take { sub(/[ \t]+$/, ""); print } take && /^License:/ { exit }' "$root/resources/fonts/$licence"
        echo
    done
}
licence_text() { # DEP-5 licence name, file: the file's text as that licence's paragraph
    echo "License: $1"
    sed -e 's/^[[:space:]]*$/./' -e 's/^/ /' "$2"
    echo
}
write_copyright() {
    local stanzas
    stanzas=$(font_stanzas)
    awk -v stanzas="$stanzas" '$0 == "@FONT_STANZAS@" { print stanzas; print ""; next } { print }' \
        "$inputs/copyright.in"
    # The fonts' licence text, once, as the Lato package states it.
    awk '/^License: OFL-1.1$/ { take = 1 } take && /^$/ { exit } take' "$root/resources/fonts/Lato-LICENSE.txt"
    echo
    licence_text Expat "$root/third_party/melatonin_blur/LICENSE"
}

# The Debian package.
deb_root="$work/deb"
lay_out "$deb_root" usr/lib/vst3 "usr/share/vst3/presets/Kelm Audio/KelmDelay" usr/lib/lv2 usr/bin usr/share
doc="$deb_root/usr/share/doc/kelmdelay"
mkdir -p "$doc" "$deb_root/DEBIAN"
write_copyright >"$doc/copyright"
fill "$inputs/changelog.in" | gzip -9n >"$doc/changelog.gz"
chmod 644 "$doc"/*
# dpkg-shlibdeps wants a source package around the binaries it is run on.
mkdir -p "$work/shlibdeps/debian"
printf 'Source: kelmdelay\n\nPackage: kelmdelay\nArchitecture: amd64\n' >"$work/shlibdeps/debian/control"
depends=$(cd "$work/shlibdeps" && dpkg-shlibdeps -O \
    -e"$deb_root/usr/lib/vst3/KelmDelay.vst3/Contents/x86_64-linux/KelmDelay.so" \
    $(printf -- '-e%s ' "$deb_root"/usr/lib/lv2/KelmDelay.lv2/*.so) -e"$deb_root/usr/bin/KelmDelay" |
    sed -n 's/^shlibs:Depends=//p')
installed_size=$(du -sk --exclude=DEBIAN "$deb_root" | cut -f1)
fill "$inputs/control.in" | sed -e "s/@DEPENDS@/$depends/" -e "s/@INSTALLED_SIZE@/$installed_size/" \
    >"$deb_root/DEBIAN/control"
(cd "$deb_root" && find usr -type f -printf '%P\n' | sort | sed 's|^|usr/|' | xargs -d '\n' md5sum) \
    >"$deb_root/DEBIAN/md5sums"
chmod 644 "$deb_root/DEBIAN"/*
dpkg-deb --root-owner-group -Zxz --build "$deb_root" "$dist/kelmdelay_${version}_amd64.deb"

# The archive: the same files in the user's own folders' shape, with its installer.
archive_root="$work/archive/$archive_name"
lay_out "$archive_root" vst3 "vst3/presets/Kelm Audio/KelmDelay" lv2 bin share
cp "$doc/copyright" "$archive_root/"
fill "$inputs/install.sh.in" >"$archive_root/install.sh"
cp "$inputs/uninstall.sh" "$archive_root/"
chmod 755 "$archive_root/install.sh" "$archive_root/uninstall.sh"

pack() { # folder, archive: a tar.gz of the folder's contents under its name, the same on every run
    tar -C "$(dirname "$1")" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
        -cf - "$(basename "$1")" | gzip -9n >"$2"
}
pack "$archive_root" "$dist/$archive_name.tar.gz"
mv "$work/debug" "$work/$archive_name-debug"
find "$work/$archive_name-debug" -type f -exec chmod 644 {} +
pack "$work/$archive_name-debug" "$dist/$archive_name-debug.tar.gz"

ls -l "$dist"
