#!/usr/bin/env bash
# Installs what the Windows cross-build and its tests under wine need, only
# what is missing: the mingw-w64 compilers, wine for 64-bit and (from the
# i386 architecture) 32-bit programs, the GoogleTest sources, and the tools
# that unpack a Debian source package. Adds deb-src entries mirroring the
# machine's deb entries when there are none, so that libxml2's source
# package can be fetched.
# Usage: scripts/install-windows-deps.sh
set -euo pipefail

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
lock_wait=(-o DPkg::Lock::Timeout=600)
need_update=0

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
    need_update=1
fi

source_list=/etc/apt/sources.list.d/zevxmlul-deb-src.sources
if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    deb822=$(grep -lsE '^Types:.*\bdeb\b' /etc/apt/sources.list.d/*.sources | head -n 1 || true)
    if [ -n "$deb822" ]; then
        sed -E 's/^Types:.*/Types: deb-src/' "$deb822" | "${sudo[@]}" tee "$source_list" >/dev/null
    elif [ -f /etc/apt/sources.list ]; then
        sed -nE 's/^deb (.*)/deb-src \1/p' /etc/apt/sources.list |
            "${sudo[@]}" tee /etc/apt/sources.list.d/zevxmlul-deb-src.list >/dev/null
    else
        echo "install-windows-deps: no Debian package source found to mirror for deb-src" >&2
        exit 1
    fi
    need_update=1
fi

packages=(cmake ninja-build dpkg-dev xz-utils googletest
          g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686
          binutils-mingw-w64-x86-64 wine wine64 wine32:i386)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The source index must be current even when every package is there.
if [ ${#missing[@]} -eq 0 ] && [ "$need_update" -eq 0 ] &&
   apt-cache showsrc libxml2 >/dev/null 2>&1 && [ -n "$(apt-cache showsrc libxml2 2>/dev/null)" ]; then
    exit 0
fi

"${sudo[@]}" apt-get "${lock_wait[@]}" update -qq
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${lock_wait[@]}" install -y -qq "${missing[@]}" >/dev/null
