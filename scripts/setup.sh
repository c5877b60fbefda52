#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need. Safe to run again.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    juce-modules-source
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
    libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev libflac-dev libvorbis-dev libogg-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth fontconfig-config fonts-dejavu-core fonts-manrope
    clang libclang-rt-14-dev valgrind gdb
    libunwind-dev
    binutils
    # The standard validators, built from ../shared/tools/validators by scripts/validate.sh.
    ladspa-sdk libasound2-dev libxcomposite-dev libfontconfig1-dev
    # The peer of the benchmark against another delay.
    calf-plugins liblilv-dev
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
