#!/bin/bash
# Set-up, build and test driver of the project.
#   ./build.sh demo   install what is missing, build what the demo needs (the
#                     installer, mksite, preview), make the demo package into an
#                     install site and preview its installation in the sandbox,
#                     then preview an upgrade to the demo's second version and
#                     the removal of the package (setup --uninstall)
#   ./build.sh test   install what is missing, build and pass the whole suite,
#                     the AddressSanitizer/UndefinedBehaviorSanitizer build included
#   ./build.sh build  build the normal tree only
#   ./build.sh format rewrite the sources with clang-format
#   ./build.sh bench  build with the benchmarks, run them (each prints its ratios),
#                     time the installer against a plain shell script and the
#                     help viewer against w3m on installed HTML documentation
set -euo pipefail
cd "$(dirname "$0")"

JOBS=$(nproc)
PACKAGES=(g++ cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev clang-format
    util-linux mount procps attr coreutils dash libgdbm-dev ncompress w3m
    libncurses-dev ncurses-base ncurses-bin tmux libssl-dev groff-base mandoc
    ansible-core ansible-lint)

# as_root COMMAND...: runs the command as root (through sudo when this script
# is not run as root).
as_root() {
    if [ "$(id -u)" = 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "installing: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    fi
}

configure_and_build() { # dir, extra cmake flags...
    local dir=$1
    shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
        "$@" >/dev/null
    cmake --build "$dir" -j"$JOBS" ${TARGETS:+--target $TARGETS}
}

sources() {
    git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' 2>/dev/null ||
        find include lib setup tools tests bench -name '*.cpp' -o -name '*.h'
}

case "${1:-}" in
demo)
    install_missing
    # build/demo-site is made from data/demo with build/bin/mksite; the preview
    # installs it in the sandbox (as root) and shows what would change.
    TARGETS="demo_site demo_v2_site" configure_and_build build
    as_root build/bin/preview build/demo-site
    # An upgrade: the first version installed, then the second over it
    # (build/demo-v2-site, from data/demo-v2), the question answered "y".
    echo y | as_root build/bin/preview --over build/demo-site build/demo-v2-site
    # The removal: the first version installed, then removed again by its
    # installation record; the report shows the host as it was before.
    echo y | as_root build/bin/preview --over build/demo-site build/demo-site --uninstall
    ;;
bench)
    install_missing
    configure_and_build build -DZORVO_BENCH=ON
    for b in build/bin/*_bench; do
        echo "== $b"
        "$b"
    done
    as_root bench/install_bench.sh build
    as_root bench/install_bench.sh --files build
    bench/helptty_corpus.sh build
    ;;
build)
    install_missing
    configure_and_build build -DZORVO_BENCH=OFF
    ;;
test)
    install_missing
    echo "== format check"
    sources | xargs clang-format --dry-run -Werror
    echo "== normal build"
    configure_and_build build -DZORVO_BENCH=OFF
    ctest --test-dir build -j"$JOBS" --output-on-failure
    echo "== sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer, LeakSanitizer)"
    configure_and_build build-san -DZORVO_SANITIZE=ON
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-san -j"$JOBS" --output-on-failure
    ;;
fuzz)
    # Every target of tests/fuzz for SECONDS (default 60) under libFuzzer,
    # built with clang in build-fuzz; new inputs land in build-fuzz/corpus,
    # crash, leak and timeout files in build-fuzz/artifacts.
    seconds=${2:-60}
    PACKAGES+=(clang)
    install_missing
    CC=clang CXX=clang++ TARGETS=fuzz_targets configure_and_build build-fuzz -DZORVO_FUZZ=ON \
        -DZORVO_BENCH=OFF
    for target in build-fuzz/fuzz/*_fuzz; do
        name=${target##*/}
        mkdir -p "build-fuzz/corpus/$name" "build-fuzz/artifacts/$name"
        echo "== $name: $seconds seconds"
        ASAN_OPTIONS=detect_leaks=1 "$target" -max_total_time="$seconds" -print_final_stats=1 \
            -artifact_prefix="build-fuzz/artifacts/$name/" \
            "build-fuzz/corpus/$name" "tests/fuzz/corpus/$name"
    done
    ;;
format)
    sources | xargs clang-format -i
    ;;
*)
    echo "usage: $0 demo|test|build|format|bench|fuzz [SECONDS]" >&2
    exit 2
    ;;
esac
