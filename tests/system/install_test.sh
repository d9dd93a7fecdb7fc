#!/bin/bash
# The library as a programmer gets it: "cmake --install" of this build into a
# scratch prefix puts programs, man pages, stores, headers, the library,
# zorvo.pc and the CMake package there, and the example data/example builds
# against it once through pkg-config and once through find_package.
set -euo pipefail
. "$(dirname "$0")/checks.sh"

build=${ZORVO_BINARY_DIR:?}
source_dir=${ZORVO_SOURCE_DIR:?}
mkdir -p "$build/test-scratch"
scratch=$(mktemp -d "$build/test-scratch/install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
    fail "cmake --install failed: $(tail -5 "$scratch/install.log")"

libdir=$(sed -n 's/^libdir=\${exec_prefix}\///p' "$build/zorvo.pc")
for f in bin/setup bin/mksite bin/preview bin/xdb libexec/zorvo/sandbox \
    share/man/man1/setup.1 share/man/man1/xdb.1 share/zorvo/trans.conf bin/helptty \
    share/man/man1/helptty.1 share/man/man5/pkg.list.5 share/man/man5/setup-record.5 share/zorvo/help/menudemo.html \
    include/zorvo/html.h \
    share/zorvo/db/en_US/CoreString.xdb include/zorvo/utils.h include/zorvo/version.h \
    "$libdir/pkgconfig/zorvo.pc" "$libdir/cmake/zorvo/zorvoConfig.cmake" \
    "$libdir/cmake/zorvo/zorvoConfigVersion.cmake" "$libdir/cmake/zorvo/zorvoTargets.cmake"; do
    [ -e "$prefix/$f" ] || fail "not installed: $f"
done
ls "$prefix/$libdir"/libzorvo.* >/dev/null 2>&1 || fail "libzorvo not installed"
[ ! -e "$prefix/include/zorvo/version.h.in" ] || fail "version.h.in installed"
version=$(sed -n 's/^#define ZORVO_VERSION "\(.*\)"/\1/p' "$prefix/include/zorvo/version.h")
expected="\"yes\" is answer 2 of ,y,yes,n,no, (zorvo $version)"

# A sanitizer build's library needs the sanitizers' run-time in the program.
san=()
[ "${ZORVO_SANITIZE:-OFF}" = ON ] && san=(-fsanitize=address,undefined)

# pkg-config
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
check "pkg-config version" "$version" "$(pkg-config --modversion zorvo)"
# shellcheck disable=SC2046
g++ -std=c++17 "${san[@]}" -o "$scratch/answers-pc" "$source_dir/data/example/answers.cpp" \
    $(pkg-config --cflags --libs --static zorvo) 2>"$scratch/pc.err" ||
    fail "pkg-config build failed: $(cat "$scratch/pc.err")"
check "answers built with pkg-config" "$expected" "$("$scratch/answers-pc" yes)"

# find_package(zorvo)
cmake -S "$source_dir/data/example" -B "$scratch/example" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_FLAGS="${san[*]}" >"$scratch/cmake.log" 2>&1 || fail "find_package configure failed: $(tail -5 "$scratch/cmake.log")"
cmake --build "$scratch/example" >>"$scratch/cmake.log" 2>&1 ||
    fail "find_package build failed: $(tail -5 "$scratch/cmake.log")"
check "answers built with find_package" "$expected" "$("$scratch/example/answers" yes)"
status=0
"$scratch/example/answers" maybe >/dev/null || status=$?
check "exit status for no answer" 1 "$status"

# The shared library (normal builds only: the library and the programs are
# built again, without the tests):
# installed into a prefix the dynamic linker does not search, the programs
# still start, for they look for it relative to their own place.
if [ "${ZORVO_SANITIZE:-OFF}" != ON ]; then
    cmake -S "$source_dir" -B "$scratch/shared" -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$scratch/shared.log" 2>&1 &&
        nice cmake --build "$scratch/shared" -j2 >>"$scratch/shared.log" 2>&1 &&
        cmake --install "$scratch/shared" --prefix "$scratch/shared-prefix" \
            >>"$scratch/shared.log" 2>&1 ||
        fail "the shared build failed: $(tail -5 "$scratch/shared.log")"
    ls "$scratch/shared-prefix/$libdir"/libzorvo.so.* >/dev/null 2>&1 ||
        fail "no shared libzorvo installed"
    check "xdb of the shared build, run from its prefix" "usage: xdb [-t DIR] [-p] [-r] COMMAND STORE [ARGUMENTS]" \
        "$(env -i "$scratch/shared-prefix/bin/xdb" --help 2>&1 | head -n 1)"
fi
exit $((failures != 0))
