#!/bin/bash
# The names the shared libzorvo exports are those of lib/libzorvo.symbols,
# no more and no fewer: the library is built shared in a scratch directory
# and the list of "nm -D --defined-only" compared with the file. A symbol
# added or removed fails until the list is updated with
#     tests/system/symbols_test.sh --update
# which refuses a list that lacks a symbol of the old one while the SONAME
# is the old one: removing a symbol means raising ZORVO_SOVERSION in
# lib/CMakeLists.txt first.
set -euo pipefail
. "$(dirname "$0")/checks.sh"

update=0
[ "${1:-}" = --update ] && update=1
source_dir=${ZORVO_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
build=${ZORVO_BINARY_DIR:-$source_dir/build}
list=$source_dir/lib/libzorvo.symbols
# The list is of the normal build; a sanitizer build of the suite leaves it
# to the normal one.
[ "${ZORVO_SANITIZE:-OFF}" != ON ] || skip "the symbols are checked in the normal build"
command -v nm >/dev/null || skip "no nm"

mkdir -p "$build/test-scratch"
scratch=$(mktemp -d "$build/test-scratch/symbols.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
{
    cmake -S "$source_dir" -B "$scratch/shared" -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
        nice cmake --build "$scratch/shared" -j2 --target zorvo
} >"$scratch/build.log" 2>&1 || {
    fail "the shared library did not build: $(tail -5 "$scratch/build.log")"
    exit 1
}
lib=$(find "$scratch/shared" -name 'libzorvo.so.*.*' -type f | head -n 1)
[ -n "$lib" ] || {
    fail "no libzorvo.so.N built"
    exit 1
}
soname=$(readelf -d "$lib" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
nm -D --defined-only --format=posix "$lib" | awk '{print $1}' | LC_ALL=C sort -u >"$scratch/actual"
{ sed -n 's/^# SONAME //p' "$list" 2>/dev/null || true; } >"$scratch/listed-soname"
grep -v '^#' "$list" 2>/dev/null | sed '/^$/d' | LC_ALL=C sort -u >"$scratch/listed" || true

LC_ALL=C comm -13 "$scratch/listed" "$scratch/actual" >"$scratch/added"
LC_ALL=C comm -23 "$scratch/listed" "$scratch/actual" >"$scratch/removed"
# Each symbol as the linker knows it and as a programmer reads it.
show() { # sign file
    local name
    while read -r name; do
        printf '  %s %s  (%s)\n' "$1" "$name" "$(c++filt "$name")"
    done <"$2"
}

if [ "$update" = 1 ]; then
    if [ -s "$scratch/removed" ] && [ "$soname" = "$(cat "$scratch/listed-soname")" ]; then
        echo "symbols removed from $soname:" >&2
        show - "$scratch/removed" >&2
        echo "a removed symbol breaks the programs built against it: raise ZORVO_SOVERSION" \
            "in lib/CMakeLists.txt, then run $0 --update again" >&2
        exit 1
    fi
    {
        echo "# The dynamic symbols of the shared libzorvo: its interface. Checked by"
        echo "# tests/system/symbols_test.sh, which also writes this file (--update)."
        echo "# SONAME $soname"
        cat "$scratch/actual"
    } >"$list"
    echo "$list: $(wc -l <"$scratch/actual") symbols of $soname"
    exit 0
fi

check "SONAME of the list" "$(cat "$scratch/listed-soname")" "$soname"
if [ -s "$scratch/added" ] || [ -s "$scratch/removed" ]; then
    fail "$(
        echo "the exported symbols of $soname differ from lib/libzorvo.symbols:"
        show + "$scratch/added"
        show - "$scratch/removed"
        echo "If the change is meant: a symbol added is recorded with"
        echo "  tests/system/symbols_test.sh --update"
        echo "(ZORVO_BINARY_DIR=a build directory, build/ by default); a symbol removed also"
        echo "needs ZORVO_SOVERSION in lib/CMakeLists.txt raised first (README, \"The shared"
        echo "library's symbols\")."
    )"
fi
[ "$failures" = 0 ] && echo "ok: $(wc -l <"$scratch/actual") symbols of $soname as listed"
exit $((failures != 0))
