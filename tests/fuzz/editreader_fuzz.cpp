// The editors' comment-aware line reader on untrusted files: the first byte
// of the input chooses raw or filtered reading, the rest is the file. Every
// line read fits the reader's piece of Line, and a raw line read again from
// its saved position is the same.
#include <zorvo/utils.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
    FILE* const in = fmemopen(file.data(), file.size(), "rb");
    if (!in)
        return 0;
    FILE* const saved = pIn;
    const char savedFilter = flInputFilterState;
    pIn = in;
    flInputFilterState = data[0] & 1;
    for (int n = 0; n < 10000 && GetLine() > 0; ++n) {
        const std::size_t len = std::strlen(Line);
        if (len >= static_cast<std::size_t>(EDIT_LINE_SIZE) || pLine != Line)
            __builtin_trap();
        for (std::size_t i = len; i < static_cast<std::size_t>(EDIT_LINE_SIZE); ++i)
            if (Line[i] != '\0')
                __builtin_trap();
        const std::string line(Line);
        const long pos = InPos;
        const long next = std::ftell(in);
        // Raw lines are read again from where they begin (a filtered line
        // may have begun in a comment on an earlier line).
        if (!flInputFilterState && (GetLinePos(pos) <= 0 || line != Line))
            __builtin_trap();
        if (std::fseek(in, next, SEEK_SET) != 0)
            break;
    }
    (void)GetLineN(3);
    pIn = saved;
    flInputFilterState = savedFilter;
    std::fclose(in);
    return 0;
}
