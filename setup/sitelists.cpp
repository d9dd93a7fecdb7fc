// The texts of an install site the installer reads before it runs anything:
// the names of the disks file (for the copy and for the joining) and the
// checksum file of the archive's pieces.
#include "sitelists.h"
#include <zorvo/utils.h>

#include <string>
#include <string_view>

namespace {

constexpr std::string_view kEndOfList = "end_of_list";
constexpr std::string_view kPieceLower = "pkg_tar.";
constexpr std::string_view kPieceUpper = "PKG_TAR.";

// Calls fn with every word of text split at the disks file's delimiters, up
// to the stop word.
template <typename Fn> void ForEachName(std::string_view text, Fn fn) {
    std::string copy(text);
    std::string word(copy.size() + 1, '\0');
    char* pos = copy.data();
    for (const char* in = copy.data();; in = nullptr) {
        const char* name = GetTokenD(in, SETUP_NAME_DELIMS, &pos, word.data());
        if (!name || kEndOfList == name)
            return;
        fn(name);
    }
}

// Takes the first line off text: up to its line feed, which goes with it.
std::string_view PopLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    return line;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsSumLine(std::string_view line) {
    if (line.size() < 67 || line[64] != ' ' || (line[65] != ' ' && line[65] != '*'))
        return false;
    for (const char c : line.substr(0, 64))
        if (!IsHexDigit(c))
            return false;
    return true;
}

} // namespace

std::vector<std::string> DisksCopyNames(std::string_view text) {
    std::vector<std::string> names;
    // Line by line; a line that is exactly the stop word ends the list, the
    // stop word inside a line ends only that line.
    while (!text.empty()) {
        const std::string_view line = PopLine(text);
        if (line.empty())
            continue;
        if (line == kEndOfList)
            break;
        ForEachName(line, [&](const char* name) { names.emplace_back(name); });
    }
    return names;
}

std::vector<std::string> DisksPieceNames(std::string_view text) {
    std::vector<std::string> names;
    ForEachName(text, [&](const char* name) {
        const std::string_view n = name;
        if (n.starts_with(kPieceLower) || n.starts_with(kPieceUpper))
            names.emplace_back(n);
    });
    return names;
}

int ForEachChecksum(std::string_view text,
                    const std::function<void(std::string_view name, std::string_view hex)>& take) {
    int n = 0;
    char hex[64];
    while (!text.empty()) {
        const std::string_view line = PopLine(text);
        ++n;
        if (line.empty())
            continue;
        if (!IsSumLine(line))
            return n;
        for (std::size_t i = 0; i < sizeof hex; ++i) {
            const char c = line[i];
            hex[i] = c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        take(line.substr(66), std::string_view(hex, sizeof hex));
    }
    return 0;
}

ChecksumList ParseChecksums(std::string_view text) {
    ChecksumList list;
    list.badLine = ForEachChecksum(text, [&](std::string_view name, std::string_view hex) {
        list.sums[std::string(name)] = std::string(hex);
    });
    if (list.badLine != 0)
        list.sums.clear();
    return list;
}
