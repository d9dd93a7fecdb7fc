#!/bin/bash
# The tests pass wherever the clone lies: the unit tests run again, inside the
# sandbox, with every directory above the source and build trees made 0700 (as
# a clone in root's home directory has it). Tests that need an ordinary user's
# view of permissions must not depend on another user reaching the tree, and
# path lengths are measured from each test's own scratch directory.
set -u

source_dir=${ZORVO_SOURCE_DIR:?}
build=${ZORVO_BINARY_DIR:?}
source "$source_dir/tests/system/checks.sh"
sandbox=$source_dir/tools/sandbox/run

((EUID == 0)) || skip "the sandbox needs root"

log=$(mktemp "$build/anywhere_test.XXXXXX.log")
trap 'rm -f "$log"' EXIT
# shellcheck disable=SC2016
"$sandbox" bash -c '
    for top in "$1" "$2"; do
        d=$(dirname "$top")
        while [ "$d" != / ]; do
            chmod 700 "$d" || exit 3
            d=$(dirname "$d")
        done
    done
    ctest --test-dir "$2" -j2 -E "^(sandbox|system)\\." --output-on-failure
' anywhere "$source_dir" "$build" >"$log" 2>&1
status=$?
((status == 0)) || fail "unit tests below 0700 directories: status $status: $(grep -E 'Failed|FAILED|\*\*\*' "$log" | head -20)"
grep -q '100% tests passed' "$log" || fail "no passing run: $(tail -5 "$log")"
((failures == 0)) || exit 1
echo "PASS"
