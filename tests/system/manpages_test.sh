#!/bin/bash
# The manual pages of the project: every page in the tree (the programs'
# sections 1 and 5, the library's section 3 under doc/man3 and its overview
# zorvo(7)) formats without a single warning under groff -ww and mandoc's
# lint, and every function the public headers declare is named in the
# synopsis of a section-3 page, so that a function added without its
# documentation fails here. Needs no root.
set -uo pipefail

source_dir=${ZORVO_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
. "$source_dir/tests/system/checks.sh"
export LC_ALL=C

for tool in groff mandoc; do
    command -v "$tool" >/dev/null ||
        fail "$tool is not installed (./build.sh installs it: the package list PACKAGES)"
done
((failures == 0)) || exit 1

# --- Every page formats cleanly -------------------------------------------------
# The pages are the files of the tree named NAME.SECTION that begin with .TH
# (build trees and the repository's own files left out).
pages=()
while IFS= read -r -d '' f; do
    head -n 1 "$f" | grep -q '^\.TH ' && pages+=("$f")
done < <(find "$source_dir" -mindepth 1 \( -name 'build*' -o -name .git \) -prune -o \
    -type f -name '*.[1-9]' -print0 | sort -z)
for section in 1 3 5 7; do
    printf '%s\n' "${pages[@]}" | grep -q "\.$section\$" || fail "no page of section $section found"
done

for page in "${pages[@]}"; do
    name=${page#"$source_dir"/}
    out=$(groff -ww -t -man -z "$page" 2>&1)
    status=$?
    check "$name: groff -ww status" 0 "$status"
    check "$name: groff -ww warnings" "" "$out"
    out=$(mandoc -T lint -W warning "$page" 2>&1)
    status=$?
    check "$name: mandoc -T lint status" 0 "$status"
    check "$name: mandoc -T lint warnings" "" "$out"
done

# --- Every public function has its page ---------------------------------------
# The functions of a header: its declarations at the top level (no indentation)
# that are neither comments, preprocessor lines, records, aliases, constants
# nor variables, named by the identifier before their first "(".
declared_functions() {
    awk '
        /^[ \t}]/ || /^$/ || /^\/\// || /^#/ { next }
        /^(struct|enum|union|class|using|inline|extern|namespace|template|typedef|constexpr)[ \t]/ { next }
        /\(/ {
            line = $0
            sub(/^\[\[[a-z_]+\]\][ \t]*/, "", line)
            if (match(line, /[A-Za-z_][A-Za-z0-9_]*[ \t]*\(/)) {
                name = substr(line, RSTART, RLENGTH)
                sub(/[ \t]*\($/, "", name)
                print name
            }
        }' "$1"
}

# The synopses of the section-3 pages, one word a line.
synopses=$(for page in "$source_dir"/doc/man3/*.3; do
    sed -n '/^\.SH SYNOPSIS/,/^\.SH /p' "$page"
done | tr -c 'A-Za-z0-9_' '\n' | sort -u)

for header in "$source_dir"/include/zorvo/*.h; do
    functions=$(declared_functions "$header")
    # A header the extraction finds nothing in would pass unseen.
    [[ -n $functions ]] || fail "${header##*/}: no function found in the header"
    for f in $functions; do
        grep -qx -- "$f" <<<"$synopses" ||
            fail "${header##*/}: $f is in no synopsis of doc/man3/*.3"
    done
done
# The extraction itself: functions of every kind of declaration are found.
for f in GetMem SysError SysCmd DbTOpen ValidateMenu TtyHtmlHelp ListWalk ParseHtmlFile \
    NlsFetchString OpenIOFiles; do
    grep -qx -- "$f" < <(cat "$source_dir"/include/zorvo/*.h | declared_functions /dev/stdin) ||
        fail "the header scan misses $f"
done

exit $((failures != 0))
