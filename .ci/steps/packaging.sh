#!/usr/bin/env bash
# Packaging: install the library into a temporary prefix, check what the
# shared library exports, build and run a host program against the install
# through the CMake package and through pkg-config, and through
# add_subdirectory of the sources; then build the Debian source package and
# its binary packages from debian/, check their contents, run lintian
# --pedantic and the autopkgtest of debian/tests on them, and build a host
# program against the packages' files unpacked into a staging root, with no
# libxml2 header on its include path.
set -euo pipefail
cd "$(dirname "$0")/../.."

# debhelper, devscripts, lintian and autopkgtest build and check the Debian
# source package; the rest of debian/control's Build-Depends come with the
# project's own dependencies.
scripts/install-deps.sh make binutils dpkg-dev file lintian man-db groff-base debhelper devscripts \
    autopkgtest fakeroot build-essential python3-mypy

# JOBS=N limits the parallel build jobs (default: one per core).
jobs=${JOBS:-$(nproc)}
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
cmake --build "$build" -j "$jobs"
cmake --install "$build" --prefix "$prefix" >/dev/null

pc_file=$(find "$prefix" -name zevxmlul.pc -print -quit)
[ -n "$pc_file" ] || fail "zevxmlul.pc is not installed"
pc_dir=$(dirname "$pc_file")
libdir=$(PKG_CONFIG_PATH=$pc_dir pkg-config --variable=libdir zevxmlul)
library_version=$(PKG_CONFIG_PATH=$pc_dir pkg-config --modversion zevxmlul)
library=$libdir/libzevxmlul.so.$library_version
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
# plain text symbols: the exports of the four families and the functions
# of the C interface, as CMake read them from the headers into
# $build/exports (cmake/exports.cmake). Every other exported symbol must belong
# to namespace zevxmlul (members, vtables and type information of the public
# classes); no std:: template instance may be exported, weak or not: the
# version script keeps them local, so host and library each use their own
# copy and none of them becomes part of the library's interface.
c_symbols='^((DIR|PM|SB|SJP)_|zevxmlul_)'
sort -u "$build/exports/family_exports.txt" >"$work/declared"
sort -u "$build/exports/c_functions.txt" >"$work/declared-c"
[ -s "$work/declared" ] && [ -s "$work/declared-c" ] || fail "no export list in $build/exports"
sort "$work/declared" "$work/declared-c" >"$work/declared-all"
nm -D --defined-only "$library" >"$work/exports"
awk -v pattern="$c_symbols" '$3 ~ pattern && $2 == "T" { print $3 }' "$work/exports" | sort >"$work/exported"
diff -u "$work/declared-all" "$work/exported" || fail "C exports differ from the headers' declarations"
awk -v pattern="$c_symbols" '$3 !~ pattern { print $3 }' "$work/exports" | c++filt >"$work/cxx"
if grep -vE '^((vtable|typeinfo|typeinfo name) for )?zevxmlul::' "$work/cxx"; then
    fail "symbols outside namespace zevxmlul are exported (listed above)"
fi
awk -v pattern="$c_symbols" '$3 ~ pattern && $2 != "T"' "$work/exports" | grep . && fail "C exports that are not text symbols"
for symbol in 'zevxmlul::CXmlCursor::CXmlCursor()' 'vtable for zevxmlul::CXmlCursor' \
              'zevxmlul::_com_error::_com_error(' 'typeinfo for zevxmlul::_com_error' \
              'zevxmlul::CsbFile::operator=(' 'zevxmlul::SetMessageHandler('; do
    grep -qF "$symbol" "$work/cxx" || fail "not exported: $symbol"
done
echo "   $(wc -l <"$work/declared") exports, $(wc -l <"$work/declared-c") C interface functions, $(wc -l <"$work/cxx") zevxmlul:: symbols, nothing else"

run_consumer() {
    local program=$1
    LD_LIBRARY_PATH=$libdir "$program" || fail "$program failed"
}

step "libxml2 stays private"
# The shared library links libxml2 privately: neither the CMake package nor
# the pkg-config file may hand it to a host.
if grep -n 'libxml' "$pc_file" || grep -nE 'LibXml2|find_dependency' "$libdir"/cmake/zevxmlul/*.cmake; then
    fail "an installed package file asks a host for libxml2 (listed above)"
fi
if grep -rn 'include *[<"]libxml' "$prefix/include/zevxmlul"; then
    fail "a public header includes libxml2 (listed above)"
fi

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

step "C host program through pkg-config"
mkdir -p "$work/c-consumer-pc"
PKG_CONFIG_PATH=$pc_dir make -s -C examples/c_consumer OUT="$work/c-consumer-pc" CFLAGS="-O2 -Wall -Wextra -Werror"
run_consumer "$work/c-consumer-pc/c_consumer"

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

step "Debian source package"
# Built as a distribution builds it: an upstream tarball of the tracked files
# without debian/, unpacked beside it with debian/ added, then
# dpkg-buildpackage (source and binaries; the test suite runs unless
# DEB_BUILD_OPTIONS says nocheck). Everything happens in $work, so that the
# tree's parent folder stays as it was.
dpkg-checkbuilddeps debian/control || fail "build dependencies of debian/control are missing (listed above)"
deb_version=$(dpkg-parsechangelog -S Version)
upstream_version=${deb_version%-*}
[ "$upstream_version" = "$library_version" ] \
    || fail "debian/changelog is at $upstream_version, the project at $library_version"
deb_dir=$work/deb
source_tree=$deb_dir/zevxmlul-$upstream_version
mkdir -p "$source_tree"
git ls-files -z --cached --others --exclude-standard -- . ':!:debian' \
    | while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done \
    | tar --null -T - -cf - | tar -xf - -C "$source_tree"
tar -C "$deb_dir" -cJf "$deb_dir/zevxmlul_$upstream_version.orig.tar.xz" "zevxmlul-$upstream_version"
cp -r debian "$source_tree/"
(cd "$source_tree" && DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" \
    dpkg-buildpackage -us -uc >"$deb_dir/build.log" 2>&1) \
    || { tail -n 60 "$deb_dir/build.log" >&2; fail "dpkg-buildpackage failed (the end of its log is above)"; }
changes=$deb_dir/zevxmlul_${deb_version}_$(dpkg-architecture -qDEB_HOST_ARCH).changes
[ -f "$changes" ] || fail "dpkg-buildpackage wrote no $changes"

packages=(libzevxmlul1 libzevxmlul-dev zevxmlul-tools libzevxmlul1-dbgsym zevxmlul-tools-dbgsym)
built=$(find "$deb_dir" -maxdepth 1 -name '*.deb' -printf '%f\n' | sed 's/_.*//' | sort | tr '\n' ' ')
[ "$built" = "$(printf '%s\n' "${packages[@]}" | sort | tr '\n' ' ')" ] \
    || fail "dpkg-buildpackage built: $built; expected: ${packages[*]}"
deb_of() { find "$deb_dir" -maxdepth 1 -name "$1_*.deb" -print -quit; }
runtime_deb=$(deb_of libzevxmlul1)
dev_deb=$(deb_of libzevxmlul-dev)
tool_deb=$(deb_of zevxmlul-tools)
debs=("$runtime_deb" "$dev_deb" "$tool_deb")

# Each package holds exactly what it is for: a pattern may match only in its
# own package.
contents() { dpkg-deb -c "$1" | awk '{ print $6 }' | grep -v '/$'; }
check_package() {
    local deb=$1; shift
    local name; name=$(dpkg-deb -f "$deb" Package)
    contents "$deb" >"$work/$name.contents"
    for pattern in "$@"; do
        grep -qE "$pattern" "$work/$name.contents" || fail "$name lacks $pattern"
    done
    grep -qx "\./usr/share/doc/$name/copyright" "$work/$name.contents" || fail "$name has no copyright file"
}
check_package "$runtime_deb" "^\\./usr/lib/[^/]+/libzevxmlul\\.so\\.${library_version//./\\.}\$" '^\./usr/lib/[^/]+/libzevxmlul\.so\.1$'
check_package "$dev_deb" '^\./usr/lib/[^/]+/libzevxmlul\.so$' \
    '^\./usr/include/zevxmlul/zevxmlul\.h$' '^\./usr/include/zevxmlul/xml_cursor\.h$' \
    '^\./usr/include/zevxmlul/zevxmlul_c\.h$' \
    '^\./usr/include/zevxmlul/version\.h$' '^\./usr/share/doc/libzevxmlul-dev/changelog\.gz$' \
    '^\./usr/lib/[^/]+/cmake/zevxmlul/zevxmlul-config\.cmake$' \
    '^\./usr/lib/[^/]+/pkgconfig/zevxmlul\.pc$' \
    '^\./usr/share/doc/libzevxmlul-dev/examples/consumer/main\.cpp$'
check_package "$tool_deb" '^\./usr/bin/zevxmlul$' \
    '^\./usr/share/man/man1/zevxmlul\.1\.gz$' '^\./usr/share/bash-completion/completions/zevxmlul$'
grep -E 'include|cmake|pkgconfig|\.so$|bin/' "$work/libzevxmlul1.contents" \
    && fail "libzevxmlul1 holds development files or programs (listed above)"
grep -E '\.so\.|bin/' "$work/libzevxmlul-dev.contents" \
    && fail "libzevxmlul-dev holds the runtime library or programs (listed above)"
grep -E 'include|cmake|pkgconfig|\.so' "$work/zevxmlul-tools.contents" \
    && fail "zevxmlul-tools holds library files (listed above)"

for field in "$runtime_deb:Multi-Arch:same" "$dev_deb:Multi-Arch:same" "$tool_deb:Multi-Arch:foreign"; do
    IFS=: read -r deb name value <<<"$field"
    [ "$(dpkg-deb -f "$deb" "$name")" = "$value" ] || fail "$(basename "$deb") is not $name: $value"
done
dpkg-deb -f "$runtime_deb" Depends | grep -q 'libxml2' || fail "libzevxmlul1 does not depend on libxml2"
dpkg-deb -f "$dev_deb" Depends | grep -qF "libzevxmlul1 (= $deb_version)" \
    || fail "libzevxmlul-dev does not depend on libzevxmlul1 (= $deb_version)"
dpkg-deb -f "$dev_deb" Depends | grep -q 'libxml2' && fail "libzevxmlul-dev depends on libxml2"
dpkg-deb -f "$tool_deb" Depends | grep -q 'libzevxmlul1 (>= ' || fail "zevxmlul-tools does not depend on libzevxmlul1"
# The symbols file went through dpkg-gensymbols -c4 (debian/rules), which
# fails the build on any symbol it does not list or lists in vain.
dpkg-deb -I "$runtime_deb" symbols >"$work/symbols" || fail "libzevxmlul1 has no symbols file"
grep -q '^libzevxmlul\.so\.1 libzevxmlul1 ' "$work/symbols" || fail "libzevxmlul1's symbols file names no library"

stage=$work/stage
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$stage"; done
stage_libdir=$(dirname "$(find "$stage" -name libzevxmlul.so.1 -print -quit)")
grep -qx 'prefix=/usr' "$stage_libdir/pkgconfig/zevxmlul.pc" || fail "zevxmlul.pc in the package does not name /usr"
for binary in "$stage_libdir/libzevxmlul.so.$library_version" "$stage/usr/bin/zevxmlul"; do
    objdump -p "$binary" | grep -E 'R(UN)?PATH' && fail "$binary has a library search path"
    # Read whole before grep looks: grep -q would stop the pipe early, which
    # pipefail counts as a failure.
    readelf -d -S --dyn-syms --wide "$binary" >"$work/elf"
    grep -q 'BIND_NOW' "$work/elf" || fail "$binary is not linked with -z now"
    grep -q '\.comment' "$work/elf" && fail "$binary keeps its .comment section"
    grep -q '__[a-z_]*_chk\b' "$work/elf" || fail "$binary calls no fortified function"
done
for deb in "${debs[@]}"; do
    echo "   $(basename "$deb"): $(contents "$deb" | wc -l) files; Depends: $(dpkg-deb -f "$deb" Depends)"
done

step "lintian --pedantic"
# Everything lintian says fails the step, but for the tags that only concern
# an upload to Debian's archive (an initial upload closes its ITP bug).
upload_tags='initial-upload-closes-no-bugs'
lintian --pedantic --display-info --fail-on none "$changes" 2>/dev/null >"$work/lintian" || true
cat "$work/lintian"
grep -E '^[EWIPX]: ' "$work/lintian" | grep -vE "^[A-Z]: [^ ]+( source)?: ($upload_tags)( |$)" \
    && fail "lintian reports more than upload tags (listed above)"

step "autopkgtest"
# The tests of debian/tests against the packages installed. Where the kernel
# lets root mount, they run in a throwaway overlay of this machine's root
# file system, so that the machine keeps no zevxmlul package; elsewhere (as
# on a clean CI machine) on the machine itself, and the packages go after.
run_autopkgtest() {
    autopkgtest --output-dir "$1" "$changes" -- null
}
# What the tests printed, after the end of autopkgtest's own log.
autopkgtest_failed() {
    tail -n 30 "$deb_dir/autopkgtest.log" >&2
    for output in "$deb_dir"/autopkgtest/*-std*; do
        [ -s "$output" ] && { echo "--- $(basename "$output")"; cat "$output"; } >&2
    done
    fail "autopkgtest failed (its log and the tests' output are above)"
}
scratch=$work/scratch
mkdir -p "$scratch"/{upper,work,root}
if unshare --mount true 2>/dev/null \
    && unshare --mount mount -t overlay overlay \
        -o "lowerdir=/,upperdir=$scratch/upper,workdir=$scratch/work" "$scratch/root" 2>/dev/null; then
    # shellcheck disable=SC2016
    unshare --mount --fork bash -euc '
        scratch=$1 deb_dir=$2 changes=$3
        mount -t overlay overlay -o "lowerdir=/,upperdir=$scratch/upper,workdir=$scratch/work" "$scratch/root"
        mount --rbind /dev "$scratch/root/dev"
        mount -t proc proc "$scratch/root/proc"
        mount --rbind /sys "$scratch/root/sys"
        mkdir -p "$scratch/root/$deb_dir"
        mount --bind "$deb_dir" "$scratch/root/$deb_dir"
        chroot "$scratch/root" autopkgtest --output-dir "$deb_dir/autopkgtest" "$changes" -- null
    ' _ "$scratch" "$deb_dir" "$changes" >"$deb_dir/autopkgtest.log" 2>&1 || autopkgtest_failed
else
    installed_here=("${packages[@]}")
    status=0
    run_autopkgtest "$deb_dir/autopkgtest" >"$deb_dir/autopkgtest.log" 2>&1 || status=$?
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${installed_here[@]}" >/dev/null 2>&1 || true
    [ "$status" -eq 0 ] || autopkgtest_failed
fi
sed 's/^/   /' "$deb_dir/autopkgtest/summary"
grep -qE '^tool +PASS' "$deb_dir/autopkgtest/summary" && grep -qE '^consumers +PASS' "$deb_dir/autopkgtest/summary" \
    || fail "autopkgtest did not pass every test: $(cat "$deb_dir/autopkgtest/summary")"

step "host program against the unpacked packages, without libxml2's headers"
# The host's build must not need libxml2's headers: no compile or link line
# may name them, and a header that included one would not be found, since
# libxml2's headers sit in a folder of their own that nobody adds here.
stage_env=(env "PKG_CONFIG_PATH=" "PKG_CONFIG_LIBDIR=$stage_libdir/pkgconfig" "PKG_CONFIG_SYSROOT_DIR=$stage")
cmake -S examples/consumer -B "$work/consumer-deb" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$stage/usr" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
    -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF >/dev/null
grep -qx "zevxmlul_DIR:PATH=$stage_libdir/cmake/zevxmlul" "$work/consumer-deb/CMakeCache.txt" \
    || fail "find_package did not take zevxmlul from the staging root"
ninja -C "$work/consumer-deb" -t commands consumer >"$work/consumer-deb.commands"
grep -i 'libxml' "$work/consumer-deb.commands" && fail "the host's build lines name libxml2 (listed above)"
cmake --build "$work/consumer-deb"
LD_LIBRARY_PATH=$stage_libdir "$work/consumer-deb/consumer" >/dev/null || fail "the host built against the packages failed"

flags=$("${stage_env[@]}" pkg-config --cflags --libs zevxmlul)
case $flags in *libxml*) fail "pkg-config --cflags --libs zevxmlul names libxml2: $flags" ;; esac
mkdir -p "$work/consumer-deb-pc"
"${stage_env[@]}" make -s -C examples/consumer OUT="$work/consumer-deb-pc" CXXFLAGS="-O2 -Wall -Wextra -Werror"
LD_LIBRARY_PATH=$stage_libdir "$work/consumer-deb-pc/consumer" >/dev/null \
    || fail "the pkg-config host built against the packages failed"
if $tool_expected; then
    LD_LIBRARY_PATH=$stage_libdir "$stage/usr/bin/zevxmlul" --help >/dev/null || fail "the packaged tool does not run"
    man -l "$stage/usr/share/man/man1/zevxmlul.1.gz" 2>/dev/null >"$work/manual" || true
    grep -q 'zevxmlul - call the exports' "$work/manual" \
        || fail "the packaged manual page does not render"
    bash -c 'source "$1" && complete -p zevxmlul' _ "$stage/usr/share/bash-completion/completions/zevxmlul" \
        >/dev/null || fail "the packaged bash completion does not register for zevxmlul"
fi
echo "   built with: $flags"
