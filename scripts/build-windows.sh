#!/usr/bin/env bash
# Cross-builds zevxmlul.dll, the tool and the test suite for Windows with
# Debian's mingw-w64 compilers. For each target it first builds what the
# Windows build links against, into a prefix of its own that later runs reuse:
#   - libxml2 from Debian's source package, pinned to the version the Linux
#     build uses, as a static library (configuration in LIBXML2_OPTIONS);
#   - GoogleTest from Debian's googletest sources;
#   - the header-only CLI11 and nlohmann-json, copied from the build machine.
#
# Usage: scripts/build-windows.sh [i686|x86_64|all]   (default: all)
# Environment:
#   ZEVXMLUL_WINDOWS_BUILD  build folder (default: build-windows in the tree)
#   JOBS                    parallel jobs (default: 8)
# Test programs run under wine through scripts/test-windows.sh.
# Output per target in $ZEVXMLUL_WINDOWS_BUILD/<target>/zevxmlul/bin:
# zevxmlul.dll, zevxmlul.exe, the test programs; beside them lib/ holds the
# import library libzevxmlul.dll.a and zevxmlul.def. The release zip of each
# target, zevxmlul-VERSION-windows-TARGET.zip in $ZEVXMLUL_WINDOWS_BUILD,
# holds what a Windows developer links against (see package_target);
# scripts/check-windows-package.sh checks it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEVXMLUL_WINDOWS_BUILD:-$root/build-windows}
jobs=${JOBS:-8}

# The libxml2 of the Linux build (Debian 12's libxml2-dev).
LIBXML2_DEBIAN_VERSION=2.9.14+dfsg-1.3~deb12u6
LIBXML2_UPSTREAM_VERSION=2.9.14

# Only what the library uses, no outside libraries: without iconv libxml2
# still reads UTF-8, UTF-16, ASCII and ISO-8859-1..16 itself. Threads stay on
# (the library is called from many threads); with the posix-thread compilers
# libxml2 uses winpthreads, whose key destructors free its per-thread state.
LIBXML2_OPTIONS=(
    -DBUILD_SHARED_LIBS=OFF
    -DLIBXML2_WITH_ICONV=OFF
    -DLIBXML2_WITH_ICU=OFF
    -DLIBXML2_WITH_ZLIB=OFF
    -DLIBXML2_WITH_LZMA=OFF
    -DLIBXML2_WITH_PYTHON=OFF
    -DLIBXML2_WITH_HTTP=OFF
    -DLIBXML2_WITH_FTP=OFF
    -DLIBXML2_WITH_MODULES=OFF
    -DLIBXML2_WITH_CATALOG=OFF
    -DLIBXML2_WITH_PROGRAMS=OFF
    -DLIBXML2_WITH_TESTS=OFF
    -DLIBXML2_WITH_THREADS=ON
    -DLIBXML2_WITH_ISO8859X=ON
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_PROJECT_INCLUDE="$root/cmake/windows-libxml2.cmake"
)

say() { echo "build-windows: $*" >&2; }

targets_of() {
    case "$1" in
    all) echo i686 x86_64 ;;
    i686 | x86_64) echo "$1" ;;
    *) echo "usage: $0 [i686|x86_64|all]" >&2; exit 2 ;;
    esac
}

ensure_tools() {
    local tool missing=0
    for tool in i686-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-posix cmake ninja dpkg-source; do
        command -v "$tool" >/dev/null || missing=1
    done
    [ -d /usr/src/googletest ] || missing=1
    [ -n "$(apt-cache showsrc libxml2 2>/dev/null)" ] || missing=1
    if [ "$missing" -ne 0 ]; then
        say "installing the cross compilers and tools"
        bash "$root/scripts/install-windows-deps.sh"
    fi
}

# Unpacks libxml2's Debian source package (upstream tarball plus Debian's
# patches) once into $build/sources/libxml2.
libxml2_source() {
    local sources=$build/sources
    local tree=$sources/libxml2-$LIBXML2_DEBIAN_VERSION
    if [ ! -f "$tree/CMakeLists.txt" ]; then
        say "fetching the libxml2 $LIBXML2_DEBIAN_VERSION source package"
        mkdir -p "$sources/download"
        (cd "$sources/download" &&
            apt-get source -qq --download-only "libxml2=$LIBXML2_DEBIAN_VERSION" 2>&1 |
            grep -v 'unsandboxed as root' || true)
        local dsc=$sources/download/libxml2_$LIBXML2_DEBIAN_VERSION.dsc
        [ -f "$dsc" ] || { echo "build-windows: could not fetch $dsc" >&2; exit 1; }
        rm -rf "$tree"
        dpkg-source --no-check -x "$dsc" "$tree" >/dev/null
    fi
    echo "$tree"
}

# The inputs a cached prefix was built from; a change rebuilds it.
stamp_of() {
    local what=$1 arch=$2
    shift 2
    printf '%s\n' "$what" "$arch" "$@" "$(cat "$root/cmake/toolchains/mingw-$arch.cmake" \
        "$root/cmake/windows-libxml2.cmake")"
}

build_cached() {
    local name=$1 arch=$2 source=$3
    shift 3
    local deps=$build/$arch/deps
    local stamp_file=$deps/.$name.stamp
    local stamp
    stamp=$(stamp_of "$name" "$arch" "$@")
    if [ -f "$stamp_file" ] && [ "$(cat "$stamp_file")" = "$stamp" ]; then return; fi
    say "building $name for $arch"
    local work=$build/$arch/$name-build
    rm -rf "$work"
    cmake -S "$source" -B "$work" -G Ninja --log-level=WARNING \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-$arch.cmake" \
        -DCMAKE_INSTALL_PREFIX="$deps" "$@" >/dev/null
    cmake --build "$work" -j "$jobs" >/dev/null
    cmake --install "$work" >/dev/null
    printf '%s' "$stamp" >"$stamp_file"
}

# CLI11 and nlohmann-json are headers plus a relocatable package file.
stage_header_libraries() {
    local deps=$1
    mkdir -p "$deps/include" "$deps/share/cmake"
    rm -rf "$deps/include/CLI" "$deps/include/nlohmann" \
        "$deps/share/cmake/CLI11" "$deps/share/cmake/nlohmann_json"
    cp -r /usr/include/CLI /usr/include/nlohmann "$deps/include/"
    cp -r /usr/share/cmake/CLI11 /usr/share/cmake/nlohmann_json "$deps/share/cmake/"
}

build_target() {
    local arch=$1 libxml2_tree=$2
    local deps=$build/$arch/deps
    mkdir -p "$deps"
    build_cached libxml2 "$arch" "$libxml2_tree" "${LIBXML2_OPTIONS[@]}"
    build_cached googletest "$arch" /usr/src/googletest \
        -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -DCMAKE_BUILD_TYPE=Release
    stage_header_libraries "$deps"

    say "building zevxmlul for $arch"
    local work=$build/$arch/zevxmlul
    # pkg-config may only see the cross-built libraries, never the build
    # machine's.
    PKG_CONFIG_LIBDIR=$deps/lib/pkgconfig PKG_CONFIG_PATH= cmake -S "$root" -B "$work" -G Ninja --log-level=WARNING \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-$arch.cmake" \
        -DZEVXMLUL_WINDOWS_DEPS="$deps" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/wine-run.sh;$build/wineprefix" \
        -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZEVXMLUL_WARNINGS_AS_ERRORS=ON \
        -DZEVXMLUL_BUILD_BENCHMARKS=OFF \
        -DZEVXMLUL_INSTALL=OFF >/dev/null
    cmake --build "$work" -j "$jobs"
    say "$arch: $work/bin/zevxmlul.dll"
}

# The release zip of one target, in one folder named as the zip:
#   bin/zevxmlul.dll            stripped, with a debug link to
#   bin/zevxmlul.dll.debug      its debugging information
#   bin/libgcc_s_dw2-1.dll, bin/libwinpthread-1.dll   (i686: its runtime)
#   lib/libzevxmlul.dll.a       the import library for MinGW
#   lib/zevxmlul.def            the export list, for other toolchains' lib.exe
#   include/zevxmlul/*.h        the headers, version.h among them
#   LICENSE
package_target() {
    local arch=$1
    local work=$build/$arch/zevxmlul
    local version
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$work/CMakeCache.txt")
    local name=zevxmlul-$version-windows-$arch
    local stage=$build/$arch/package/$name
    rm -rf "$build/$arch/package"
    mkdir -p "$stage/bin" "$stage/lib" "$stage/include/zevxmlul"
    local objcopy=$arch-w64-mingw32-objcopy
    "$objcopy" --only-keep-debug "$work/bin/zevxmlul.dll" "$stage/bin/zevxmlul.dll.debug"
    "$objcopy" --strip-debug --strip-unneeded \
        --add-gnu-debuglink="$stage/bin/zevxmlul.dll.debug" \
        "$work/bin/zevxmlul.dll" "$stage/bin/zevxmlul.dll"
    if [ "$arch" = i686 ]; then
        cp "$work/bin/libgcc_s_dw2-1.dll" "$work/bin/libwinpthread-1.dll" "$stage/bin/"
    fi
    cp "$work/lib/libzevxmlul.dll.a" "$work/lib/zevxmlul.def" "$stage/lib/"
    cp "$root"/include/zevxmlul/*.h "$work/include/zevxmlul/version.h" "$stage/include/zevxmlul/"
    cp "$root/LICENSE" "$stage/"
    rm -f "$build/$name.zip"
    (cd "$build/$arch/package" && cmake -E tar cf "$build/$name.zip" --format=zip "$name")
    say "$arch: $build/$name.zip"
}

main() {
    local targets
    targets=$(targets_of "${1:-all}")
    ensure_tools
    local tree
    tree=$(libxml2_source)
    local arch
    for arch in $targets; do
        build_target "$arch" "$tree"
        package_target "$arch"
    done
}

main "$@"
