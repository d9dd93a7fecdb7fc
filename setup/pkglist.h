// The package list: the reader that turns its lines into records, the
// checker that applies the rules of the format to a record (the installer
// and mksite --check share it), and the installer's interpretation of the
// whole list.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// Records.

enum class PkgCommand {
    Dir,
    DirTo,
    Touch,
    Copy,
    Mark,
    Comment,
    Version,
    Skip,
    NewDir,
    CheckPs,
    MakeDir, // "makedir D": the directory D anywhere, with the line's mode, owner, group
    SymLink, // "symlink L T": the symbolic link L to T, T as it stands
};
enum class PkgAttribute { Mode, Bat, Owner, Group, Link, Name, Sed, Unknown };

// A physical line holds at most this many characters, its line feed not
// counted; a line with its continuations at most kPkgMaxJoined bytes (their
// backslashes and line feeds counted).
inline constexpr std::size_t kPkgMaxLine = 511;
inline constexpr std::size_t kPkgMaxJoined = 4095;

// A word of a line and where it begins in the line's text.
struct PkgWord {
    std::string text;
    std::size_t at = 0;
};

// A version condition "v OP R". One that lacks its operator or its release
// ends the line (it is the last condition of its record).
struct PkgCondition {
    std::optional<std::string> op;
    std::optional<std::string> release;
    std::size_t afterOp = 0; // the index of the word behind the operator
    bool Complete() const { return op && release; }
};

// An attribute pair; a "sed" right after the operand takes the whole rest of
// the line as its value.
struct PkgPair {
    PkgAttribute attribute = PkgAttribute::Unknown;
    std::string key;
    std::string value;
};

// One line of the list, its continuations joined.
struct PkgRecord {
    int line = 0;                 // the number of its first physical line
    bool physicalTooLong = false; // a physical line longer than kPkgMaxLine
    bool joinedTooLong = false;   // the whole longer than kPkgMaxJoined
    bool crlf = false;            // a physical line ended in CR LF (the CR is dropped)
    std::string text;             // each continuation (backslash, line feed) a blank
    std::vector<PkgWord> words;   // split at blanks and line feeds only
    std::vector<PkgCondition> conditions;
    // The word behind the conditions; none when the line is empty or ends
    // with its conditions. A word that is no command is a copy.
    std::optional<std::string> commandWord;
    PkgCommand command = PkgCommand::Comment;
    std::optional<std::string> operand;
    std::optional<std::string> destination; // of "dirto"; the target of "symlink"
    std::size_t attributesFrom = 0;         // the index of the word behind them
    std::vector<PkgPair> attributes;
};

// Reads the next line of the list from in into record; next is the number
// of the next physical line. A NUL byte ends its physical line's text, and a
// carriage return right before its line feed is dropped. False at the end of
// the file.
bool ReadPkgRecord(std::FILE* in, int& next, PkgRecord& record);
// The list's name in a package directory.
inline constexpr const char* kPkgListName = "pkg.list";
// Each record of the list in the package directory dir, in turn, to take;
// false when the list cannot be opened.
bool ForEachPkgRecord(const std::string& dir, const std::function<void(const PkgRecord&)>& take);
// Whether d, the comparison of a release with a condition's one, fulfils the
// operator op ("<", "<=", "=", ">", ">="); an unknown operator never holds.
bool PkgOperatorHolds(std::string_view op, int d);
// The attribute pairs of record from its word from on (as they follow an
// operand there).
std::vector<PkgPair> PkgAttributesFrom(const PkgRecord& record, std::size_t from);

// ---------------------------------------------------------------------------
// The checker: what a record breaks or asks of the build host. Nothing runs.

enum class PkgFindingKind {
    Error,         // mksite refuses the list
    Warning,       // mksite reports it
    NeedFile,      // word: pkg/WORD must be a file of the package tree
    NeedDirectory, // word: pkg/WORD must be a directory of the package tree
    NeedEntry,     // word: pkg/WORD must be in the package tree (or made by an earlier line)
    NeedAbsent,    // word: a path of the host the line writes, better not there already
    NeedMode,      // word: a mode chmod must take
    NeedOwner,     // word: a user the build host knows
    NeedGroup,     // word: a group the build host knows
};

struct PkgFinding {
    int line = 0;
    PkgFindingKind kind = PkgFindingKind::Warning;
    std::string text; // the report, or the word the host is asked about
    // When the installer skips the line for it: the warning in its run log
    // (before ", skipped").
    std::string skipped;
};

// The findings of record in the order mksite --check reports them;
// hostRelease is the release of the host (its text order against numeric
// order is tried along with sample releases).
std::vector<PkgFinding> CheckPkgRecord(const PkgRecord& record, std::string_view hostRelease);
// Why the installer skips record (the text of the run log's warning), or
// nothing when it carries it out.
std::optional<std::string> PkgRecordSkipped(const PkgRecord& record);

// The warning, given once, about a list whose lines end in CR LF.
inline constexpr const char* kPkgCrlfWarning =
    "the lines end in CR LF, read as lines that end in LF";

// Reads the package list from in as the installer does and returns how many
// lines it would carry out; nothing runs (the fuzz target's entry).
int ScanPkgList(std::FILE* in);

// The check of the package list at path for mksite, on standard output: the
// line kPkgFindingsHeader, then one line a finding, "LINE KIND TEXT" with
// KIND one of error, warning, file, directory, entry, absent, mode, owner,
// group. Lines
// that end in CR LF give one warning, at the first. 0 when the list was read,
// 1 when it cannot be.
inline constexpr const char* kPkgFindingsHeader = "package list findings 1";
int CheckPkgListFile(const char* path);

// ---------------------------------------------------------------------------
// The installer: 0 when the list is carried out to its end, 1 when a checkps
// line ended it because the user chose to quit.
int ProcessPkgList(const char* pkg);
