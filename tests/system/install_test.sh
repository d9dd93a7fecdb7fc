#!/bin/bash
# The library as a programmer gets it: "cmake --install" of this build into a
# scratch prefix puts programs, man pages, stores, headers, the library,
# zorvo.pc and the CMake package there, and the examples of data/example build
# against it through pkg-config and through find_package, with the static
# library and (normal builds) with the shared one, and run with the outputs
# they document: answers (a keyword list), store (a record written and read
# back), runlog (the command runner and its run log) and menu (a menu with
# entry formats and help, fed from a pipe).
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
    share/man/man7/zorvo.7 share/man/man3/zorvo_pool.3 share/man/man3/zorvo_strings.3 \
    share/man/man3/zorvo_tokenizer.3 share/man/man3/zorvo_files.3 share/man/man3/zorvo_runner.3 \
    share/man/man3/zorvo_host.3 share/man/man3/zorvo_editors.3 share/man/man3/zorvo_list.3 \
    share/man/man3/zorvo_store.3 share/man/man3/zorvo_catalogue.3 share/man/man3/zorvo_menu.3 \
    share/man/man3/zorvo_help.3 \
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
examples=$source_dir/data/example
# The tools' messages in the run log are the C locale's; the catalogue's texts
# English.
export LC_ALL=C LANG=en_US

# The directory the command runner finds a tool in: the first of its standard
# directories that lists it (these tools lie in one of them on every host the
# suite runs on).
tool_dir() {
    local d
    for d in /usr/sbin /usr/bin /bin /sbin /etc /usr/etc; do
        [ -e "$d/$1" ] && {
            echo "$d"
            return
        }
    done
    echo "?"
}

# run_examples LABEL DIR: the examples built in DIR (answers, store, runlog,
# menu) give the outputs, files and statuses they document. Each runs in a
# fresh directory of its own below $scratch.
run_examples() {
    local label=$1 bin=$2 work status out
    check "$label: answers yes" "$expected" "$("$bin/answers" yes)"
    status=0
    "$bin/answers" maybe >/dev/null || status=$?
    check "$label: exit status of answers for no answer" 1 "$status"

    # store: a record written into DIR/db/settings.xdb and read back, then a
    # second one beside it.
    work=$(mktemp -d "$scratch/store.XXXXXX")
    check "$label: store, the first record" "queue = \"lp0\" (4 bytes) in $work/db/settings.xdb
keys: queue" "$(cd "$work" && "$bin/store" "$work" queue lp0 2>&1)"
    check "$label: store, the second record" "copies = \"2\" (2 bytes) in $work/db/settings.xdb
keys: queue copies" "$(cd "$work" && "$bin/store" "$work" copies 2 2>&1)"
    [ -f "$work/db/settings.xdb" ] || fail "$label: store: no $work/db/settings.xdb"
    status=0
    "$bin/store" "$work" >/dev/null 2>&1 || status=$?
    check "$label: store's exit status for a wrong command line" 2 "$status"

    # runlog: echo, a failing cat and a tool the host lacks, with the run log
    # DIR/runlog.log.
    work=$(mktemp -d "$scratch/runlog.XXXXXX")
    check "$label: runlog's output" "echo: 0
cat: 1
piomkpq: -1 (No such file or directory)
warnings: 1
run log: $work/runlog.log" "$(cd "$work" && "$bin/runlog" "$work" 2>&1)"
    local sh cat echo
    sh=$(tool_dir sh) echo=$(tool_dir echo) cat=$(tool_dir cat)
    check "$label: runlog's run log" "initializing system
$sh/sh -c \"$echo/echo   hello from the runner
hello from the runner
$sh/sh -c \"$cat/cat   no-such-file
$cat/cat: no-such-file: No such file or directory
WARNING_MSG: exit status 1" "$(cat "$work/runlog.log" 2>&1)"

    # menu: fed from a pipe without a terminal: its help and back, a queue
    # name, a number of copies out of range (refused, Return), a good one,
    # Apply. The whole output is compared.
    work=$(mktemp -d "$scratch/menu.XXXXXX")
    status=0
    out=$(cd "$work" && printf 'h\n1\ne\n1 lp7\n2 100\n\n2 3\n3\n' |
        TERM=dumb "$bin/menu" "$prefix/share/zorvo" "$examples/menu.html" 2>&1) || status=$?
    check "$label: menu's exit status" 0 "$status"
    local transcript
    transcript=$(cat "$source_dir/tests/system/transcripts/example-menu.out")
    [[ $out == "$transcript" ]] || fail "$label: menu's output differs from transcripts/example-menu.out:
$(diff <(printf '%s\n' "$transcript") <(printf '%s\n' "$out"))"
    check "$label: menu's last line" "queue lp7: 3 copies" "${out##*to exit: }"
}

# pkg-config, the static library
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
check "pkg-config version" "$version" "$(pkg-config --modversion zorvo)"
mkdir -p "$scratch/pc"
for example in answers:17 store:17 runlog:17 menu:20; do
    # shellcheck disable=SC2046
    g++ -std=c++${example#*:} "${san[@]}" -Wall -Wextra -Werror -o "$scratch/pc/${example%:*}" \
        "$examples/${example%:*}.cpp" $(pkg-config --cflags --libs --static zorvo) \
        2>"$scratch/pc.err" || fail "pkg-config build of ${example%:*} failed: $(cat "$scratch/pc.err")"
done
run_examples "built with pkg-config" "$scratch/pc"

# find_package(zorvo), the static library
cmake -S "$examples" -B "$scratch/example" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_FLAGS="${san[*]}" >"$scratch/cmake.log" 2>&1 || fail "find_package configure failed: $(tail -5 "$scratch/cmake.log")"
cmake --build "$scratch/example" >>"$scratch/cmake.log" 2>&1 ||
    fail "find_package build failed: $(tail -5 "$scratch/cmake.log")"
run_examples "built with find_package" "$scratch/example"

# The shared library (normal builds only: the library and the programs are
# built again, without the tests):
# installed into a prefix the dynamic linker does not search, the programs
# still start, for they look for it relative to their own place; the examples
# built against it (pkg-config with a run path, and find_package) use it.
if [ "${ZORVO_SANITIZE:-OFF}" != ON ]; then
    shared=$scratch/shared-prefix
    cmake -S "$source_dir" -B "$scratch/shared" -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$scratch/shared.log" 2>&1 &&
        nice cmake --build "$scratch/shared" -j2 >>"$scratch/shared.log" 2>&1 &&
        cmake --install "$scratch/shared" --prefix "$shared" \
            >>"$scratch/shared.log" 2>&1 ||
        fail "the shared build failed: $(tail -5 "$scratch/shared.log")"
    ls "$shared/$libdir"/libzorvo.so.* >/dev/null 2>&1 ||
        fail "no shared libzorvo installed"
    check "xdb of the shared build, run from its prefix" "usage: xdb [-t DIR] [-p] [-r] COMMAND STORE [ARGUMENTS]" \
        "$(env -i "$shared/bin/xdb" --help 2>&1 | head -n 1)"
    # menudemo uses the public interface only: it links the shared library.
    soname=$(readelf -d "$shared/$libdir"/libzorvo.so | sed -n 's/.*soname: \[\(.*\)\]/\1/p')
    check "menudemo needs the shared library" "$soname" \
        "$(readelf -d "$shared/bin/menudemo" | sed -n 's/.*Shared library: \[\(libzorvo[^]]*\)\]/\1/p')"
    check "menudemo of the shared build, run from its prefix" "usage: menudemo [-l FILE | -n FILE]" \
        "$(env -i "$shared/bin/menudemo" --help 2>&1 | head -n 1)"

    export PKG_CONFIG_PATH=$shared/$libdir/pkgconfig
    mkdir -p "$scratch/pc-shared"
    for example in answers:17 store:17 runlog:17 menu:20; do
        # shellcheck disable=SC2046
        g++ -std=c++${example#*:} -Wall -Wextra -Werror -o "$scratch/pc-shared/${example%:*}" \
            "$examples/${example%:*}.cpp" $(pkg-config --cflags --libs zorvo) \
            -Wl,-rpath,"$shared/$libdir" 2>"$scratch/pc.err" ||
            fail "pkg-config build of ${example%:*} (shared) failed: $(cat "$scratch/pc.err")"
        readelf -d "$scratch/pc-shared/${example%:*}" 2>/dev/null | grep -q 'NEEDED.*libzorvo\.so' ||
            fail "${example%:*} built with pkg-config does not use the shared libzorvo"
    done
    run_examples "built with pkg-config, shared" "$scratch/pc-shared"

    cmake -S "$examples" -B "$scratch/example-shared" -DCMAKE_PREFIX_PATH="$shared" \
        >"$scratch/cmake-shared.log" 2>&1 &&
        cmake --build "$scratch/example-shared" >>"$scratch/cmake-shared.log" 2>&1 ||
        fail "find_package build (shared) failed: $(tail -5 "$scratch/cmake-shared.log")"
    readelf -d "$scratch/example-shared/menu" 2>/dev/null | grep -q 'NEEDED.*libzorvo\.so' ||
        fail "menu built with find_package does not use the shared libzorvo"
    run_examples "built with find_package, shared" "$scratch/example-shared"
fi
exit $((failures != 0))
