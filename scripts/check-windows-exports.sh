#!/usr/bin/env bash
# Checks what a cross-built zevxmlul.dll exports and imports:
#   - the plain (unmangled) exports are exactly the functions of the four
#     families and the C interface's functions that the public headers
#     declare (the export list CMake read from them into BUILD_FOLDER/exports,
#     cmake/exports.cmake), undecorated (no leading underscore, no @size);
#   - every other export is a member, vtable or type information of a class
#     in namespace zevxmlul (no libxml2 function, no std:: instance);
#   - zevxmlul.def beside the import library lists the families' names;
#   - the DLL imports only system DLLs and the MinGW runtime DLLs that ship
#     beside it.
# Usage: scripts/check-windows-exports.sh BUILD_FOLDER i686|x86_64
set -euo pipefail

build=$1
arch=$2
dll=$build/bin/zevxmlul.dll
def=$build/lib/zevxmlul.def
objdump=$arch-w64-mingw32-objdump
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "check-windows-exports ($arch): $*" >&2; exit 1; }

[ -f "$dll" ] || fail "no $dll"
[ -f "$def" ] || fail "no $def"
[ -f "$build/lib/libzevxmlul.dll.a" ] || fail "no import library libzevxmlul.dll.a"
for list in family_exports c_functions; do
    [ -s "$build/exports/$list.txt" ] || fail "no export list $build/exports/$list.txt (configure the build)"
done

sort -u "$build/exports/family_exports.txt" >"$work/families"
sort -u "$build/exports/family_exports.txt" "$build/exports/c_functions.txt" >"$work/declared"

# The names of the export table, one a line.
"$objdump" -p "$dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' \
    | sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | sort >"$work/exports"
[ -s "$work/exports" ] || fail "the export table of $dll is empty or unreadable"

grep -v '^_Z' "$work/exports" >"$work/plain" || true
diff -u "$work/declared" "$work/plain" >"$work/diff" ||
    { cat "$work/diff" >&2; fail "the plain exports differ from the headers' declarations (- missing, + extra)"; }

grep '^_Z' "$work/exports" | c++filt >"$work/cxx" || true
if grep -vE '^((vtable|typeinfo|typeinfo name) for )?zevxmlul::' "$work/cxx" >"$work/stray"; then
    cat "$work/stray" >&2
    fail "C++ symbols outside namespace zevxmlul are exported (listed above)"
fi
for symbol in 'zevxmlul::CXmlCursor::CXmlCursor()' 'typeinfo for zevxmlul::_com_error' \
              'zevxmlul::_com_error::_com_error(' 'zevxmlul::SetMessageHandler('; do
    grep -qF "$symbol" "$work/cxx" || fail "not exported: $symbol"
done

sed -n 's/^[[:space:]]*\([A-Za-z_][A-Za-z0-9_@]*\).*/\1/p' "$def" | grep -v '^EXPORTS$' | sort >"$work/def"
comm -23 "$work/families" "$work/def" >"$work/undefined"
[ ! -s "$work/undefined" ] || fail "zevxmlul.def lacks: $(tr '\n' ' ' <"$work/undefined")"

"$objdump" -p "$dll" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u >"$work/imports"
allowed='^(KERNEL32|msvcrt|USER32|ADVAPI32|WS2_32|libgcc_s_dw2-1|libwinpthread-1)\.dll$'
if grep -viE "$allowed" "$work/imports" >"$work/foreign"; then
    cat "$work/foreign" >&2
    fail "zevxmlul.dll depends on DLLs that are neither system DLLs nor the MinGW runtime (listed above)"
fi

echo "check-windows-exports ($arch): $(wc -l <"$work/families") family functions," \
    "$(($(wc -l <"$work/plain") - $(wc -l <"$work/families"))) C interface functions," \
    "$(wc -l <"$work/cxx") zevxmlul:: symbols; imports: $(tr '\n' ' ' <"$work/imports")"
