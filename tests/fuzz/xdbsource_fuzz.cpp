// The xdb tool's source lines on untrusted text: every line of the input is
// parsed, and a record written back as a source line parses to the same key
// and bytes.
#include "xdb/source.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= input.size()) {
        const std::size_t nl = input.find('\n', start);
        const std::size_t end = nl == std::string_view::npos ? input.size() : nl;
        const std::string_view line = input.substr(start, end - start);
        xdb::SourceRecord rec;
        std::string error;
        if (xdb::ParseSourceLine(line, rec, error) == xdb::LineKind::Record) {
            const std::string written = xdb::FormatSourceLine(rec.key, rec.data);
            xdb::SourceRecord back;
            std::string backError;
            if (xdb::ParseSourceLine(written, back, backError) != xdb::LineKind::Record ||
                back.key != rec.key || back.data != rec.data)
                __builtin_trap();
        }
        if (nl == std::string_view::npos)
            break;
        start = nl + 1;
    }
    return 0;
}
