#!/bin/bash
# shellcheck disable=SC2012 # the names here are plain
# Tests of mksite, the builder of install sites: the pieces joined in order
# give the compressed archive of pkg/, the disks file lists every file the
# installer copies and ends with end_of_list, the size files hold the room in
# 1K blocks, and the errors are clear. Each scenario builds what it needs in
# a scratch directory of its own below the build tree and is named when it
# fails; needs no root.

set -u

source_dir=${ZORVO_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
source "$source_dir/tests/system/checks.sh"
binary_dir=${ZORVO_BINARY_DIR:-$source_dir/build}
mksite=$binary_dir/bin/mksite

for tool in compress uncompress tar; do
	command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[[ -x $mksite ]] || {
	echo "FAIL: $mksite is not built" >&2
	exit 1
}

mkdir -p "$binary_dir/test-scratch"
scenario_root=$(mktemp -d "$binary_dir/test-scratch/mksite_test.XXXXXX") || exit 1
trap 'rm -rf -- "$scenario_root"' EXIT

# run ARGS...: runs mksite; leaves $status, $out and $err.
run() {
	"$mksite" "$@" >"$work/out" 2>"$work/err"
	status=$?
	out=$(<"$work/out")
	err=$(<"$work/err")
}

# kb FILE...: the room of the files in 1K blocks as whole 4K blocks.
kb() {
	local n=0 f size
	for f; do
		size=$(stat -c %s -- "$f")
		n=$((n + 4 * ((size + 4095) / 4096)))
	done
	echo "$n"
}

# fixture: the scenario's scratch directory as $work, a stand-in for the
# installer, and the package tree $tree, its sizes chosen for the block count
# (whole 4K blocks a file, one a directory, none for an empty file or a short
# link).
fixture() {
	work=$scratch
	printf '#!/bin/sh\necho installer\n' >"$work/setup"
	chmod 755 "$work/setup"
	tree=$work/tree
	mkdir -p "$tree/pkg/sub"
	printf 'c a mode 644\nc empty\n' >"$tree/pkg/pkg.list"
	head -c 5000 /dev/urandom >"$tree/pkg/a" # 2 blocks: 8K, and it does not compress
	printf 'x' >"$tree/pkg/sub/b"            # 1 block: 4K
	: >"$tree/pkg/empty"                     # none
	ln -s sub/b "$tree/pkg/link"             # none
	chmod 750 "$tree/pkg/sub"
	chmod 600 "$tree/pkg/sub/b"
	# isize: a 8 + b 4 + the directories pkg and sub 8 = 20 (pkg.list stays behind)
	want_isize=20
}

# several_pieces: the fixture made into the site $site in pieces of 1000
# bytes; mksite's $status, $out and $err, the pieces' names in $pieces.
several_pieces() {
	fixture
	site=$work/site
	run --quiet --program "$work/setup" --piece-size 1000 "$tree" "$site"
	mapfile -t pieces < <(cd "$site" && ls pkg_tar.* 2>/dev/null)
}

# join_pieces: the pieces of $site joined in the order of its disks file into
# $joined.
join_pieces() {
	joined=$work/joined.tar.Z
	: >"$joined"
	while read -r name; do
		[[ $name == pkg_tar.* ]] && cat "$site/$name" >>"$joined"
	done <"$site/disks"
}

# --- Sites ------------------------------------------------------------------------

a_site_of_several_pieces() {
	several_pieces
	check "status" 0 "$status"
	check "quiet" "" "$out$err"

	((${#pieces[@]} >= 5)) || fail "a 5000-byte archive in pieces of 1000 bytes: ${#pieces[*]}"
	for ((i = 0; i < ${#pieces[@]}; i++)); do
		check "piece name $i" "$(printf 'pkg_tar.%03d' $((i + 1)))" "${pieces[i]}"
		size=$(stat -c %s -- "$site/${pieces[i]}")
		if ((i < ${#pieces[@]} - 1)); then
			check "size of ${pieces[i]}" 1000 "$size"
		else
			((size > 0 && size <= 1000)) || fail "size of the last piece: $size"
		fi
	done

	check "disks" "$(printf '%s\n' disks "${pieces[@]}" sha256sums isize tsize end_of_list)" "$(<"$site/disks")"
	check "disks ends with a line feed" "" "$(tail -c 1 "$site/disks" | tr -d '\n')"
	check "the site's files: those listed, and the installer" \
		"$(printf '%s\n' disks "${pieces[@]}" sha256sums isize setup tsize | sort)" "$(ls -A "$site" | sort)"
	check "checksums of the pieces" "$(cd "$site" && sha256sum "${pieces[@]}")" "$(<"$site/sha256sums")"
	cmp -s "$work/setup" "$site/setup" || fail "setup is not the given program"
	check "mode of setup" 755 "$(stat -c %a "$site/setup")"
}
scenario "a site of several pieces: their names and sizes, the disks file, the checksums, the installer" \
	a_site_of_several_pieces

the_joined_pieces_unpack_to_the_tree() {
	several_pieces
	join_pieces
	mkdir "$work/unpacked"
	if uncompress -c <"$joined" >"$work/joined.tar"; then
		tar -C "$work/unpacked" -xpf "$work/joined.tar" || fail "the joined archive does not unpack"
		# Beside pkg/: the SHA-256 of each of its files (not of links).
		check "the package's checksums" "$(cd "$tree" && find pkg -type f | sort | xargs sha256sum)" \
			"$(cat "$work/unpacked/pkg.sha256")"
		rm -f "$work/unpacked/pkg.sha256"
		diff -r --no-dereference "$tree" "$work/unpacked" >"$work/diff" ||
			fail "the archive's content differs from the tree: $(<"$work/diff")"
		listing=$(tar -tvf "$work/joined.tar" --numeric-owner)
		check "entries all below pkg/ but the checksums" "pkg.sha256" \
			"$(tar -tf "$work/joined.tar" | grep -v '^pkg/')"
		check "owners in the archive" "0/0" "$(awk '{ print $2 }' <<<"$listing" | sort -u)"
		check "modes kept" "drwxr-x--- -rw-------" \
			"$(stat -c %A "$work/unpacked/pkg/sub") $(stat -c %A "$work/unpacked/pkg/sub/b")"
		check "the link kept" "sub/b" "$(readlink "$work/unpacked/pkg/link")"
	else
		fail "the joined pieces are no compress archive"
	fi
}
scenario "the pieces joined in the order of the disks file unpack to the tree" \
	the_joined_pieces_unpack_to_the_tree

the_size_files() {
	several_pieces
	join_pieces
	uncompress -c <"$joined" >"$work/joined.tar" || fail "the joined pieces are no compress archive"
	check "isize" "$want_isize" "$(<"$site/isize")"
	# tsize: the listed copies (disks, pieces, checksums, the two size files), the
	# archive compressed and uncompressed, and the unpacked tree (isize +
	# pkg.list + the package's checksums).
	want_tsize=$(($(kb "$site/disks" "$site/sha256sums" "${pieces[@]/#/$site/}") + 8 + $(kb "$joined" "$work/joined.tar") + want_isize + 4 + 4))
	check "tsize" "$want_tsize" "$(<"$site/tsize")"
}
scenario "the size files hold the room in 1K blocks" the_size_files

piece_sizes() {
	several_pieces
	join_pieces
	for size_case in "1K 1024" "2k 2048" ":1433600"; do
		option=${size_case%% *}
		want=${size_case##* }
		want=${want#:}
		args=(--program "$work/setup" --force)
		[[ $option == :* ]] || args+=(--piece-size "$option")
		run "${args[@]}" "$tree" "$site"
		check "status with piece size '$option'" 0 "$status"
		check "size of pkg_tar.001 with '$option'" "$(($(stat -c %s "$joined") < want ? $(stat -c %s "$joined") : want))" \
			"$(stat -c %s "$site/pkg_tar.001")"
		[[ $out == "mksite: $site: "*" piece(s) of at most $want bytes"* ]] ||
			fail "summary with '$option': $out"
	done
	check "an earlier site's extra pieces are gone" "pkg_tar.001" "$(cd "$site" && echo pkg_tar.*)"
}
scenario "piece sizes with a unit, the default, the summary line; a site made again over one of more pieces" \
	piece_sizes

an_upper_case_site() {
	fixture
	upper=$work/upper
	run --quiet -U -p "$work/setup" -b 2K "$tree" "$upper"
	check "status, upper case" 0 "$status"
	mapfile -t pieces < <(cd "$upper" && ls PKG_TAR.*)
	((${#pieces[@]} >= 3)) || fail "upper-case pieces: ${pieces[*]}"
	check "DISKS" "$(printf '%s\n' DISKS "${pieces[@]}" SHA256SUMS ISIZE TSIZE end_of_list)" "$(<"$upper/DISKS")"
	check "checksums, upper case" "$(cd "$upper" && sha256sum "${pieces[@]}")" "$(<"$upper/SHA256SUMS")"
	check "the upper-case site's files" \
		"$(printf '%s\n' DISKS "${pieces[@]}" SHA256SUMS ISIZE TSIZE isize setup tsize | sort)" \
		"$(ls -A "$upper" | sort)"
	check "isize in both cases" "$want_isize $want_isize" "$(<"$upper/ISIZE") $(<"$upper/isize")"
	check "tsize in both cases" "$(<"$upper/TSIZE")" "$(<"$upper/tsize")"
}
scenario "an upper-case site" an_upper_case_site

# --- Errors ----------------------------------------------------------------------

refused_arguments() {
	several_pieces
	mkdir -p "$work/nolist/pkg" "$work/nopkg" "$work/notempty" "$work/foreign"
	echo x >"$work/notempty/stray"
	cp "$site/disks" "$work/foreign/" && echo x >"$work/foreign/notes"
	echo x >"$work/plainfile"
	# status|stderr|arguments (shell words; @W@ stands for the scratch directory)
	argv=()
	while IFS='|' read -r want_status want_err args; do
		eval "argv=($args)"
		run "${argv[@]}"
		check "status of $args" "$want_status" "$status"
		want_err=$(printf '%b' "$want_err")
		check "stderr of $args" "${want_err//@W@/$work}" "$err"
	done <<'EOF'
1|mksite: @W@/nolist/pkg/pkg.list: no package list|-p "$work/setup" "$work/nolist" "$work/s1"
1|mksite: @W@/none: no such directory|-p "$work/setup" "$work/none" "$work/s1"
1|mksite: @W@/plainfile: not a directory|-p "$work/setup" "$work/plainfile" "$work/s1"
1|mksite: @W@/nopkg/pkg: no such directory (the package's files lie below pkg/)|-p "$work/setup" "$work/nopkg" "$work/s1"
1|mksite: @W@/plainfile/site: cannot make the site directory|-p "$work/setup" "$tree" "$work/plainfile/site"
1|mksite: @W@/plainfile: not a directory|-p "$work/setup" "$tree" "$work/plainfile"
1|mksite: /proc/self: cannot write to the site directory|-p "$work/setup" "$tree" /proc/self
1|mksite: @W@/notempty is not empty (--force replaces an earlier site)|-p "$work/setup" "$tree" "$work/notempty"
1|mksite: @W@/foreign holds files of no site: notes|--force -p "$work/setup" "$tree" "$work/foreign"
1|mksite: @W@/nosetup: no installer program (give one with --program)|-p "$work/nosetup" "$tree" "$work/s1"
1|mksite: @W@/plainfile: the installer is not executable|-p "$work/plainfile" "$tree" "$work/s1"
1|mksite: @W@/tree/pkg/site lies inside the package tree @W@/tree/pkg|-p "$work/setup" "$tree" "$tree/pkg/site"
1|mksite: @W@/my site: the path @W@/my site holds characters the installer cannot pass to the shell (it would refuse to run from there)|-p "$work/setup" "$tree" "$work/my site"
1|mksite: @W@/a$b: the path @W@/a$b holds characters the installer cannot pass to the shell (it would refuse to run from there)|-p "$work/setup" "$tree" "$work/a\$b"
2|mksite: bad piece size '0'\nusage: mksite [-p program] [-b piece-size] [-U] [-f] [-q] tree site|-b 0 "$tree" "$work/s1"
2|mksite: bad piece size '12x'\nusage: mksite [-p program] [-b piece-size] [-U] [-f] [-q] tree site|-b 12x "$tree" "$work/s1"
2|mksite: a package tree and a site directory are needed\nusage: mksite [-p program] [-b piece-size] [-U] [-f] [-q] tree site|"$tree"
2|mksite: unknown option -z\nusage: mksite [-p program] [-b piece-size] [-U] [-f] [-q] tree site|-z "$tree" "$work/s1"
EOF
	[[ -e $tree/pkg/site ]] && fail "a site inside the tree was made"
	check "the foreign site is left alone" "disks notes" "$(cd "$work/foreign" && echo *)"
	check "no site after the errors" "" "$(ls -A "$work/s1" 2>/dev/null)"
	[[ -e "$work/my site" ]] && fail "a site the installer would refuse was made"
}
scenario "refused trees, sites, programs and options: the status and the message" refused_arguments

too_many_pieces() {
	fixture
	# An archive of some 6000 bytes in pieces of one byte.
	run -p "$work/setup" -b 1 "$tree" "$work/s2"
	check "status with too many pieces" 1 "$status"
	[[ $err =~ ^"mksite: the archive ("([0-9]+)" bytes) needs "([0-9]+)" pieces, at most 999 fit; choose a larger piece size"$ &&
		${BASH_REMATCH[1]} == "${BASH_REMATCH[2]}" ]] || fail "too many pieces: $err"
	check "nothing left of a refused archive" "" "$(ls -A "$work/s2" 2>/dev/null)"
}
scenario "an archive that needs more than 999 pieces is refused and leaves nothing" too_many_pieces

# A path of the tree that would not fit once unpacked in the installer's work
# area refuses the build with one line that names it, shortened.
too_deep() {
	fixture
	local dir=$tree/pkg i
	for ((i = 1; i <= 450; i++)); do
		dir+=/level_$i
	done
	(cd "$tree/pkg" && for ((i = 1; i <= 450; i++)); do mkdir "level_$i" && cd "level_$i" || exit 1; done) ||
		fail "cannot make the deep tree"
	run -p "$work/setup" "$tree" "$work/deep-site"
	check "status of a tree too deep" 1 "$status"
	check "one line for a tree too deep" 1 "$(wc -l <<<"$err")"
	local longest=pkg${dir#"$tree/pkg"}
	check "the line for a tree too deep" \
		"mksite: $tree: the path ${longest:0:60}...${longest: -50} (${#longest} bytes) is too long: unpacked in the installer's work area /tmp/ZorvoInstall/ it passes 4095 bytes" \
		"$err"
	check "no site for a tree too deep" "" "$(ls -A "$work/deep-site" 2>/dev/null)"
}
scenario "a tree whose paths would not fit in the installer's work area is refused in one line" too_deep

a_long_list_line() {
	fixture
	cp -r "$tree" "$work/long"
	printf 'c %0600d\n' 0 >>"$work/long/pkg/pkg.list"
	long_reports="$work/long/pkg/pkg.list:3: error: longer than 511 characters: the installer skips the line
$work/long/pkg/pkg.list:3: error: pkg/$(printf '%0600d' 0): no such file in the tree"
	run -q -p "$work/setup" "$work/long" "$work/s3"
	check "status with a long line" 1 "$status"
	check "errors of a long line" "$long_reports
mksite: $work/long/pkg/pkg.list has errors (see above; --force builds the site anyway)" "$err"
	check "no site with errors" "" "$(ls -A "$work/s3" 2>/dev/null)"
	run -q -f -p "$work/setup" "$work/long" "$work/s3"
	check "status with a long line and --force" 0 "$status"
	check "errors of a long line with --force" "$long_reports" "$err"
}
scenario "a package list line longer than the installer reads: the site is refused unless forced" \
	a_long_list_line

# --- mksite --check: package lists and the exact reports ------------------------

# check_tree: the scenario's scratch directory as $work, a package tree
# $work/chk for --check, and $L the path of its package list.
check_tree() {
	work=$scratch
	mkdir -p "$work/chk/pkg/bin" "$work/chk/pkg/docs"
	: >"$work/chk/pkg/a"
	: >"$work/chk/pkg/bin/tool"
	L=$work/chk/pkg/pkg.list
}

# check_list WHAT STATUS LIST REPORTS: the scenario "--check: WHAT", LIST
# checked in a tree of its own. In REPORTS, @L@ stands for the package
# list's path.
check_list() {
	scenario "--check: $1" check_list_body "$@"
}
check_list_body() {
	check_tree
	printf '%s' "$3" >"$L"
	run --check "$work/chk"
	check "status of --check: $1" "$2" "$status"
	check "reports of --check: $1" "${4//@L@/$L}" "$out"
	check "error output of --check: $1" "" "$err"
}

check_list "a clean list" 0 $'# a comment\nc a mode 644 owner root group root\ndir docs\ndirto docs /usr/share/doc/x\nv = 2.2 c a\n' ""
check_list "a misspelt attribute" 0 $'c a mdoe 600\n' \
	"@L@:1: warning: 'mdoe' is no attribute: the installer ignores it and its value '600'"
check_list "an unknown command" 0 $'\ncopy a\n' \
	"@L@:2: warning: 'copy' is no command: the line is taken as a copy (c)"
check_list "a missing file and directory" 1 $'c nofile\ndir nodir\ndirto a /x\n' \
	"@L@:1: error: pkg/nofile: no such file in the tree
@L@:2: error: pkg/nodir: no such directory in the tree
@L@:3: error: pkg/a: not a directory (c copies files, dir and dirto directories)"
check_list "a directory copied as a file" 1 $'c docs\n' \
	"@L@:1: error: pkg/docs: not a file (c copies files, dir and dirto directories)"
check_list "a bad mode" 1 $'c a mode 9z9\nc a mode u+rwx,go=rx\n' \
	"@L@:1: error: mode '9z9': chmod refuses it"
check_list "a file in a subdirectory with attributes" 0 $'c bin/tool mode 755\nc bin/tool\n' \
	"@L@:1: warning: 'c bin/tool' copies to A/tool, but its attributes address A/bin/tool"
check_list "a tab, shown escaped" 1 $'c a\tx\n' \
	"@L@:1: warning: a tab inside the line: words are separated by blanks only
@L@:1: error: 'a\\tx' holds characters the installer cannot pass to the shell: the installer skips the line"
check_list "control characters, shown escaped" 1 $'c a\x01b\nc a\rb\n' \
	"@L@:1: error: 'a\\x01b' holds characters the installer cannot pass to the shell: the installer skips the line
@L@:2: error: 'a\\rb' holds characters the installer cannot pass to the shell: the installer skips the line"
check_list "lines that end in CR LF, read as lines that end in LF" 0 $'# written elsewhere\r\nc a mode 644\r\ndir docs \\\r\n  mode 755\r\n' \
	"@L@:1: warning: the lines end in CR LF, read as lines that end in LF"
check_list "gaps that would end an installation halfway" 1 $'dirto docs /usr/share/doc/x mode 755\ndir bin/sub mode 700\ndirto docs usr/share/doc/x\nc a link usr/lib/a\nm missing mode 700\nt made\nm made mode 600\nnewdir logs\ns logs mode 777\nm bin/tool mode 755\n' \
	"@L@:1: error: 'dirto docs' copies to /usr/share/doc/x, but its attributes address A/docs, which the copy does not make
@L@:2: error: pkg/bin/sub: no such directory in the tree
@L@:2: error: 'dir bin/sub' copies to A/sub, but its attributes address A/bin/sub, which the copy does not make
@L@:3: error: 'usr/share/doc/x' is no full path (beginning with '/'): 'dirto' copies there
@L@:4: error: 'usr/lib/a' is no full path (beginning with '/'): 'link' makes the link there
@L@:5: warning: pkg/missing: no such file or directory in the tree: the installer applies the line only to what is installed (a misspelt name?)"
long_name=$(printf 'n%.0s' {1..256})
check_list "a name longer than a file name may be" 1 "c $long_name"$'\n' \
	"@L@:1: error: pkg/$long_name: no such file in the tree
@L@:1: error: 'A/${long_name:0:38}...' has a name longer than 255 bytes"
check_list "names the list writes that exist on this host" 0 $'c a bat xargs link /bin/sh\nc a bat zv-no-such-launcher link /usr/sbin/zv-no-such-link\n' \
	"@L@:1: warning: /usr/bin/xargs exists on this host: the installer replaces no file that is not the package's (unless --force-overwrite)
@L@:1: warning: /bin/sh exists on this host: the installer replaces no file that is not the package's (unless --force-overwrite)"
check_list "makedir and symlink" 1 $'makedir /usr/lib/zv mode 755 group root\nsymlink /usr/lib/zv/x ../x\nmakedir rel\nsymlink /usr/lib/zv/y\nmakedir /usr/lib/zw bat x\n' \
	"@L@:3: error: 'rel' is no full path (beginning with '/'): the installer skips the line
@L@:4: warning: 'symlink' without a target: the installer skips the line
@L@:5: error: 'bat' does not apply to 'makedir': the installer ignores it"
check_list "an unknown owner and group" 0 $'c a owner no_such_user_x group no_such_group_x\n' \
	"@L@:1: warning: owner 'no_such_user_x' is unknown on this host
@L@:1: warning: group 'no_such_group_x' is unknown on this host"
check_list "conditions in text order" 0 $'v >= 2.2 c a\nv = 2.2 c a\n' \
	"@L@:1: warning: '>= 2.2' compares the release as text: for release 10.0 text order and numeric order differ"
check_list "continued lines count from their first line" 0 $'c a \\\n  mdoe 1\nc a sed s/a/b/ mode 9z9\n' \
	"@L@:1: warning: 'mdoe' is no attribute: the installer ignores it and its value '1'"
check_list "words the installer refuses" 1 $'c a;b\nc a mode 7>5\ndirto docs /x|y\nc a bat ../x\nc a name x/../../y\nc a sed s/a/b/;s/c/d/\nv = 2.2 c a\n' \
	"@L@:1: error: 'a;b' holds characters the installer cannot pass to the shell: the installer skips the line
@L@:2: error: '7>5' holds characters the installer cannot pass to the shell: the installer skips the line
@L@:3: error: '/x|y' holds characters the installer cannot pass to the shell: the installer skips the line
@L@:4: error: '../x' is no plain name for a launcher in /usr/bin: the installer skips the line
@L@:5: error: 'x/../../y' leads out of the application directory: the installer skips the line"
# The limits of the installer's reader: 511 characters a physical line, 4095
# bytes with the continuations; a NUL byte ends its line's text.
check_list "511 characters fit, 512 do not" 1 "c a$(printf '%508s' '')"$'\n'"c a$(printf '%509s' '')"$'\n' \
	"@L@:2: error: longer than 511 characters: the installer skips the line"
continued="c a mode 700"
while ((${#continued} < 3900)); do continued+=" \\"$'\n'"$(printf '%400s' '')"; done
check_list "continued lines up to 4095 bytes" 0 "$continued"$'\n' ""
check_list "continued lines beyond 4095 bytes" 1 "$continued \\"$'\n'"$(printf '%300s' '')"$'\n' \
	"@L@:1: error: longer than 4095 bytes with its continuations: the installer skips the line"

a_nul_byte() {
	check_tree
	printf 'c a\0 mode 9z9 ;x\nc nofile\0\\\nc a\n' >"$L"
	run --check "$work/chk"
	check "a NUL byte ends only its line's text" "$L:2: error: pkg/nofile: no such file in the tree" "$out"
}
scenario "--check: a NUL byte ends only its line's text" a_nul_byte

# Links of the tree are installed as they stand: one that leaves the tree is
# an error, one inside it is fine.
links_of_the_tree() {
	check_tree
	printf 'c a\n' >"$L"
	ln -s /etc/passwd "$work/chk/pkg/settings"
	ln -s ../../outside "$work/chk/pkg/bin/up"
	ln -s ../a "$work/chk/pkg/bin/alias"
	ln -s tool "$work/chk/pkg/bin/same"
	run --check "$work/chk"
	check "status of links leaving the tree" 1 "$status"
	check "reports of links leaving the tree" \
		"$work/chk/pkg/bin/up: error: a symbolic link that leaves the package tree (to ../../outside): the installer would install it as it stands
$work/chk/pkg/settings: error: a symbolic link that leaves the package tree (to /etc/passwd): the installer would install it as it stands" \
		"$(sort <<<"$out")"
}
scenario "--check: a symbolic link that leaves the tree is an error" links_of_the_tree

((failures == 0)) || exit 1
echo "PASS"
