#!/bin/bash
# Transcript tests of menudemo and helptty: a user's session typed into a real
# terminal (tmux, 80 x 24: send-keys, then the screen compared whole with
# tests/system/transcripts/NAME.screen), and sessions piped through standard
# input (standard output compared exactly with NAME.out). Works in a scratch
# directory below the build tree; needs no root.
#
# ZORVO_RECORD=1 writes the transcripts anew instead of comparing them (to be
# read through before they are committed).

set -u

source_dir=${ZORVO_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
source "$source_dir/tests/system/checks.sh"
binary_dir=${ZORVO_BINARY_DIR:-$source_dir/build}
menudemo=$binary_dir/bin/menudemo
helptty=$binary_dir/bin/helptty
transcripts=$source_dir/tests/system/transcripts
record=${ZORVO_RECORD:-0}

command -v tmux >/dev/null || skip "tmux is not installed"
for program in "$menudemo" "$helptty"; do
	[[ -x $program ]] || {
		echo "FAIL: $program is not built" >&2
		exit 1
	}
done

mkdir -p "$binary_dir/test-scratch"
work=$(mktemp -d "$binary_dir/test-scratch/menudemo_test.XXXXXX") || exit 1
# The tmux sockets lie in the scratch directory under short relative names,
# so that a long path to the clone never makes one too long for a socket; each
# session has a server of its own.
cd "$work" || exit 1
work_real=$(pwd -P)
sessions=0
sock=tmux0.sock
trap 'for s in tmux*.sock; do tmux -S "$s" kill-server 2>/dev/null; done; cd /; rm -rf -- "$work"' EXIT
export LANG=en_US
unset LC_ALL LINES COLUMNS

# compare NAME ACTUAL: ACTUAL against the transcript NAME (or records it).
compare() {
	if [[ $record == 1 ]]; then
		printf '%s\n' "$2" >"$transcripts/$1"
		return
	fi
	local expected
	# Every byte counts, trailing line feeds included; the file ends with one
	# more line feed.
	expected=$(
		cat "$transcripts/$1" 2>/dev/null || exit 1
		printf x
	) || {
		fail "$1: no transcript"
		return
	}
	expected=${expected%x}
	[[ $expected == "$2"$'\n' ]] || fail "$1: the screen differs:
$(diff <(printf '%s\n' "$expected") <(printf '%s\n' "$2"))"
}

# --- In a terminal ------------------------------------------------------------

# The screen as the user sees it, without trailing blanks and blank lines.
screen() {
	tmux -S "$sock" capture-pane -p -t demo 2>/dev/null | sed 's/ *$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
}

# start COMMAND...: a fresh terminal of $cols x $lines (80 x 24 unless set)
# running the command, which shows "EXIT=status" when it ends.
start() {
	tmux -S "$sock" kill-server 2>/dev/null
	sessions=$((sessions + 1))
	sock=tmux$sessions.sock
	tmux -S "$sock" new-session -d -s demo -x "${cols:-80}" -y "${lines:-24}" -c "$work" \
		"TERM=screen $(printf '%q ' "$@"); echo EXIT=\$?; sleep 600"
	shown=""
}

# shell: a fresh 80 x 24 terminal running an interactive shell with job
# control, in which commands are typed.
shell() {
	tmux -S "$sock" kill-server 2>/dev/null
	sessions=$((sessions + 1))
	sock=tmux$sessions.sock
	tmux -S "$sock" new-session -d -s demo -x 80 -y 24 -c "$work" \
		"env -i PATH=\"\$PATH\" HOME=\"\$HOME\" LANG=en_US TERM=screen PS1='$ ' bash --norc --noprofile -i"
	shown=""
}

# keys NAME MARK KEYS...: sends the keys (each ended by Return), waits until
# the screen changed, shows MARK and stays still, then compares it with the
# transcript NAME.screen.
keys() {
	local name=$1 mark=$2 now i
	shift 2
	for key in "$@"; do
		tmux -S "$sock" send-keys -t demo -l "$key"
		tmux -S "$sock" send-keys -t demo Enter
	done
	# Still for a tenth of a second: a loaded machine may draw a screen in
	# several writes.
	for ((i = 0; i < 400; i++)); do
		sleep 0.05
		now=$(screen)
		[[ $now != "$shown" && $now == *"$mark"* ]] || continue
		sleep 0.1
		[[ $now == "$(screen)" ]] && break
	done
	shown=$now
	[[ $now == *"$mark"* ]] || fail "$name: the screen never showed [$mark]"
	compare "$name.screen" "$now"
}

# The first screen needs no key: wait for it as for a typed answer.
first() {
	keys "$1" "$2"
}

# resized NAME MARK COLS LINES: the terminal's window made COLS x LINES; the
# program draws its screen again at that size.
resized() {
	tmux -S "$sock" resize-window -t demo -x "$3" -y "$4"
	keys "$1" "$2"
}

# suspended NAME MARK: Ctrl-Z, the screen cleared by the shell, then fg: the
# program draws its screen again.
suspended() {
	tmux -S "$sock" send-keys -t demo C-z
	for ((i = 0; i < 200; i++)); do
		sleep 0.05
		[[ $(screen) == *"Stopped"* ]] && break
	done
	keys "$1" "$2" "clear; fg"
}

# A session: a name, a number, the paper sizes over two pages, an envelope
# that hides Duplex and dims Finishing and picks the envelope submenu, a
# toggle, the submenu's leave question, a pick-many change, help (its
# contents a screenful at a time) with a link, Back, Contents and Exit Help,
# storing the settings, and the save prompt.
start "$menudemo"
first menu-start "Enter your selection"
keys name-on-the-line "[lp7]" "1 lp7"
keys invalid-copies "Press <Return>" "2 0"
keys after-invalid "Enter your selection" ""
keys copies-asked "Copies, 1 to 999:" "2"
keys copies-set "[12]" "12"
keys paper-page-1 "Enter your choice:" "3"
keys paper-invalid "No choice 43: type 1 to 42." "43"
keys paper-page-2 "42) Envelope" ""
keys paper-envelope "Current selection: Envelope C5" "40"
keys envelope-menu "Envelope feeder" "s"
keys duplex-hidden-number "Item 5 cannot be chosen now." "5"
keys duplex-hidden-back "Enter your selection" ""
keys envelope-submenu "Envelope weight" "6"
keys envelope-toggle "2. Long edge first" "1"
keys envelope-leave "return to Printer settings menu? [y/n]" ""
keys envelope-back "Enter your selection" "y"
keys paper-option "Enter your choice:" "3 4"
keys paper-a3 "[4. ISO A3" "s"
keys finishing-screen "Current selection: None" "4"
keys finishing-two "Current selection: Staple Punch" "2,3"
keys finishing-saved "[Staple, Punch]" "s"
keys finishing-cancel "Current selection: Staple Punch Fold" "4" "4"
keys finishing-cancelled "[Staple, Punch]" "c"
keys duplex-direct "[2. On]" "5 2"
keys duplex-toggle "[1. Off]" "5"
keys help "e) Exit Help" "h"
keys help-storing "1) Moving around the menu" "5"
keys help-same-file-link "Lines 1 to 17 of 24" "1"
keys help-back "1) Moving around the menu" "b"
keys help-contents "Lines 1 to 12 of 17" "c"
keys help-more "the end of the page" ""
keys help-exit "Enter your selection or s" "e"
keys store-name "Enter the settings file name:" "s"
keys store-done "Settings stored in /proc/self/cwd/printer-1" "/proc/self/cwd/printer-1"
keys store-back "Enter your selection or s" ""
keys save-prompt "Apply the changed settings? [y/n]" ""
keys applied "EXIT=0" "y"
check "stored settings" "0[lp7] 11 0
1[12] 13 0
2[3] 9 0
4[0] 9 0
5{
0[0] 9 0
1[80.000] 14 0
}" "$(cat printer-1)"

# The same settings loaded again, then the leave question of the top menu.
start "$menudemo" -l printer-1
first loaded "Enter your selection"
keys quit-question "Do you want to exit menudemo? [y/n]" ""
keys quit-no "Enter your selection" "n"
keys quit-again "exit menudemo? [y/n]" ""
keys quit-yes "EXIT=0" "y"

# helptty: the help menu alone. The page of the settings is longer than the
# terminal: Return shows its second screenful and the links on it.
start "$helptty" "$source_dir/data/help/menudemo.html"
first helptty "Enter your selection"
keys helptty-settings "<Return> for more" "2"
keys helptty-settings-more "1) Paper sizes" ""
keys helptty-exit "EXIT=0" "e"

# A page of 76 lines: a screenful at a time, each with the links that start
# on it (numbered as on the whole page), a link followed from the second
# screenful to an anchor further down, the last screenful, Back to the
# screenful the link was chosen on, a link to an anchor that is not there and
# one to a file that is not there (each message stays on the screen), a blank
# line for more.
{
	printf '<html page="long"><head><title>A long page</title></head><body>\n'
	printf '<p>This page is longer than the terminal. Topics: <a href="#part2">Part two</a>,'
	printf ' <a href="#part3">Part three</a>.</p>\n<p>'
	for i in {1..14}; do printf 'Line %d of part one.<br>\n' "$i"; done
	printf '</p>\n<p>From here: <a href="#part3">To part three</a>, <a href="#nowhere">A lost'
	printf ' anchor</a>, <a href="missing.html">A missing file</a>.</p>\n<p>'
	for i in {15..22}; do printf 'Line %d of part one.<br>\n' "$i"; done
	printf '</p>\n<h2><a name="part2"></a>Part two</h2>\n<p>'
	for i in {1..20}; do printf 'Line %d of part two.<br>\n' "$i"; done
	printf '</p>\n<h2><a name="part3"></a>Part three</h2>\n<p>'
	for i in {1..20}; do printf 'Line %d of part three.<br>\n' "$i"; done
	printf '<a href="#long">Back to the top</a></p>\n</body></html>\n'
} >long.html
start "$helptty" long.html
first long-first "Lines 1 to 15 of 76: <Return> for more"
keys long-second "Lines 16 to 29 of 76" ""
keys long-followed "Lines 54 to 70 of 76" "3"
keys long-end "the end of the page" ""
keys long-back "Lines 16 to 29 of 76" "b"
keys long-lost-anchor "No page or anchor named nowhere in long.html" "4"
keys long-missing-file "Error in reading file missing.html" "5"
keys long-blank-line "Lines 29 to 45 of 76" " "
keys long-exit "EXIT=0" "e"

# The terminal's size: the menu at 40 x 12 and 132 x 43 (its prompt wraps
# between words), the pick screen laid out again after each resize, the menu
# and a help page drawn again at the new size, and each drawn again after
# Ctrl-Z and fg.
# At 40 x 12 the menu is longer than the terminal: a screenful at a time
# from its top, Return for the next, the last with the prompt; a selection
# typed on a screenful is taken, and the menu starts again at its top.
cols=40 lines=12 start "$menudemo"
first menu-40x12 "<Return> for"
keys menu-40x12-more "Lines 10 to" ""
keys menu-40x12-last "to exit:" ""
keys menu-40x12-top "Lines 1 to" "x"
keys menu-40x12-taken "Copies, 1 to 999:" "2"
cols=132 lines=43 start "$menudemo"
first menu-132x43 "to exit:"
keys pick-132x43 "Enter your choice:" "3"
unset cols lines
start "$menudemo"
first resize-menu-80x24 "to exit:"
resized resize-menu-40x12 "<Return> for" 40 12
resized resize-menu-132x43 "to exit:" 132 43
keys resize-pick-132x43 "Enter your choice:" "3"
resized resize-pick-40x12 "is too small" 40 12
resized resize-pick-80x24 "Enter your choice:" 80 24
keys resize-pick-page-2 "42) Envelope" ""
resized resize-pick-page-2-132x43 "42) Envelope" 132 43
start "$helptty" "$source_dir/data/help/menudemo.html"
first resize-help-80x24 "Enter your selection"
keys resize-help-settings "<Return> for more" "2"
resized resize-help-40x12 "Lines 1 to 3 of 48" 40 12
resized resize-help-132x43 "1) Paper sizes" 132 43
shell
keys fg-start "to exit:" "$menudemo"
suspended fg-menu "to exit:"
keys fg-question "exit menudemo? [y/n]" ""
suspended fg-question-again "exit menudemo? [y/n]"
keys fg-wrong-answer "Please answer y for yes or n for no." "Y"
keys fg-back "to exit:" "n"
keys fg-pick "Enter your choice:" "3"
suspended fg-pick-again "Enter your choice:"
keys fg-help "e) Exit Help" "s" "h"
suspended fg-help-again "e) Exit Help"
keys fg-exit-help "to exit:" "e"
keys fg-leave "exit menudemo? [y/n]" ""
keys fg-exit '$' "y"

# French and German on a UTF-8 terminal: the menu, a validation message, the
# pick screen with its hints, the yes/no question and its answer, every
# character in UTF-8 (the transcripts hold the exact bytes).
for lang in "fr_FR.UTF-8:v:pour quitter :" "de_DE.UTF-8:s:zum Beenden:"; do
	IFS=: read -r locale save prompt <<<"$lang"
	l=${locale%%_*}
	start env LANG=$locale "$menudemo"
	first utf8-$l-menu "$prompt"
	keys utf8-$l-invalid "<" "2 0"
	keys utf8-$l-pick "ISO A0" "" "3"
	keys utf8-$l-back "$prompt" "$save"
	keys utf8-$l-leave "[y/n]" ""
	keys utf8-$l-wrong-answer "[y/n]" "x"
	keys utf8-$l-exit "EXIT=0" "y"
done

# --- Through pipes --------------------------------------------------------------

# piped NAME INPUT COMMAND...: runs the command with INPUT on its standard
# input (TERM=dumb: no terminal), compares its standard output with NAME.out
# and leaves $status and $err.
piped() {
	local name=$1 input=$2 out
	shift 2
	out=$(printf '%s' "$input" | TERM=dumb "$@" 2>"$work/err"; echo "EXIT=$?")
	status=${out##*EXIT=}
	out=${out%EXIT=*}
	# The scratch directory is named WORK: its name differs from run to run.
	out=${out//"$work_real"/WORK}
	err=$(cat "$work/err")
	compare "$name.out" "$out"
}

piped pipe-apply $'1 lp0\n3\n\n39\ns\n7\n' "$menudemo"
check "apply status" 0 "$status"
# A relative name lies in the current directory, and may hold dots.
piped pipe-store $'1 q_2\n5 2\ns\npiped.settings\n\n\nn\ny\n' "$menudemo"
check "store status" 0 "$status"
cp piped.settings piped
check "piped settings" "0[q_2] 11 0
1[1] 13 0
2[4] 9 0
4[1] 9 0
5{
0[0] 9 0
1[80.000] 14 0
}" "$(cat piped)"
# -n applies a file without a dialogue.
piped pipe-no-dialogue "" "$menudemo" -n piped
check "-n status" 0 "$status"
piped pipe-no-file "" "$menudemo" -n missing
check "-n missing status" 2 "$status"
check "-n missing error" "WARNING: can't open file, missing" "$err"
# The end of input at the menu's prompt ends the program; at a question it
# takes the safe answer first.
ends=(
	pipe-end-at-menu ""
	pipe-end-at-entry $'1\n'
	pipe-end-at-pick-screen $'3\n40\n'
	pipe-end-at-save-and-leave $'2 5\n\n'
	pipe-end-at-settings-name $'s\n'
	pipe-end-at-submenu-leave $'6\n\n'
)
for ((i = 0; i < ${#ends[@]}; i += 2)); do
	piped "${ends[i]}" "${ends[i + 1]}" "$menudemo"
	check "${ends[i]} status" 1 "$status"
	check "${ends[i]} message" "
menudemo: end of input" "$err"
done
# No setting is lost: a change on a pick screen, in a submenu or on the
# pick-many screen asks the apply question on leaving; a setting dimmed for
# the paper is not applied.
lost=(
	pipe-lost-paper $'3 13\ns\n\ny\n'
	pipe-lost-tray-weight $'6\n2 120\n\ny\n\ny\n'
	pipe-lost-finishing $'4 2,3\ns\n\ny\n'
	pipe-envelope-no-finishing $'4 2\ns\n3 40\ns\n6\n2 100\n\ny\n\ny\n'
)
for ((i = 0; i < ${#lost[@]}; i += 2)); do
	piped "${lost[i]}" "${lost[i + 1]}" "$menudemo"
	check "${lost[i]} status" 0 "$status"
	check "${lost[i]} errors" "" "$err"
done

# A line longer than the input buffer is refused whole, never split: its
# tail is not taken as the next answer.
piped pipe-long-line "2 $(printf '%04998d' 5)"$'\n\n\ny\n' "$menudemo"
check "long line status" 0 "$status"

# Settings files are checked: each refused line is reported with the file's
# name and the line's number, the item keeps its default, and -n applies
# nothing (status 2).
printf '0[lp0] 11 0\n1[3] 13 0\n2[12] 9 0\n' >good.settings
printf '\001\002\377junk\n' >junk.settings
: >empty.settings
bad=(
	copies-5000.settings $'1[5000] 13 0\n' "1: item 1 (Copies): 5000 This number must be between 1 and 999."
	copies-negative.settings $'1[-3] 13 0\n' "1: item 1 (Copies): -3 Invalid digit: '-' "
	copies-abc.settings $'1[abc] 13 0\n' '1: item 1 (Copies): "abc" is not a whole number'
	paper-99.settings $'0[lp0] 11 0\n2[99] 9 0\n' '2: item 2 (Paper size): "99" is not one of its states (0 to 41)'
	hello.settings $'hello world\n' '1: "hello world" is not a settings line'
	junk.settings "" '1: "???junk" is not a settings line'
	brace.settings $'}\n1[5] 13 0\n' '1: "}" closes no block'
)
for ((i = 0; i < ${#bad[@]}; i += 3)); do
	[[ -n ${bad[i + 1]} ]] && printf '%s' "${bad[i + 1]}" >"${bad[i]}"
	piped pipe-bad-settings "" "$menudemo" -n "${bad[i]}"
	check "-n ${bad[i]} status" 2 "$status"
	check "-n ${bad[i]} message" "menudemo: ${bad[i]}:${bad[i + 2]}" "$err"
done
# The reports reach standard error in the locale's codeset, as the screens
# do: the item's label and the reason come from the catalogue.
reports=(
	fr_FR.UTF-8 copies-5000.settings
	"1: item 1 (Copies): 5000 Ce nombre doit \xc3\xaatre compris entre 1 et 999."
	fr_FR.ISO-8859-1 copies-5000.settings
	"1: item 1 (Copies): 5000 Ce nombre doit \xeatre compris entre 1 et 999."
	es_ES.UTF-8 paper-99.settings
	'2: item 2 (Tama\xc3\xb1o del papel): "99" is not one of its states (0 to 41)'
)
for ((i = 0; i < ${#reports[@]}; i += 3)); do
	check "-n ${reports[i + 1]} report in ${reports[i]}" \
		"$(printf "menudemo: %s:${reports[i + 2]}\n" "${reports[i + 1]}" | od -An -tx1)" \
		"$(LANG=${reports[i]} TERM=dumb "$menudemo" -n "${reports[i + 1]}" 2>&1 >/dev/null | od -An -tx1)"
done
# What -n applies is written in the user's language and codeset.
check "-n good.settings in fr_FR.UTF-8" "$(printf 'R\xc3\xa9glages de la file lp0 :
  copies :      3
  format :      Lettre US (8.5 x 11 in)
  finition :    aucune
  recto verso : D\xc3\xa9sactiv\xc3\xa9
  papier :      Automatique, 80.0 g/m2')" "$(LANG=fr_FR.UTF-8 TERM=dumb "$menudemo" -n good.settings 2>&1)"
piped pipe-good-settings "" "$menudemo" -n good.settings
check "-n good.settings status" 0 "$status"
# A paper size read from a file acts as one chosen in the menu: an envelope
# hides Duplex and dims Finishing, which are then not applied.
printf '2[39] 9 0\n' >envelope.settings
check "-n envelope.settings" "Settings for queue lp0:
  copies:      1
  paper size:  Envelope C5 (162 x 229 mm)
  envelopes:   Short edge first, 90 g/m2" "$(TERM=dumb "$menudemo" -n envelope.settings 2>&1)"
piped pipe-bad-settings "" "$menudemo" -n empty.settings
check "-n empty.settings status" 2 "$status"
check "-n empty.settings message" "menudemo: empty.settings holds no settings" "$err"
# A directory cannot be read: as a file that is not there.
piped pipe-no-file "" "$menudemo" -n .
check "-n directory status" 2 "$status"
check "-n directory message" "menudemo: cannot read the settings file .: Is a directory" "$err"
# With -l the menu starts after the reports (Return), with the lines that
# were taken: after a stray "}" the rest is read.
piped pipe-load-after-brace $'\nq\n' "$menudemo" -l brace.settings
check "-l brace.settings status" 0 "$status"
check "-l brace.settings message" 'menudemo: brace.settings:1: "}" closes no block' "$err"

# A wrong answer to a yes/no question says what is expected; a hidden or a
# dimmed item's number gets a message.
piped pipe-yes-no $'2 5\n\nmaybe\nY\n\ny\n' "$menudemo"
check "yes/no status" 0 "$status"
piped pipe-hidden-number $'3 40\ns\n5\n\n4\n\nq\n' "$menudemo"
check "hidden number status" 0 "$status"

# Output that is not a terminal, or a terminal that cannot clear or move
# its cursor, gets no escape sequence and no form feed: a session through
# the menus, a pick screen over its two pages, the pick-many screen, the
# submenu, the help and its pages.
session=$'1 lp1\n3\n\n\n13\ns\n4\n2,3\ns\n6\n1\n2\ns\n2 100\n\ny\nh\n2\n\n\nb\nc\ne\n\ny\n'
for term in dumb "" xterm screen vt100; do
	if [[ -n $term ]]; then
		out=$(printf '%s' "$session" | TERM=$term "$menudemo" 2>&1)
	else
		out=$(printf '%s' "$session" | env -u TERM "$menudemo" 2>&1)
	fi
	check "TERM=${term:-unset} into a pipe: status" 0 "$?"
	check "TERM=${term:-unset} into a pipe: escape bytes and form feeds" "" \
		"$(printf '%s' "$out" | tr -cd '\033\f' | od -An -c)"
	[[ $out == *"Current selection: US Letter (8.5 x 11 in)"* && $out == *"paper:       Tray 1, 100.0 g/m2"* ]] ||
		fail "TERM=${term:-unset} into a pipe: the session did not run through"
	[[ $out == *$'to exit: \n\nPrinter settings:'* ]] ||
		fail "TERM=${term:-unset} into a pipe: the menus are not separated by a blank line"
done

# Every byte written for a UTF-8 locale is valid UTF-8, across all menus of
# the demo (the main menu, both pick screens, both submenus, entries and
# their messages, the yes/no questions, the help) in all six languages; the
# accented letters of each language are there, in UTF-8. In an ISO 8859-1
# locale the same texts come in ISO 8859-1.
# utf8_session SAVE-KEY: the answers, with the pick screens' key that keeps
# the selection.
utf8_session() {
	printf '1 lp1\n2 0\n\n3\n\n40\n%s\n5\n\n4\n\n6\n1\n2 200\n\n\nmaybe\ny\n' "$1"
	printf '3 5\n%s\n4\n2,3\n%s\n5\nh\n2\n\n\nb\nc\ne\ns\n\n\nmaybe\nn\ny\n' "$1" "$1"
}
# Each language: the key that keeps a pick screen's selection, a text with
# its accented letters, and what the session shows of the demo's own texts
# (the paper-size label, an envelope, both submenus' titles, a finishing
# option, two finishing options chosen), from the catalogue.
languages=(
	en_US s "Item 5 cannot be chosen now."
	"Paper size|Envelope C5|Envelope feeder|Paper trays|Booklet|[Staple, Punch]"
	fr_FR v "r\xc3\xa9glages"
	"Format du papier|Enveloppe C5|Chargeur d'enveloppes|Bacs \xc3\xa0 papier|Livret|[Agrafage, Perforation]"
	de_DE s "f\xc3\xbcr"
	"Papierformat|Umschlag C5|Umschlagzuf\xc3\xbchrung|Papierf\xc3\xa4cher|Brosch\xc3\xbcre|[Heften, Lochen]"
	es_ES g "configuraci\xc3\xb3n"
	"Tama\xc3\xb1o del papel|Sobre C5|Alimentador de sobres|Bandejas de papel|Folleto|[Grapado, Perforado]"
	it_IT s "impostazioni"
	"Formato carta|Busta C5|Alimentatore buste|Cassetti carta|Libretto|[Graffatura, Foratura]"
	pt_BR s "configura\xc3\xa7\xc3\xb5es"
	"Tamanho do papel|Envelope C5|Alimentador de envelopes|Bandejas de papel|Livreto|[Grampear, Perfurar]"
)
for ((i = 0; i < ${#languages[@]}; i += 4)); do
	lang=${languages[i]}.UTF-8
	out=$(utf8_session "${languages[i + 1]}" | LANG=$lang TERM=dumb "$menudemo" 2>&1)
	check "$lang session status" 0 "$?"
	printf '%s' "$out" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1 ||
		fail "$lang: the output is not valid UTF-8"
	[[ $out == *"$(printf "${languages[i + 2]}")"* ]] ||
		fail "$lang: no [${languages[i + 2]}] in the output"
	IFS='|' read -r -a texts <<<"$(printf "${languages[i + 3]}")"
	for shown in "${texts[@]}" "<Finishing options>" "[y/n]"; do
		[[ $out == *"$shown"* ]] || fail "$lang: the session never showed [$shown]"
	done
done
out=$(utf8_session v | LANG=fr_FR.ISO-8859-1 TERM=dumb "$menudemo" 2>&1)
check "ISO 8859-1 session status" 0 "$?"
[[ $out == *$'r\xe9glages'* && $out != *$'\xc3'* ]] ||
	fail "fr_FR.ISO-8859-1: the texts are not in ISO 8859-1"
# The codeset comes from LC_ALL before LC_CTYPE and LANG (the language
# from LANG).
check "LC_ALL before LANG" "$(printf "\nmenudemo: fin de l'entr\xc3\xa9e\n" | od -An -tx1)" \
	"$(LC_ALL=fr_FR.UTF-8 LANG=fr_FR.ISO-8859-1 TERM=dumb "$menudemo" </dev/null 2>&1 >/dev/null |
		od -An -tx1)"

# Without the message catalogue (the program copied alone, its libraries
# still found), the menus and the applied settings read in English, the
# library's built-in texts, whatever the language: a French user sees what
# an English one sees with the catalogue, and no message number.
mkdir -p alone/bin && cp "$menudemo" alone/bin/ && ln -s "$binary_dir/lib" alone/lib
alone=$'3\n\n\ns\n4 2\ns\n6\n\ny\n\ny\n'
out=$(printf '%s' "$alone" | LANG=fr_FR.UTF-8 TERM=dumb alone/bin/menudemo 2>/dev/null)
check "menudemo alone in fr_FR.UTF-8" \
	"$(printf '%s' "$alone" | LANG=en_US TERM=dumb "$menudemo" 2>/dev/null)" "$out"
[[ $out == *"Settings for queue lp0:"* && $out != *25_* ]] ||
	fail "menudemo alone: no English settings, or a message number shown"

piped pipe-helptty $'3\n2\nb\nE\n' "$helptty" "$source_dir/data/help/menudemo.html"
check "helptty status" 0 "$status"
piped pipe-helptty-end "" "$helptty" "$source_dir/data/help/menudemo.html"
check "helptty end of input" 1 "$status"

exit $((failures > 0))
