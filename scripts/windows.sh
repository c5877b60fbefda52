#!/usr/bin/env bash
# Cross-builds the plug-in, kelmhost and the tests for 64-bit Windows into build-windows/.
# libpng and libjpeg are built from Debian's own source packages once and kept outside the
# clone, so fresh clones (CI) reuse them.
set -euo pipefail
source "$(dirname "$0")/prepare.sh"

toolchain="$root/cmake/MingwW64Toolchain.cmake"
deps_root="${XDG_CACHE_HOME:-$HOME/.cache}/kelmdelay/mingw-w64"
mingw_root=/usr/x86_64-w64-mingw32
compiler=x86_64-w64-mingw32-g++-posix

# Fetches a Debian source package, newest version first, falling back to older ones when a
# mirror no longer serves the newest. A folder is a package's installed sources, used as it is.
fetch_source() {
    local package=$1 into=$2 version
    if [ -d "$package" ]; then
        echo "$package"
        return
    fi
    mkdir -p "$into"
    for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -rV); do
        if (cd "$into" && apt-get source -qq "$package=$version" >/dev/null 2>&1); then
            find "$into" -mindepth 1 -maxdepth 1 -type d
            return
        fi
    done
    echo "cannot fetch the Debian source of $package" >&2
    return 1
}

# Builds a static MinGW library from a Debian source package into the cache, again only when the
# recipe (these arguments, the toolchain file, the compiler) changes. The folder keeps its name,
# so the objects that include its headers stay valid in ccache. The second argument names
# private headers that Debian's -dev package installs as well.
build_dependency() {
    local package=$1 extra_headers=$2
    shift 2
    local recipe
    recipe=$({ printf '%s\n' "$extra_headers" "$@"; cat "$toolchain"; "$compiler" --version; } | sha256sum)
    local prefix="$deps_root/$(basename "$package")"
    if [ "$(cat "$prefix/.recipe" 2>/dev/null)" = "$recipe" ]; then
        echo "$prefix"
        return
    fi

    local work
    work=$(mktemp -d)
    local source
    source=$(fetch_source "$package" "$work")
    rm -rf "$prefix"
    echo "Building $(basename "$package") for Windows into $prefix" >&2
    {
        cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -Wno-dev \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" "$@" &&
            cmake --build "$work/build" -j"$(nproc)" &&
            cmake --install "$work/build"
    } >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; return 1; }
    for header in $extra_headers; do
        cp "$source/$header" "$prefix/include/"
    done
    rm -rf "$work"
    echo "$recipe" >"$prefix/.recipe"
    echo "$prefix"
}

# Clones built side by side share the cache: one of them builds a dependency, the others wait.
mkdir -p "$deps_root"
exec {cache_lock}>"$deps_root/.lock"
flock "$cache_lock"

zlib_args=(-DZLIB_INCLUDE_DIR="$mingw_root/include" -DZLIB_LIBRARY="$mingw_root/lib/libz.a")
png_prefix=$(build_dependency libpng1.6 "" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF "${zlib_args[@]}")
# JUCE's JPEG reader includes libjpeg's internal declarations, as Debian's libjpeg-dev allows.
jpeg_prefix=$(build_dependency libjpeg-turbo jpegint.h -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
    -DWITH_TURBOJPEG=OFF)
# JUCE includes jpeglib.h inside a namespace of its own, after windows.h declared `boolean`; the
# namespace needs its own declaration of the same type, which jconfig.h leaves out once
# windows.h is in. Only once: rewriting the header would rebuild everything that includes it.
if grep -q '^#ifndef __RPCNDR_H__' "$jpeg_prefix/include/jconfig.h"; then
    sed -i '/^#ifndef __RPCNDR_H__/,/^#endif/{/^#ifndef __RPCNDR_H__/d;/^#endif/d}' "$jpeg_prefix/include/jconfig.h"
fi

# GoogleTest from the sources Debian's libgtest-dev installs.
gtest_prefix=$(build_dependency /usr/src/googletest "")
exec {cache_lock}>&-

# pkg-config answers for the target only: the two built libraries and the MinGW tree's zlib.
export PKG_CONFIG_LIBDIR="$png_prefix/lib/pkgconfig:$jpeg_prefix/lib/pkgconfig:$mingw_root/lib/pkgconfig"
export PKG_CONFIG_SYSROOT_DIR=

cmake -S "$root" -B "$windows_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DJUCE_DIR="$(dirname "$(dpkg -L juce-modules-source | grep '/JUCEConfig.cmake$')")" \
    -DKELM_WINDOWS_DEPENDENCIES="$png_prefix;$jpeg_prefix;$gtest_prefix"
cmake --build "$windows_build" -j"$(nproc)"
