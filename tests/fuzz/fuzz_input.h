// Splitting a fuzz input into the parts a target passes on, and the scratch
// directory of targets that read files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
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

// A scratch directory made once in the working directory (never /tmp) from
// the pattern "NAME.XXXXXX", and removed with what it holds at exit.
struct ScratchDir {
    std::string dir;
    explicit ScratchDir(const std::string& name) {
        std::string pattern = name + ".XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        dir = std::filesystem::absolute(pattern).string();
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
};

} // namespace fuzz
