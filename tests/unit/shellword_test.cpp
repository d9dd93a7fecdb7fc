// The shell words of composed command lines: what counts as plain, and that
// the shell reads a quoted word back exactly.
#include "child.h"
#include "utils/shellword.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// What the shell prints for `printf %s WORD`.
std::string ShellReadsBack(const std::string& word) {
    // The word is pasted unquoted after `printf %s`, so the shell's own parsing decides what is
    // printed; if Quote let the shell split it into several arguments, printf would print them run
    // together and the spaces would be lost, failing the comparison.
    const std::string line = "printf %s " + word;
    std::FILE* const p = popen(line.c_str(), "r");
    // A failed popen returns a marker text instead of stopping here, so the caller's EXPECT_EQ
    // shows it next to the word that was tried.
    if (!p)
        return "(popen failed)";
    std::string out;
    char buf[256];
    // Reading stops when fread returns 0; each chunk is appended with its exact byte count, so
    // control bytes in the output are kept as they came.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    // Only what the shell printed is compared; the status pclose returns is not checked.
    pclose(p);
    return out;
}

// Each word must survive one Quote and one pass through the shell unchanged: both quote kinds, an
// empty-quote pair, expansions, backslash, separators, redirection, a glob, newline, tab, a
// leading tilde, a comment sign and control bytes.
TEST(ShellWord, QuotedWordsComeBackAsTheyWere) {
    const std::vector<std::string> words = {
        "plain", "two words",      "it's",    "''", "\"$HOME\"", "`id`",
        "a\\b",  "; rm -rf x",     "x > y",   "*",  "new\nline", "tab\tbed",
        "~root", "#not a comment", "\x01\x7f"};
    for (const std::string& w : words)
        EXPECT_EQ(ShellReadsBack(shellword::Quote(w)), w) << w;
}

TEST(ShellWord, PlainWordsHoldNothingTheShellInterprets) {
    struct Case {
        std::string word;
        bool plain;
    };
    // Characters such as - + , : @ = % and . count as plain; each case that is not plain adds one
    // character the shell treats specially, a tilde only where it starts the word, and the empty
    // word is not plain either.
    const std::vector<Case> cases = {{"/usr/Zorvo/qvxx", true},
                                     {"pkg_tar.001", true},
                                     {"a-b+c,d:e@f=g%h", true},
                                     {"", false},
                                     {"a b", false},
                                     {"a'b", false},
                                     {"a\"b", false},
                                     {"a$b", false},
                                     {"a`b", false},
                                     {"a\\b", false},
                                     {"a;b", false},
                                     {"a&b", false},
                                     {"a|b", false},
                                     {"a<b", false},
                                     {"a>b", false},
                                     {"a*b", false},
                                     {"a?b", false},
                                     {"a(b", false},
                                     {"a)b", false},
                                     {"a[b", false},
                                     {"a]b", false},
                                     {"a{b", false},
                                     {"a}b", false},
                                     {"~a", false},
                                     {"a#b", false},
                                     {"a\tb", false},
                                     {"a\nb", false},
                                     {"a\x7f", false}};
    for (const Case& c : cases)
        EXPECT_EQ(shellword::IsPlain(c.word), c.plain) << c.word;
}

} // namespace
