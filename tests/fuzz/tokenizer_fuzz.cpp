// The tokenizer family and keyword lists on untrusted text: the first line
// of the input gives the delimiters, the rest is the text.
#include "fuzz_input.h"
#include "utils/shellword.h"
#include <zorvo/utils.h>

#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [head, text] = fuzz::HeadAndRest(fuzz::Text(data, size));
    const std::string delims = head.empty() ? std::string(" \t\n") : head;

    // Word by word, as the installer splits the disks file.
    std::string copy = text;
    std::string word(copy.size() + 1, '\0');
    char* pos = copy.data();
    int words = 0;
    for (const char* in = copy.data();; in = nullptr) {
        const char* const w = GetTokenD(in, delims.c_str(), &pos, word.data());
        if (!w)
            break;
        ++words;
        if (shellword::IsPlain(w) && shellword::Quote(w).size() < std::strlen(w) + 2)
            __builtin_trap();
        // The word is found in a list of the text's words.
        const std::string list = "," + std::string(w) + ",";
        if (!std::strchr(w, ',') && FindToken(w, list.c_str()) != 1)
            __builtin_trap();
    }
    (void)GetTokenCount(text.c_str(), delims.c_str());
    (void)FindToken(head.c_str(), text.c_str());
    (void)FindTokenC(head.c_str(), text.c_str());

    std::string parsed = text;
    std::vector<char*> argv(17);
    (void)ParseStr(parsed.data(), delims.c_str(), argv.data(), 16);
    (void)words;
    return 0;
}
