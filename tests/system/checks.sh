# Shared by the shell tests of this directory (sourced, not run):
#   skip TEXT               ends the test as skipped (status 77)
#   fail TEXT               records a failed check and goes on
#   check WHAT EXPECTED ACTUAL
#   scenario TITLE COMMAND [ARG...]
#                           runs one titled scenario (see below)
# Each test ends with status 1 when $failures is not 0.

failures=0
scenario_title=

skip() {
	echo "SKIP: $*"
	exit 77
}

fail() {
	printf 'FAIL: %s%s\n' "${scenario_title:+$scenario_title: }" "$*" >&2
	failures=$((failures + 1))
}

check() {
	[[ $2 == "$3" ]] || fail "$1: expected [$2], got [$3]"
}

# scenario TITLE COMMAND [ARG...]: runs the command (a function of the test
# holding the scenario) in a subshell, in a fresh scratch directory of its
# own, $scratch, made below $scenario_root (which the test sets). Every
# failed check inside is reported with TITLE, and the scenario ends with a
# line "ok: TITLE" or "FAILED: TITLE"; a failed scenario (a failed check, or
# an exit of the command with a status other than 0) counts in $failures.
scenario() {
	local title=$1 dir
	shift
	if ! dir=$(mktemp -d "${scenario_root:?}/scenario.XXXXXX"); then
		fail "$title: no scratch directory"
		return
	fi
	(
		scenario_title=$title
		scratch=$dir
		failures=0
		cd "$scratch" || exit 1
		"$@"
		((failures == 0))
	)
	if (($? == 0)); then
		echo "ok: $title"
	else
		echo "FAILED: $title" >&2
		failures=$((failures + 1))
	fi
}
