// Writes the catalogue's built-in English texts (a C++ source) from the
// English message source en_US.msg, when the library is built: every record
// of the source, sorted by key, as the xdb tool reads it. The texts are the
// last resort of a fetch whose message no store holds.
//
// Usage: make_english SOURCE OUTPUT
#include "xdb/source.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// text as a C++ string literal: printable ASCII as itself, every other byte
// (and the quote, the backslash and the question mark) as a three-digit
// octal escape, which no following character can lengthen.
std::string Literal(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f && c != '"' && c != '\\' && c != '?') {
            out += c;
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\%03o", u);
            out += esc;
        }
    }
    return out + "\"";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_english SOURCE OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "make_english: cannot read %s\n", argv[1]);
        return 1;
    }
    std::map<std::string, std::string> texts;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        xdb::SourceRecord rec;
        std::string error;
        switch (xdb::ParseSourceLine(line, rec, error)) {
        case xdb::LineKind::Empty:
            break;
        case xdb::LineKind::Malformed:
            std::fprintf(stderr, "%s:%d: %s\n", argv[1], number, error.c_str());
            return 1;
        case xdb::LineKind::Record:
            // The stored bytes end with the text's NUL.
            if (!rec.data.empty() && rec.data.back() == '\0')
                rec.data.pop_back();
            texts[rec.key] = rec.data.substr(0, rec.data.find('\0'));
            break;
        }
    }
    std::ostringstream out;
    out << "// The catalogue's built-in English texts, made by make_english from\n"
           "// data/msg/en_US.msg when the library is built: edit the source, not\n"
           "// this file.\n"
           "#include \"NlsUtils/nls_private.h\"\n\n"
           "namespace nls {\n\n"
           "const BuiltinMessage BuiltinMessages[] = {\n";
    for (const auto& [key, text] : texts)
        out << "    {" << Literal(key) << ", " << Literal(text) << "},\n";
    out << "};\n"
           "const int BuiltinMessageCount = "
        << texts.size() << ";\n\n} // namespace nls\n";
    std::ofstream file(argv[2], std::ios::trunc);
    file << out.str();
    return file.good() ? 0 : 1;
}
