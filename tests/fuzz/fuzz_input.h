// Splitting a fuzz input into the parts a target passes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace fuzz {

// The input as a C string: it ends at its first NUL byte.
inline std::string Text(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text;
}

// The first line of text (delimiters, a keyword list ...) and the rest.
inline std::pair<std::string, std::string> HeadAndRest(const std::string& text) {
    const std::size_t nl = text.find('\n');
    if (nl == std::string::npos)
        return {text, {}};
    return {text.substr(0, nl), text.substr(nl + 1)};
}

} // namespace fuzz
