#!/usr/bin/env bash
# Packaging: install the library into a temporary prefix, check what the
# shared library exports, build and run a host program against the install
# through the CMake package and through pkg-config, and through
# add_subdirectory of the sources; then build the Debian package and check
# its contents.
set -euo pipefail
cd "$(dirname "$0")/../.."

scripts/install-deps.sh make binutils dpkg-dev file

build=build-packaging
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() { echo "packaging: $*" >&2; exit 1; }
step() { echo "-- $*"; }

# The tool's target comes from cli/CMakeLists.txt; once it defines one, the
# tool must be installed and packaged.
tool_expected=false
grep -q '^[[:space:]]*add_executable' cli/CMakeLists.txt && tool_expected=true

step "build and install into $prefix"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEVXMLUL_WARNINGS_AS_ERRORS=ON \
    -DZEVXMLUL_BUILD_TESTS=OFF -DZEVXMLUL_BUILD_BENCHMARKS=OFF -DZEVXMLUL_BUILD_EXAMPLES=OFF \
    -DZEVXMLUL_BUILD_FUZZERS=OFF -DZEVXMLUL_BUILD_TOOL=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
cmake --install "$build" --prefix "$prefix" >/dev/null

pc_file=$(find "$prefix" -name zevxmlul.pc -print -quit)
[ -n "$pc_file" ] || fail "zevxmlul.pc is not installed"
pc_dir=$(dirname "$pc_file")
libdir=$(PKG_CONFIG_PATH=$pc_dir pkg-config --variable=libdir zevxmlul)
library=$libdir/libzevxmlul.so.1.0.0
for f in "$library" "$libdir/libzevxmlul.so.1" "$libdir/libzevxmlul.so" \
         "$prefix/include/zevxmlul/zevxmlul.h" "$libdir/cmake/zevxmlul/zevxmlul-config.cmake"; do
    [ -e "$f" ] || fail "not installed: $f"
done
[ -L "$libdir/libzevxmlul.so" ] && [ -L "$libdir/libzevxmlul.so.1" ] || fail "library links missing"
objdump -p "$library" | grep -q 'SONAME *libzevxmlul\.so\.1$' || fail "SONAME is not libzevxmlul.so.1"
if $tool_expected; then
    [ -x "$prefix/bin/zevxmlul" ] || fail "the zevxmlul tool is not installed"
    # Without LD_LIBRARY_PATH: the tool finds the library through its RUNPATH.
    env -u LD_LIBRARY_PATH "$prefix/bin/zevxmlul" --help >/dev/null || fail "the installed tool does not run"
else
    echo "   (cli/ defines no tool yet: tool checks skipped)"
fi

step "export list of $(basename "$library")"
# The C exports must be exactly the functions the public headers declare, as
# plain text symbols. Every other exported symbol must belong to namespace
# zevxmlul (members, vtables and type information of the public classes); no
# std:: template instance may be exported, weak or not: the version script
# keeps them local, so host and library each use their own copy and none of
# them becomes part of the library's interface.
grep -h 'ZEVXMLUL_API' include/zevxmlul/*.h | grep -oE '\b(DIR|PM|SB|SJP)_[A-Za-z0-9_]+\(' \
    | tr -d '(' | sort >"$work/declared"
nm -D --defined-only "$library" >"$work/exports"
awk '$3 ~ /^(DIR|PM|SB|SJP)_/ && $2 == "T" { print $3 }' "$work/exports" | sort >"$work/exported"
[ "$(wc -l <"$work/declared")" -eq 39 ] || fail "the headers declare $(wc -l <"$work/declared") exports, not 39"
diff -u "$work/declared" "$work/exported" || fail "C exports differ from the headers' declarations"
awk '$3 !~ /^(DIR|PM|SB|SJP)_/ { print $3 }' "$work/exports" | c++filt >"$work/cxx"
if grep -vE '^((vtable|typeinfo|typeinfo name) for )?zevxmlul::' "$work/cxx"; then
    fail "symbols outside namespace zevxmlul are exported (listed above)"
fi
awk '$3 ~ /^(DIR|PM|SB|SJP)_/ && $2 != "T"' "$work/exports" | grep . && fail "C exports that are not text symbols"
for symbol in 'zevxmlul::CXmlCursor::CXmlCursor()' 'vtable for zevxmlul::CXmlCursor' \
              'zevxmlul::_com_error::_com_error(' 'typeinfo for zevxmlul::_com_error' \
              'zevxmlul::CsbFile::operator=(' 'zevxmlul::SetMessageHandler('; do
    grep -qF "$symbol" "$work/cxx" || fail "not exported: $symbol"
done
echo "   39 C functions, $(wc -l <"$work/cxx") zevxmlul:: symbols, nothing else"

run_consumer() {
    local program=$1
    LD_LIBRARY_PATH=$libdir "$program" || fail "$program failed"
}

step "host program through find_package(zevxmlul CONFIG)"
cmake -S examples/consumer -B "$work/consumer-cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >/dev/null
grep -qx "zevxmlul_DIR:PATH=$libdir/cmake/zevxmlul" "$work/consumer-cmake/CMakeCache.txt" \
    || fail "find_package did not take zevxmlul from $prefix"
cmake --build "$work/consumer-cmake"
run_consumer "$work/consumer-cmake/consumer"

step "host program through pkg-config"
mkdir -p "$work/consumer-pc"
PKG_CONFIG_PATH=$pc_dir make -s -C examples/consumer OUT="$work/consumer-pc" CXXFLAGS="-O2 -Wall -Wextra -Werror"
run_consumer "$work/consumer-pc/consumer"

step "host program with the sources through add_subdirectory"
cmake -S examples/consumer -B "$work/consumer-subdir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DZEVXMLUL_SOURCE_DIR="$PWD" >/dev/null
cmake --build "$work/consumer-subdir"
"$work/consumer-subdir/consumer" || fail "add_subdirectory host failed"
# A host gets the library and nothing else: no tests, tool, examples or the
# internal static library, and no install rules of ours.
leftovers=$(find "$work/consumer-subdir/zevxmlul" \( -name 'libzevxmlul_static.a' -o -name tests \
    -o -name cli -o -name examples -o -name bench \) -print)
[ -z "$leftovers" ] || fail "a host build also built: $leftovers"
find "$work/consumer-subdir/zevxmlul" -name cmake_install.cmake -exec grep -l 'file(INSTALL' {} + \
    && fail "a host build installs zevxmlul files without asking for them"

step "Debian package"
rm -f "$build"/zevxmlul_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(find "$build" -maxdepth 1 -name 'zevxmlul_*.deb' -print -quit)
[ -n "$deb" ] || fail "cpack made no .deb"
dpkg-deb -c "$deb" | awk '{ print $6 }' >"$work/contents"
expected_files=('^\./usr/lib/(.*/)?libzevxmlul\.so\.1\.0\.0$'
                '^\./usr/lib/(.*/)?libzevxmlul\.so$'
                '^\./usr/include/zevxmlul/zevxmlul\.h$'
                '^\./usr/include/zevxmlul/xml_cursor\.h$'
                '^\./usr/lib/(.*/)?cmake/zevxmlul/zevxmlul-config\.cmake$'
                '^\./usr/lib/(.*/)?pkgconfig/zevxmlul\.pc$')
$tool_expected && expected_files+=('^\./usr/bin/zevxmlul$')
for pattern in "${expected_files[@]}"; do
    grep -qE "$pattern" "$work/contents" || fail "$(basename "$deb") lacks $pattern"
done
dpkg-deb -f "$deb" Depends | grep -q 'libxml2' || fail "the package does not depend on libxml2"
mkdir "$work/deb"
dpkg-deb -x "$deb" "$work/deb"
grep -qx 'prefix=/usr' "$(find "$work/deb" -name zevxmlul.pc)" || fail "zevxmlul.pc in the package does not name /usr"
echo "   $(basename "$deb"): $(grep -c . "$work/contents") entries; Depends: $(dpkg-deb -f "$deb" Depends)"
