#!/usr/bin/env bash
# Checks the release zip of each Windows target that scripts/build-windows.sh
# made: it lists exactly the files a Windows developer needs (printed), its
# DLL is stripped and links to its debug file, and the DLL loads from the
# unpacked zip in a wine prefix of its own, made fresh for the check, where
# the C host program finds every export the headers declare and drives every
# family.
# Usage: scripts/check-windows-package.sh [i686|x86_64|all]
# Environment: ZEVXMLUL_WINDOWS_BUILD as for scripts/build-windows.sh.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEVXMLUL_WINDOWS_BUILD:-$root/build-windows}
case "${1:-all}" in
all) targets=(i686 x86_64) ;;
i686 | x86_64) targets=("$1") ;;
*) echo "usage: $0 [i686|x86_64|all]" >&2; exit 2 ;;
esac

fail() { echo "check-windows-package: $*" >&2; exit 1; }

work=$(mktemp -d "$build/package-check.XXXXXX")
prefix=$work/wineprefix
cleanup() {
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export WINEDEBUG=-all LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$prefix"
WINEPREFIX=$prefix wineboot --init >/dev/null 2>&1
WINEPREFIX=$prefix wineserver -w

for arch in "${targets[@]}"; do
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/$arch/zevxmlul/CMakeCache.txt")
    name=zevxmlul-$version-windows-$arch
    zip=$build/$name.zip
    [ -f "$zip" ] || fail "no $zip"

    expected=("$name/LICENSE" "$name/bin/zevxmlul.dll" "$name/bin/zevxmlul.dll.debug"
              "$name/lib/libzevxmlul.dll.a" "$name/lib/zevxmlul.def")
    for header in "$root"/include/zevxmlul/*.h version.h; do
        expected+=("$name/include/zevxmlul/$(basename "$header")")
    done
    if [ "$arch" = i686 ]; then
        expected+=("$name/bin/libgcc_s_dw2-1.dll" "$name/bin/libwinpthread-1.dll")
    fi
    listed=$(cd "$work" && cmake -E tar tf "$zip" | grep -v '/$' | sort)
    echo "== $zip"
    echo "$listed" | sed 's/^/  /'
    diff <(printf '%s\n' "${expected[@]}" | sort -u) <(echo "$listed") ||
        fail "$zip does not hold exactly the files above (- missing, + extra)"

    unpacked=$work/$arch
    mkdir -p "$unpacked"
    (cd "$unpacked" && cmake -E tar xf "$zip")
    dll=$unpacked/$name/bin/zevxmlul.dll
    objdump=$arch-w64-mingw32-objdump
    "$objdump" -h "$dll" | grep -q '\.debug_info' && fail "$dll is not stripped"
    "$objdump" -h "$dll" | grep -q '\.gnu_debuglink' || fail "$dll has no debug link"
    "$objdump" -h "$unpacked/$name/bin/zevxmlul.dll.debug" | grep -q '\.debug_info' ||
        fail "zevxmlul.dll.debug holds no debugging information"

    # A host program of the build's beside the unpacked DLL: it loads it
    # from its own folder, in a prefix that has never seen the build.
    cp "$build/$arch/zevxmlul/bin/host_program.exe" "$unpacked/$name/bin/"
    files=$unpacked/files
    mkdir -p "$files"
    WINEPREFIX=$prefix "$root/scripts/wine-run.sh" "$prefix" \
        "$unpacked/$name/bin/host_program.exe" "$(WINEPREFIX=$prefix winepath -w "$files")" ||
        fail "the DLL of $zip does not load and run in a clean wine prefix"
    echo "check-windows-package ($arch): $(echo "$listed" | wc -l) files; the DLL loads from the unpacked zip"
done
