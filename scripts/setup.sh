#!/usr/bin/env bash
# Installs the Debian packages a job needs; safe to run again.
#   scripts/setup.sh build   what building the plug-in, kelmhost and the demo render need
#   scripts/setup.sh test    that, and what the tests, validators, benchmarks and the Windows build need
set -euo pipefail
need="${1:-test}"

build_packages=(
    build-essential cmake ninja-build ccache pkg-config
    # Applies the mends in cmake/juce-patches/ to the build's copy of JUCE.
    patch
    juce-modules-source
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
    libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev libflac-dev libvorbis-dev libogg-dev
    libunwind-dev
    # The standalone program's audio: ALSA, and JACK's headers (JUCE loads libjack when it runs).
    libasound2-dev libjack-jackd2-dev
)
test_packages=(
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth fontconfig-config fonts-dejavu-core fonts-manrope
    # The standalone program's tests click its window through the X server's test extension.
    libxtst-dev
    clang libclang-rt-14-dev valgrind gdb binutils python3
    # The desktop settings tool that JUCE would start from inside a host; the process-start test
    # needs it present to show that nothing starts it.
    libglib2.0-bin
    # The standard validators, built from ../shared/tools/validators by scripts/validate.sh.
    ladspa-sdk libxcomposite-dev libfontconfig1-dev
    # The peer of the benchmark against another delay; lilv also lists the LV2 bundle to its tests.
    calf-plugins liblilv-dev
    # lv2_validate and the sord_validate it runs check the LV2 bundle's description.
    lv2-dev sordi
    # The DAW the end-to-end preset test drives headless (tests/daw/).
    ardour
    # The Windows build (scripts/windows.sh) and its runs under Wine (scripts/wine-tests.sh).
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 dpkg-dev
    # The release packages (scripts/package.sh): the icon's sizes, the package's own checks.
    imagemagick lintian
    # The Windows installer (scripts/package/windows.sh): makensis, zip for its debug files and
    # unzip for its check.
    nsis zip unzip
)

case "$need" in
    build) packages=("${build_packages[@]}") ;;
    test) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: $0 build|test" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

# The Windows build compiles libpng and libjpeg from Debian's source packages (apt-get source),
# which needs the source entries beside the binary ones.
update_index=false
if [ "$need" = test ] && ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    else
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
            "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/debian-src.list >/dev/null
    fi
    update_index=true
fi

if [ ${#missing[@]} -gt 0 ] || $update_index; then
    "${sudo_cmd[@]}" apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
