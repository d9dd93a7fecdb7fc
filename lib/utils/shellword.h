// Words on the shell command lines that the library and the installer
// compose: the one place that decides what the shell takes literally and how
// a word is quoted for it.
#pragma once

#include <string>
#include <string_view>

namespace shellword {

// Characters the shell would interpret in a word (besides control
// characters): blanks, quotes, $, `, \, ;, &, |, <, >, wildcards, brackets,
// braces, ~ and #.
inline constexpr std::string_view kSpecials = " '\"$`\\;&|<>*?()[]{}~#";

// Whether the shell takes text, as one word, exactly as it stands: not empty,
// no special character, no control character.
inline bool IsPlain(std::string_view text) {
    if (text.empty())
        return false;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f || kSpecials.find(ch) != std::string_view::npos)
            return false;
    }
    return true;
}

// text as one word of a shell command line: in single quotes, each quote of
// its own written as '\''.
inline std::string Quote(std::string_view text) {
    std::string word = "'";
    for (const char c : text) {
        if (c == '\'')
            word += "'\\''";
        else
            word += c;
    }
    word += '\'';
    return word;
}

// text as one word of a shell command line: as it stands when the shell
// takes it literally, quoted otherwise.
inline std::string Word(std::string_view text) {
    return IsPlain(text) ? std::string(text) : Quote(text);
}

} // namespace shellword
