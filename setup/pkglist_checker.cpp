// The package list checker: the rules a record of the list must keep. The
// installer skips a line that breaks one of its limits or holds a word it
// cannot carry out safely; mksite --check reports those as errors together
// with the likely mistakes (warnings) and asks the build host about the
// files, modes, owners and groups the list names.
#include "pkglist.h"
#include "utils/shellword.h"

#include <algorithm>
#include <array>

namespace {

constexpr const char* kSkips = ": the installer skips the line";

// The longest path the host's calls take and the longest name; the
// application directory as the default target has it.
constexpr std::size_t kPathMax = 4095;
constexpr std::size_t kNameMax = 255;
constexpr std::string_view kAppPrefix = "/usr/Zorvo/qvxx/";

// Releases against which a version condition is tried in text and in numeric
// order; the host's is added.
constexpr std::array<std::string_view, 12> kSampleReleases{"2.0", "2.2",    "2.4.20", "2.6.32",
                                                           "3.2", "3.10.0", "4.9",    "4.19.0",
                                                           "5.4", "5.10.0", "6.1.0",  "10.0"};

// --- Text order and numeric order of releases -------------------------------

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool IsAlpha(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The length of s without its suffix of the form (\.[A-Za-z~][A-Za-z0-9~]*)*
// at the end: a file name's extension is compared after the rest.
std::size_t PrefixLength(std::string_view s) {
    std::size_t prefix = 0;
    for (std::size_t i = 0; i < s.size();) {
        ++i;
        prefix = i;
        while (i + 1 < s.size() && s[i] == '.' &&
               (IsAlpha(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '~'))
            for (i += 2; i < s.size() && (IsAlpha(static_cast<unsigned char>(s[i])) ||
                                          IsDigit(static_cast<unsigned char>(s[i])) || s[i] == '~');
                 ++i) {
            }
    }
    return prefix;
}

// The weight of the byte at pos of s in the comparison of non-digits: the
// end before everything but "~", letters before other bytes.
int Order(std::string_view s, std::size_t pos) {
    if (pos == s.size())
        return -1;
    const auto c = static_cast<unsigned char>(s[pos]);
    if (IsDigit(c))
        return 0;
    if (IsAlpha(c))
        return c;
    if (c == '~')
        return -2;
    return c + 256;
}

// Compares a and b in version order: runs of non-digits by Order, runs of
// digits by their numeric value.
int VersionRuns(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        while ((i < a.size() && !IsDigit(static_cast<unsigned char>(a[i]))) ||
               (j < b.size() && !IsDigit(static_cast<unsigned char>(b[j])))) {
            const int oa = Order(a, i);
            const int ob = Order(b, j);
            if (oa != ob)
                return oa - ob;
            ++i;
            ++j;
        }
        while (i < a.size() && a[i] == '0')
            ++i;
        while (j < b.size() && b[j] == '0')
            ++j;
        int firstDiff = 0;
        while (i < a.size() && j < b.size() && IsDigit(static_cast<unsigned char>(a[i])) &&
               IsDigit(static_cast<unsigned char>(b[j]))) {
            if (firstDiff == 0)
                firstDiff = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[j]);
            ++i;
            ++j;
        }
        if (i < a.size() && IsDigit(static_cast<unsigned char>(a[i])))
            return 1;
        if (j < b.size() && IsDigit(static_cast<unsigned char>(b[j])))
            return -1;
        if (firstDiff != 0)
            return firstDiff;
    }
    return 0;
}

// The version order of a and b as "sort -V" has it (names with a leading dot
// first, an extension compared last); 0 when it does not tell them apart.
int VersionCompare(std::string_view a, std::string_view b) {
    if (a.empty())
        return b.empty() ? 0 : -1;
    if (b.empty())
        return 1;
    if (a[0] == '.') {
        if (b[0] != '.')
            return -1;
        if (a == ".")
            return b == "." ? 0 : -1;
        if (b == ".")
            return 1;
        if (a == "..")
            return b == ".." ? 0 : -1;
        if (b == "..")
            return 1;
    } else if (b[0] == '.') {
        return 1;
    }
    const std::size_t pa = PrefixLength(a);
    const std::size_t pb = PrefixLength(b);
    if (pa == pb && a.substr(0, pa) == b.substr(0, pb))
        return VersionRuns(a, b);
    const int result = VersionRuns(a.substr(0, pa), b.substr(0, pb));
    return result != 0 ? result : VersionRuns(a, b);
}

int Sign(int d) {
    return (d > 0) - (d < 0);
}

// -1, 0 or 1: a against b byte by byte.
int TextCompare(std::string_view a, std::string_view b) {
    return Sign(a.compare(b));
}

// -1, 0 or 1: a against b by their version numbers; bytes decide a tie.
int NumericCompare(std::string_view a, std::string_view b) {
    if (a == b)
        return 0;
    const int d = VersionCompare(a, b);
    return d != 0 ? Sign(d) : TextCompare(a, b);
}

bool IsOperator(std::string_view op) {
    return op == "<" || op == "<=" || op == "=" || op == ">" || op == ">=";
}

// A release for which "OP r" holds in text order but not in numeric order,
// or the other way round; nothing when they agree for every release tried.
std::optional<std::string> TextOrderDiffers(std::string_view op, std::string_view r,
                                            std::string_view hostRelease) {
    auto differs = [&](std::string_view release) {
        return PkgOperatorHolds(op, TextCompare(release, r)) !=
               PkgOperatorHolds(op, NumericCompare(release, r));
    };
    for (const std::string_view release : kSampleReleases)
        if (differs(release))
            return std::string(release);
    if (!hostRelease.empty() && differs(hostRelease))
        return std::string(hostRelease);
    return std::nullopt;
}

// --- The walk over a record -------------------------------------------------

std::string Quoted(std::string_view word) {
    return "'" + std::string(word) + "'";
}

// The name of the command as the checker reports it: a word that is no
// command is a copy, "c".
std::string_view CommandName(const PkgRecord& record) {
    return record.command == PkgCommand::Copy ? std::string_view("c")
                                              : std::string_view(*record.commandWord);
}

class Checker {
public:
    explicit Checker(const PkgRecord& record) : record_(record) {}

    std::vector<PkgFinding> Run(std::string_view hostRelease) {
        CheckLimits();
        if (record_.text.find('\t') != std::string::npos)
            Add(PkgFindingKind::Warning,
                "a tab inside the line: words are separated by blanks only");
        if (CheckConditions(hostRelease) && CheckCommand() && CheckOperands())
            CheckAttributes();
        return std::move(findings_);
    }

private:
    void Add(PkgFindingKind kind, std::string text, std::string skipped = {}) {
        findings_.push_back({record_.line, kind, std::move(text), std::move(skipped)});
    }

    void CheckLimits() {
        const char* const skipped = "longer than a line may be";
        if (record_.physicalTooLong)
            Add(PkgFindingKind::Error,
                "longer than " + std::to_string(kPkgMaxLine) + " characters" + kSkips, skipped);
        else if (record_.joinedTooLong)
            Add(PkgFindingKind::Error,
                "longer than " + std::to_string(kPkgMaxJoined) + " bytes with its continuations" +
                    kSkips,
                skipped);
    }

    // False when a condition ends the line.
    bool CheckConditions(std::string_view hostRelease) {
        for (const PkgCondition& condition : record_.conditions) {
            if (!condition.Complete()) {
                Add(PkgFindingKind::Warning,
                    "a version condition without an operator and a release");
                return false;
            }
            const std::string& op = *condition.op;
            const std::string& r = *condition.release;
            if (!IsOperator(op))
                Add(PkgFindingKind::Warning,
                    Quoted(op) + " is no operator of a version condition: it never holds");
            if (const auto release = TextOrderDiffers(op, r, hostRelease))
                Add(PkgFindingKind::Warning, Quoted(op + " " + r) +
                                                 " compares the release as text: for release " +
                                                 *release + " text order and numeric order differ");
        }
        return true;
    }

    // False when the line ends with its command (none, a comment, no operand).
    bool CheckCommand() {
        if (!record_.commandWord)
            return false;
        if (record_.command == PkgCommand::Copy && *record_.commandWord != "c")
            Add(PkgFindingKind::Warning,
                Quoted(*record_.commandWord) + " is no command: the line is taken as a copy (c)");
        if (record_.command == PkgCommand::Comment)
            return false;
        if (!record_.operand) {
            Add(PkgFindingKind::Warning,
                Quoted(CommandName(record_)) + " without an operand" + kSkips);
            return false;
        }
        return true;
    }

    // A word the installer refuses is reported and ends the check of the
    // line (true); attribute tells whose value it is.
    bool Refused(const std::string& word, PkgAttribute attribute = PkgAttribute::Unknown) {
        const char* what = nullptr;
        if (!shellword::IsPlain(word))
            what = "holds characters the installer cannot pass to the shell";
        // The launcher is /usr/bin/N: N is a plain file name.
        else if (attribute == PkgAttribute::Bat &&
                 (word.find('/') != std::string::npos || word == "." || word == ".."))
            what = "is no plain name for a launcher in /usr/bin";
        // A new name stays inside the application directory.
        else if (attribute == PkgAttribute::Name &&
                 ("/" + word + "/").find("/../") != std::string::npos)
            what = "leads out of the application directory";
        if (!what)
            return false;
        const std::string warning = Quoted(word) + " " + what;
        Add(PkgFindingKind::Error, warning + kSkips, warning);
        return true;
    }

    // False when a word refused ends the line.
    bool CheckOperands() {
        const std::string& f = *record_.operand;
        if (Refused(f))
            return false;
        if (record_.destination && Refused(*record_.destination))
            return false;
        switch (record_.command) {
        case PkgCommand::Copy:
            Add(PkgFindingKind::NeedFile, f);
            break;
        case PkgCommand::Dir:
        case PkgCommand::DirTo:
            Add(PkgFindingKind::NeedDirectory, f);
            break;
        case PkgCommand::Mark:
        case PkgCommand::Skip:
            Add(PkgFindingKind::NeedEntry, f);
            break;
        default:
            break;
        }
        if (record_.command == PkgCommand::MakeDir || record_.command == PkgCommand::SymLink) {
            CheckPlacedAnywhere(f);
            return true;
        }
        CheckLength(f, "A/" + f, kAppPrefix.size() + f.size());
        if (record_.destination) {
            const std::string& d = *record_.destination;
            if (d.empty() || d[0] != '/')
                Add(PkgFindingKind::Error,
                    Quoted(d) + " is no full path (beginning with '/'): 'dirto' copies there");
            CheckLength(d, d, d.size());
        }
        const std::size_t slash = f.rfind('/');
        const bool attributes = record_.attributesFrom < record_.words.size();
        if (record_.command == PkgCommand::Copy && slash != std::string::npos && attributes)
            Add(PkgFindingKind::Warning, "'c " + f + "' copies to A/" + f.substr(slash + 1) +
                                             ", but its attributes address A/" + f);
        // A tree copied elsewhere than A/F: attributes address A/F, which the
        // copy does not make, and the installation would end halfway.
        if (record_.command == PkgCommand::Dir && slash != std::string::npos && attributes)
            Add(PkgFindingKind::Error, "'dir " + f + "' copies to A/" + f.substr(slash + 1) +
                                           ", but its attributes address A/" + f +
                                           ", which the copy does not make");
        if (record_.command == PkgCommand::DirTo && record_.destination && attributes)
            Add(PkgFindingKind::Error, "'dirto " + f + "' copies to " + *record_.destination +
                                           ", but its attributes address A/" + f +
                                           ", which the copy does not make");
        return true;
    }

    // "makedir D" and "symlink L T": a full path; "makedir" takes a mode, an
    // owner and a group for D only, "symlink" nothing but its target.
    void CheckPlacedAnywhere(const std::string& f) {
        const std::string name(CommandName(record_));
        if (f[0] != '/') {
            const std::string warning = Quoted(f) + " is no full path (beginning with '/')";
            Add(PkgFindingKind::Error, warning + kSkips, warning);
            return;
        }
        CheckLength(f, f, f.size());
        if (record_.command == PkgCommand::SymLink && !record_.destination) {
            const std::string warning = "'symlink' without a target";
            Add(PkgFindingKind::Warning, warning + kSkips, warning);
            return;
        }
        if (record_.command == PkgCommand::SymLink)
            Add(PkgFindingKind::NeedAbsent, f);
        for (const PkgPair& pair : record_.attributes) {
            const bool takes =
                record_.command == PkgCommand::MakeDir &&
                (pair.attribute == PkgAttribute::Mode || pair.attribute == PkgAttribute::Owner ||
                 pair.attribute == PkgAttribute::Group);
            if (!takes)
                Add(PkgFindingKind::Error, Quoted(pair.key) + " does not apply to '" + name +
                                               "': the installer ignores it");
        }
    }

    // A path longer than the host's calls take (4095 bytes), or with a
    // component longer than a name may be (255 bytes), cannot be made.
    void CheckLength(const std::string& word, const std::string& shown, std::size_t length) {
        if (record_.physicalTooLong || record_.joinedTooLong)
            return; // the line is refused for its length already
        std::size_t longest = 0;
        for (std::size_t at = 0; at <= word.size();) {
            const std::size_t slash = std::min(word.find('/', at), word.size());
            longest = std::max(longest, slash - at);
            at = slash + 1;
        }
        const std::string named = shown.size() > 60 ? shown.substr(0, 40) + "..." : shown;
        if (length > kPathMax)
            Add(PkgFindingKind::Error, Quoted(named) + " is " + std::to_string(length) +
                                           " bytes long once installed: at most " +
                                           std::to_string(kPathMax) + " fit in a path");
        else if (longest > kNameMax)
            Add(PkgFindingKind::Error,
                Quoted(named) + " has a name longer than " + std::to_string(kNameMax) + " bytes");
    }

    void CheckAttributes() {
        for (const PkgPair& pair : record_.attributes) {
            switch (pair.attribute) {
            case PkgAttribute::Unknown:
                Add(PkgFindingKind::Warning, Quoted(pair.key) +
                                                 " is no attribute: the installer ignores it and "
                                                 "its value " +
                                                 Quoted(pair.value));
                continue;
            case PkgAttribute::Sed: // the editor's shell text, taken as it stands
                continue;
            default:
                break;
            }
            if (Refused(pair.value, pair.attribute))
                return;
            if (pair.attribute == PkgAttribute::Link && pair.value[0] != '/')
                Add(PkgFindingKind::Error, Quoted(pair.value) +
                                               " is no full path (beginning with '/'): 'link' "
                                               "makes the link there");
            else if (pair.attribute == PkgAttribute::Link)
                Add(PkgFindingKind::NeedAbsent, pair.value);
            else if (pair.attribute == PkgAttribute::Bat)
                Add(PkgFindingKind::NeedAbsent, "/usr/bin/" + pair.value);
            if (pair.attribute == PkgAttribute::Mode)
                Add(PkgFindingKind::NeedMode, pair.value);
            else if (pair.attribute == PkgAttribute::Owner)
                Add(PkgFindingKind::NeedOwner, pair.value);
            else if (pair.attribute == PkgAttribute::Group)
                Add(PkgFindingKind::NeedGroup, pair.value);
        }
    }

    const PkgRecord& record_;
    std::vector<PkgFinding> findings_;
};

} // namespace

// Whether d, the comparison of the release with the condition's one, fulfils
// the operator; an unknown operator never holds.
bool PkgOperatorHolds(std::string_view op, int d) {
    if (op == "<")
        return d < 0;
    if (op == "<=")
        return d <= 0;
    if (op == "=")
        return d == 0;
    if (op == ">")
        return d > 0;
    if (op == ">=")
        return d >= 0;
    return false;
}

std::vector<PkgFinding> CheckPkgRecord(const PkgRecord& record, std::string_view hostRelease) {
    return Checker(record).Run(hostRelease);
}

std::optional<std::string> PkgRecordSkipped(const PkgRecord& record) {
    for (PkgFinding& finding : CheckPkgRecord(record, {}))
        if (!finding.skipped.empty())
            return std::move(finding.skipped);
    return std::nullopt;
}

int ScanPkgList(std::FILE* in) {
    int next = 1;
    int lines = 0;
    PkgRecord record;
    while (ReadPkgRecord(in, next, record))
        if (!PkgRecordSkipped(record))
            ++lines;
    return lines;
}
