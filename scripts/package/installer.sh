# Sourced by scripts/package/windows.sh and test-windows-installer.sh: gathers the files of the
# Windows installer and makes it with makensis from KelmDelay.nsi. Needs prepare.sh.

# The product's name, vendor or website as the Windows build wrote them from CMakeLists.txt.
product_info() {
    sed -n "s/^constexpr const char\* $1 = \"\(.*\)\";$/\1/p" "$windows_build/generated/ProductInfo.h"
}

# stage_installer STAGE: the Windows build's bundle, the factory presets and the licence, as the
# installer takes them. The preset files are the Linux build's (only it runs the tool that writes
# them); they are the same on both systems.
stage_installer() {
    local stage=$1
    rm -rf "$stage"
    mkdir -p "$stage/presets"
    cp -a "$windows_build/$bundle_path" "$stage/"
    cp "$build/vstpresets/"*.vstpreset "$stage/presets/"
    cp "$root/LICENSE" "$stage/LICENSE.txt"
}

# make_installer STAGE VERSION OUTFILE: the installer of what STAGE holds, as that version.
make_installer() {
    local stage=$1 version=$2 outfile=$3 preset
    # Both sections go through the same list: the uninstaller deletes exactly the presets the
    # installer wrote. NSIS reads $ as a variable.
    {
        echo '!macro FactoryPresets action'
        for preset in "$stage/presets/"*.vstpreset; do
            preset=$(basename "$preset")
            echo "    !insertmacro \${action} \"${preset//\$/\$\$}\""
        done
        echo '!macroend'
    } >"$stage/presets.nsh"
    makensis -V2 -NOCD -DPRODUCT="$(product_info name)" -DVENDOR="$(product_info vendor)" \
        -DWEBSITE="$(product_info website)" -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$outfile" \
        "$root/scripts/package/KelmDelay.nsi"
}
