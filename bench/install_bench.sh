#!/bin/bash
# Times the installer against a plain shell script that does the same work:
# in one run, the demo site is installed by setup and by the hand-written
# demo_install.sh, each several times, alternately, every installation in a
# fresh sandbox (tools/sandbox/run) so that each starts from the same
# machine. Only the installation itself is timed, inside the sandbox. Prints
# the median wall time and the median processor time (user and system time of
# the installation's processes, which a busy machine disturbs less) of each,
# and their ratios setup / script (the goal is 1.1 at most). With --files it
# also times setup --verify against sha256sum -c of the same files.
#
# Usage: bench/install_bench.sh [--files] [BUILD_DIR [ROUNDS]]   (as root)
#
# --files: the demo package with 5,000 more files in 500 directories
# (pkg/bulk, installed by a "dir bulk" line and by cp -pr in the script), as
# a package of real size: the installation record's cost grows with it.
#
# setup starts a tool itself where its command line needs no shell, like the
# script, and adds what a plain script leaves out: the free-space check (df,
# du), the user, spooler and process queries, and its run log.

set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
large=0
if [[ ${1:-} == --files ]]; then
	large=1
	shift
fi
build_dir=$(realpath "${1:-$source_dir/build}")
rounds=${2:-9}
sandbox=$source_dir/tools/sandbox/run

((EUID == 0)) || {
	echo "install_bench: must be run as root (the sandbox needs it)" >&2
	exit 2
}
[[ $rounds =~ ^[1-9][0-9]*$ ]] || {
	echo "install_bench: bad number of rounds '$rounds'" >&2
	exit 2
}

if ((large)); then
	# 500 directories of 10 text files, 1 to 4 KB each.
	tree=$build_dir/bench-large-tree site=$build_dir/bench-large-site
	rm -rf "$tree"
	cp -pr "$source_dir/data/demo" "$tree"
	awk -v root="$tree/pkg/bulk" 'BEGIN {
		for (d = 0; d < 500; d++) {
			dir = sprintf("%s/d%03d", root, d)
			system("mkdir -p " dir)
			for (f = 0; f < 10; f++) {
				file = sprintf("%s/f%02d.txt", dir, f)
				lines = 16 + (d * 10 + f) % 48
				for (l = 0; l < lines; l++)
					printf "file %d of directory %d, line %d of %d: some text\n", f, d, l, lines > file
				close(file)
			}
		}
	}'
	printf 'dir bulk mode 755\n' >>"$tree/pkg/pkg.list"
	"$build_dir/bin/mksite" --quiet --force -b 1M "$tree" "$site"
else
	site=$build_dir/bench-site
	"$build_dir/bin/mksite" --quiet --force -b 2K "$source_dir/data/demo" "$site"
fi

# timed COMMAND...: runs COMMAND in a fresh sandbox, from the site, with no
# input; prints its wall time and its processor time (its processes' user and
# system time) in microseconds. A failing installation ends the benchmark.
timed() {
	# shellcheck disable=SC2016 # expanded by the shell inside
	ZORVO_BENCH_SANDBOX=1 "$sandbox" -- /bin/bash -c '
		cd "$1" && shift
		usec() { # 0m1.234s -> microseconds
			local m=${1%%m*} s=${1#*m}
			s=${s%s}
			echo $(( m * 60000000 + 10#${s%.*} * 1000000 + 10#${s#*.} * 1000 ))
		}
		start=$EPOCHREALTIME
		"$@" </dev/null >/dev/null 2>&1 || { echo "failed: $* ($?)" >&2; exit 1; }
		end=$EPOCHREALTIME
		times >/tmp/install_bench.times # in this shell, not a subshell
		read -r _ _ user sys <<<"$(tr "\n" " " </tmp/install_bench.times)"
		echo $(( (${end/./} - ${start/./}) )) $(( $(usec "$user") + $(usec "$sys") ))
		[ -x /usr/Zorvo/qvxx/qvsf ] || { echo "not installed by $*" >&2; exit 1; }' \
		timed "$site" "$@"
}

median() {
	sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

kind=demo
((large)) && kind="demo + 5,000 files"
setup_wall=() setup_cpu=() script_wall=() script_cpu=()
timed "$site/setup" >/dev/null # warm the caches
timed "$source_dir/bench/demo_install.sh" "$site" >/dev/null
for ((i = 1; i <= rounds; i++)); do
	read -r wall cpu < <(timed "$site/setup")
	setup_wall+=("$wall") setup_cpu+=("$cpu")
	read -r wall cpu < <(timed "$source_dir/bench/demo_install.sh" "$site")
	script_wall+=("$wall") script_cpu+=("$cpu")
done

# report TITLE SETUP_TIMES SCRIPT_TIMES: the medians, the ratio, the runs.
report() {
	local s h
	s=$(printf '%s\n' $2 | median)
	h=$(printf '%s\n' $3 | median)
	awk -v s="$s" -v h="$h" -v n="$rounds" -v t="$1" -v k="$kind" 'BEGIN {
		printf "installation of the %s site, median of %d runs each, %s:\n", k, n, t
		printf "  setup              %8.1f ms\n", s / 1000
		printf "  hand-written script %7.1f ms\n", h / 1000
		printf "  ratio setup/script %8.2f   (goal: at most 1.10)\n", s / h
	}'
	echo "  setup runs (ms):  $(printf '%s\n' $2 | awk '{ printf "%.1f ", $1 / 1000 }')"
	echo "  script runs (ms): $(printf '%s\n' $3 | awk '{ printf "%.1f ", $1 / 1000 }')"
}
report "wall time" "${setup_wall[*]}" "${script_wall[*]}"
report "processor time" "${setup_cpu[*]}" "${script_cpu[*]}"

# With --files: setup --verify of the installed package against sha256sum -c
# of the same files (the goal is at most 2), median of the rounds, both in
# one sandbox after one installation.
if ((large)); then
	# shellcheck disable=SC2016 # expanded by the shell inside
	ZORVO_BENCH_SANDBOX=1 "$sandbox" -- /bin/bash -c '
		cd "$1" && ./setup </dev/null >/dev/null 2>&1 || { echo "installation failed" >&2; exit 1; }
		find /usr/Zorvo/qvxx /usr/share/doc/zorvo-qvxx -type f ! -name .qv_record -print0 |
			xargs -0 sha256sum >/tmp/install_bench.sums
		for ((i = 1; i <= $2; i++)); do
			s=$EPOCHREALTIME
			./setup --verify >/tmp/install_bench.verify || { echo "verify found changes" >&2; exit 1; }
			e=$EPOCHREALTIME
			h=$EPOCHREALTIME
			sha256sum -c --quiet /tmp/install_bench.sums >/dev/null || exit 1
			f=$EPOCHREALTIME
			echo $((${e/./} - ${s/./})) $((${f/./} - ${h/./}))
		done' verify "$site" "$rounds" >"$build_dir/install_bench.verify" ||
		{ echo "install_bench: the verify timing failed" >&2; exit 1; }
	v=$(awk '{ print $1 }' "$build_dir/install_bench.verify" | median)
	c=$(awk '{ print $2 }' "$build_dir/install_bench.verify" | median)
	awk -v v="$v" -v c="$c" -v n="$rounds" 'BEGIN {
		printf "setup --verify of the installed package, median of %d runs each:\n", n
		printf "  setup --verify      %8.1f ms\n", v / 1000
		printf "  sha256sum -c        %8.1f ms\n", c / 1000
		printf "  ratio verify/sha256sum %5.2f   (goal: at most 2)\n", v / c
	}'
fi
