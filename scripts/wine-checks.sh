# Sourced by the scripts that check Windows programs under Wine: a private Wine prefix per run in
# "$work/prefix", copied from a template that wineboot makes once per Wine version (wineboot
# takes about half a minute, the copy about a second), and one PASS or FAIL line per check.
# Needs prepare.sh and $work.
template="${XDG_CACHE_HOME:-$HOME/.cache}/kelmdelay/wine-prefix-$(dpkg-query -W -f='${Version}' wine64)"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$template/.complete" ]; then
    rm -rf "$template"
    WINEPREFIX="$template" wineboot --init >/dev/null 2>&1
    WINEPREFIX="$template" wineserver --wait
    touch "$template/.complete"
fi
export WINEPREFIX="$work/prefix"
cp -a "$template" "$WINEPREFIX"

# The prefix's own user folder, where the plug-in writes its files under Wine.
appdata="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming"

windows_path() { echo "Z:${1//\//\\}"; }

passed=0
failed=0
check() { # name, command...
    local name=$1
    shift
    if "$@"; then
        echo "PASS $name"
        passed=$((passed + 1))
    else
        echo "FAIL $name"
        failed=$((failed + 1))
    fi
}
