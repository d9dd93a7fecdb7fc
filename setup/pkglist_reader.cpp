// The package list reader: physical lines, their continuations and limits,
// the words of a line and its parts (conditions, command, operand,
// destination, attribute pairs).
//
// Words are taken as they stand: they are split at blanks and line feeds only
// and a backslash is an ordinary character of its word, except that the
// backslash and line feed that continue a line on the next one separate two
// words like a blank.
#include "pkglist.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<std::string_view, PkgCommand>, 12> kCommands{{
    {"dir", PkgCommand::Dir},
    {"dirto", PkgCommand::DirTo},
    {"t", PkgCommand::Touch},
    {"c", PkgCommand::Copy},
    {"m", PkgCommand::Mark},
    {"#", PkgCommand::Comment},
    {"v", PkgCommand::Version},
    {"s", PkgCommand::Skip},
    {"newdir", PkgCommand::NewDir},
    {"checkps", PkgCommand::CheckPs},
    {"makedir", PkgCommand::MakeDir},
    {"symlink", PkgCommand::SymLink},
}};

constexpr std::array<std::pair<std::string_view, PkgAttribute>, 7> kAttributes{{
    {"mode", PkgAttribute::Mode},
    {"bat", PkgAttribute::Bat},
    {"owner", PkgAttribute::Owner},
    {"group", PkgAttribute::Group},
    {"link", PkgAttribute::Link},
    {"name", PkgAttribute::Name},
    {"sed", PkgAttribute::Sed},
}};

// A word that is no command is a file to copy.
PkgCommand CommandOf(std::string_view word) {
    for (const auto& [name, command] : kCommands)
        if (name == word)
            return command;
    return PkgCommand::Copy;
}

PkgAttribute AttributeOf(std::string_view word) {
    for (const auto& [name, attribute] : kAttributes)
        if (name == word)
            return attribute;
    return PkgAttribute::Unknown;
}

// Reads one physical line of in into text: its bytes up to the line feed,
// which is read but not kept. A NUL byte ends the line's text; the rest of
// the physical line is read over. A carriage return that ends the line (as
// lists written on other systems end theirs) is not kept either; cr tells
// whether there was one. False at the end of the file.
bool ReadPhysicalLine(std::FILE* in, std::string& text, bool& cr) {
    text.clear();
    int c = std::getc(in);
    if (c == EOF)
        return false;
    bool ended = false;
    int last = EOF;
    for (; c != EOF && c != '\n'; c = std::getc(in)) {
        if (c == '\0')
            ended = true;
        if (!ended)
            text += static_cast<char>(c);
        last = c;
    }
    cr = last == '\r';
    if (cr && !ended)
        text.pop_back();
    return true;
}

// The line's text with each continuation (backslash and line feed) a blank.
std::string JoinContinuations(std::string_view line) {
    std::string text;
    text.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\n') {
            text += ' ';
            ++i;
        } else {
            text += line[i];
        }
    }
    return text;
}

bool IsSeparator(char c) {
    return c == ' ' || c == '\n';
}

std::vector<PkgWord> SplitWords(const std::string& text) {
    std::vector<PkgWord> words;
    std::size_t pos = 0;
    for (;;) {
        while (pos < text.size() && IsSeparator(text[pos]))
            ++pos;
        const std::size_t start = pos;
        while (pos < text.size() && !IsSeparator(text[pos]))
            ++pos;
        if (pos == start)
            return words;
        words.push_back({text.substr(start, pos - start), start});
    }
}

// The word at index i of record, or nothing past its end.
std::optional<std::string> WordAt(const PkgRecord& record, std::size_t i) {
    if (i < record.words.size())
        return record.words[i].text;
    return std::nullopt;
}

// Splits the record's words into its parts: the version conditions, the
// command, its operand (and the destination of "dirto", the target of
// "symlink") and the attribute
// pairs behind them.
void ParseWords(PkgRecord& record) {
    std::size_t i = 0;
    while (i < record.words.size() && CommandOf(record.words[i].text) == PkgCommand::Version) {
        PkgCondition condition;
        condition.op = WordAt(record, i + 1);
        condition.release = condition.op ? WordAt(record, i + 2) : std::nullopt;
        condition.afterOp = i + 2;
        record.conditions.push_back(condition);
        if (!condition.Complete())
            return;
        i += 3;
    }
    record.commandWord = WordAt(record, i);
    if (!record.commandWord)
        return;
    record.command = CommandOf(*record.commandWord);
    if (record.command == PkgCommand::Comment)
        return;
    record.operand = WordAt(record, i + 1);
    if (!record.operand)
        return;
    record.attributesFrom = i + 2;
    if (record.command == PkgCommand::DirTo || record.command == PkgCommand::SymLink) {
        record.destination = WordAt(record, i + 2);
        if (!record.destination)
            return;
        record.attributesFrom = i + 3;
    }
    record.attributes = PkgAttributesFrom(record, record.attributesFrom);
}

} // namespace

std::vector<PkgPair> PkgAttributesFrom(const PkgRecord& record, std::size_t from) {
    std::vector<PkgPair> pairs;
    const std::vector<PkgWord>& words = record.words;
    // A "sed" in the first place takes the rest of the line, blanks and all.
    if (from + 1 < words.size() && words[from].text == "sed") {
        pairs.push_back({PkgAttribute::Sed, "sed", record.text.substr(words[from + 1].at)});
        return pairs;
    }
    for (std::size_t i = from; i + 1 < words.size(); i += 2)
        pairs.push_back({AttributeOf(words[i].text), words[i].text, words[i + 1].text});
    return pairs;
}

bool ReadPkgRecord(std::FILE* in, int& next, PkgRecord& record) {
    record = PkgRecord{};
    record.line = next;
    std::string line; // the physical lines, backslashes and line feeds kept
    std::string physical;
    bool any = false;
    bool cr = false;
    while (ReadPhysicalLine(in, physical, cr)) {
        any = true;
        ++next;
        record.crlf = record.crlf || cr;
        record.physicalTooLong = record.physicalTooLong || physical.size() > kPkgMaxLine;
        line += physical;
        if (physical.empty() || physical.back() != '\\')
            break;
        line += '\n';
    }
    record.joinedTooLong = line.size() > kPkgMaxJoined;
    record.text = JoinContinuations(line);
    record.words = SplitWords(record.text);
    ParseWords(record);
    return any;
}

bool ForEachPkgRecord(const std::string& dir, const std::function<void(const PkgRecord&)>& take) {
    std::FILE* const in = std::fopen((dir + "/" + kPkgListName).c_str(), "re");
    if (!in)
        return false;
    int next = 1;
    PkgRecord record;
    while (ReadPkgRecord(in, next, record))
        take(record);
    std::fclose(in);
    return true;
}
