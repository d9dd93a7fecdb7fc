#!/bin/bash
# Compares the help viewer with a web browser's text dump on real HTML
# documentation: for each file, `helptty --dump` against `w3m -dump` at the
# same width (80 columns, LANG=C.UTF-8). Prints per file the share of w3m's
# words missing from helptty's dump and of helptty's words absent from
# w3m's (goal: at most 1% each), the character references helptty leaves
# undecoded beyond those w3m shows (goal: none), helptty's lines longer than
# 80 characters (goal: none), whether its output is valid UTF-8, and the time
# of both dumps; then the totals (goal: helptty at most half of w3m's time)
# and the time of `helptty --check` against `w3m -dump` on the largest file
# (goal: at most w3m's).
#
# Usage: bench/helptty_corpus.sh [BUILD_DIR [FILE|DIR...]]
#
# Without files the corpus is the HTML documentation (files of 2 KB and more,
# the three largest of each package) of the Debian packages listed below that
# are installed: manuals with tables, API references with long lists, news
# files, a book with code. The corpus stays where the packages put it.

set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(realpath "${1:-$source_dir/build}")
shift || true
helptty=$build_dir/bin/helptty
packages=(nodejs nodejs-doc nettle-dev valgrind w3m python3-dev zlib1g-dev libxslt1-dev
    libffi-dev bc bzip2 fontconfig libexpat1-dev libjs-underscore ninja-build shared-mime-info
    time xtrans-dev base-passwd gawk-doc make-doc bash-doc)

[ -x "$helptty" ] || {
    echo "helptty_corpus: no $helptty (build the tree first)" >&2
    exit 2
}
command -v w3m >/dev/null || {
    echo "helptty_corpus: w3m is missing: apt-get install w3m" >&2
    exit 2
}

files=()
if (($#)); then
    for a in "$@"; do
        if [ -d "$a" ]; then
            while IFS= read -r f; do files+=("$f"); done < <(find "$a" -name '*.html' -size +2k | sort)
        else
            files+=("$a")
        fi
    done
else
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || continue
        while IFS= read -r f; do files+=("$f"); done < <(
            dpkg -L "$p" | grep -E '\.html?$' | while IFS= read -r f; do
                [ -f "$f" ] && [ "$(stat -c %s "$f")" -ge 2048 ] && echo "$(stat -c %s "$f") $f"
            done | sort -rn | head -3 | cut -d' ' -f2-
        )
    done
fi
((${#files[@]})) || {
    echo "helptty_corpus: no HTML files (install some of: ${packages[*]})" >&2
    exit 2
}

export LANG=C.UTF-8 LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s%N; }
# The counted words of a text: "count word" lines, sorted by word.
words() { { grep -oE '[A-Za-z0-9]+' "$1" || true; } | sort | uniq -c | awk '{ print $2, $1 }' | sort; }
refs() { { grep -oE '&([A-Za-z][A-Za-z0-9]*|#[0-9]+|#[xX][0-9A-Fa-f]+);' "$1" || true; } | wc -l; }

total_h=0
total_w=0
total_bytes=0
largest=
largest_size=0
printf '%-40s %9s %8s %8s %6s %6s %5s %8s %8s\n' file bytes missing extra refs long utf8 helptty w3m
for f in "${files[@]}"; do
    size=$(stat -c %s "$f")
    total_bytes=$((total_bytes + size))
    if ((size > largest_size)); then
        largest=$f
        largest_size=$size
    fi
    t0=$(now)
    "$helptty" --dump "$f" >"$work/h.raw" 2>/dev/null || true
    t1=$(now)
    w3m -dump -cols 80 -T text/html "$f" >"$work/w.txt" 2>/dev/null || true
    t2=$(now)
    total_h=$((total_h + t1 - t0))
    total_w=$((total_w + t2 - t1))
    # The page texts only: not the dump's page headers and link lists.
    grep -avE '^(==== page .* ====|---- links: [0-9]+|(href|name|none) ".*" [0-9]+-[0-9]+ ".*")$' \
        "$work/h.raw" >"$work/h.txt" || true
    words "$work/h.txt" >"$work/h.words"
    words "$work/w.txt" >"$work/w.words"
    read -r missing extra < <(join -a1 -a2 -e0 -o 0,1.2,2.2 "$work/h.words" "$work/w.words" | awk '
        { h += $2; w += $3; if ($3 > $2) miss += $3 - $2; else extra += $2 - $3 }
        END { printf "%.2f%% %.2f%%\n", w ? 100 * miss / w : 0, h ? 100 * extra / h : 0 }')
    undecoded=$(($(refs "$work/h.txt") - $(refs "$work/w.txt")))
    ((undecoded > 0)) || undecoded=0
    long=$(grep -cE '^.{81,}$' "$work/h.txt" || true)
    utf8=ok
    iconv -f UTF-8 -t UTF-8 "$work/h.raw" >/dev/null 2>&1 || utf8=BAD
    name=${f#/usr/share/doc/}
    ((${#name} <= 40)) || name=${name: -40}
    printf '%-40s %9d %8s %8s %6d %6d %5s %7.3fs %7.3fs\n' "$name" "$size" "$missing" "$extra" \
        "$undecoded" "$long" "$utf8" "$(awk -v n=$((t1 - t0)) 'BEGIN { print n / 1e9 }')" \
        "$(awk -v n=$((t2 - t1)) 'BEGIN { print n / 1e9 }')"
done
awk -v h="$total_h" -v w="$total_w" -v n="${#files[@]}" -v b="$total_bytes" 'BEGIN {
    printf "%d files, %.1f MB: dump time helptty %.2fs, w3m %.2fs, helptty / w3m %.2f (goal 0.5 at most)\n",
        n, b / 1048576, h / 1e9, w / 1e9, w ? h / w : 0 }'

t0=$(now)
"$helptty" --check "$largest" >/dev/null 2>&1 || true
t1=$(now)
w3m -dump -cols 80 -T text/html "$largest" >/dev/null 2>&1 || true
t2=$(now)
awk -v c=$((t1 - t0)) -v w=$((t2 - t1)) -v f="$largest" 'BEGIN {
    printf "largest file %s: --check %.2fs, w3m -dump %.2fs, --check / w3m %.2f (goal 1 at most)\n",
        f, c / 1e9, w / 1e9, w ? c / w : 0 }'
