#!/bin/bash
# The installer failing at every step: the demo's first installation and its
# upgrade to the second version, each run once for every failure point (a
# command the runner starts, a file the installer keeps aside or replaces)
# with exactly that point failing (ZORVO_FAULT_AT), and once more with the
# installer killed there (ZORVO_FAULT_KIND=kill). A run that fails with
# status 1 leaves the host as it was (every entry but the work area, the run
# log and the sed scratch file: type, mode, owner, group, content, link
# target) and its summary says "Nothing was changed"; one that ends with
# status 0 has a warning for the step in its run log; a killed run leaves a
# journal that `setup --verify` reports and that the next run finishes,
# saying so. After each, a run without the fault leaves the host as a clean
# installation does. Faults of the host too: the target file system full at
# each of its writes in turn, an immutable /usr/sbin, a read-only file system
# at /usr/Zorvo and at /usr/share/doc end the run with status 1, the host as
# it was and the path named, and with the fault lifted a run installs
# cleanly. Each case is a fresh host of its own inside the
# sandbox (tests/system/faults/matrix.py, which lists the cases the installer
# does not hold yet: they are shown, and fail the test with --strict).
# Needs root; exits 77 without.
#
# faults_test.sh [--only first|upgrade] [--kind fail|kill|host]
#                [--points 3,7-9] [--strict]

set -u

source_dir=${ZORVO_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
source "$source_dir/tests/system/checks.sh"
binary_dir=${ZORVO_BINARY_DIR:-$source_dir/build}

((EUID == 0)) || skip "the sandbox needs root"
command -v unshare >/dev/null || skip "unshare is not installed"
unshare --mount --pid --fork true 2>/dev/null || skip "unshare cannot make namespaces here"
command -v python3 >/dev/null || skip "python3 is not installed"

mkdir -p "$binary_dir/test-scratch"
work=$(mktemp -d "$binary_dir/test-scratch/faults_test.XXXXXX") || exit 1
trap 'rm -rf --one-file-system -- "$work"' EXIT
export ZORVO_SANDBOX_DIR=$work

cmake --build "$binary_dir" --target setup demo_site demo_v2_site >"$work/build.log" 2>&1 || {
	fail "the demo sites cannot be built: $(tail -5 "$work/build.log")"
	exit 1
}

# The sanitizer build of the suite runs the upgrade killed at every point
# (the journal's undo and the next run's finishing of it under the
# sanitizers); the normal build runs the whole matrix.
args=("$@")
if [ "${ZORVO_SANITIZE:-OFF}" = ON ] && (($# == 0)); then
	args=(--only upgrade --kind kill)
fi

start=$SECONDS
"$source_dir/tools/sandbox/run" python3 -B "$source_dir/tests/system/faults/matrix.py" \
	"$binary_dir/demo-site" "$binary_dir/demo-v2-site" "${args[@]}"
status=$?
echo "fault matrix: $((SECONDS - start)) seconds"
((status == 0)) || fail "the matrix ended with status $status"
((failures == 0)) || exit 1
echo "PASS"
