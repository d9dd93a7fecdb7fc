// Entry validation: the format language case by case, with the message the
// user is shown (followed by the press-Return text) and the result code; the
// digit check with a length range.
#include "menu_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// What PostMsg appends after every message the user is shown.
const std::string kPress = "\nPress <Return> to continue ";

struct Case {
    std::string format;
    std::string entry;
    // The result code of ValidateEntry; in the cases below it is 0 when accepted, 1 for a number
    // out of range or a second '.', 2 for a length, 3 for a character and 4 for a forbidden value.
    int code;
    std::string shown; // without the press-Return text; empty: nothing shown
};

// The code and what the user saw, as "code|output".
std::string Validate(const std::string& format, const std::string& entry, bool nullFormat = false) {
    // Three line feeds on standard input give each press-Return wait a line to read.
    const ChildResult r = InMenuChild(
        [&] {
            const int code = ValidateEntry(entry.c_str(), nullFormat ? nullptr : format.c_str());
            // The code goes to the error output, so the standard output holds only what the user
            // saw.
            std::fprintf(stderr, "%d", code);
        },
        "\n\n\n");
    // A child that ends with another status returns its status and output instead, so the failed
    // expectation shows them.
    if (r.status != 0)
        return "status " + std::to_string(r.status) + ": " + r.out;
    return r.err + "|" + r.out;
}

std::string Expected(const Case& c) {
    // An empty shown expects no message and no press-Return text.
    return std::to_string(c.code) + "|" + (c.shown.empty() ? "" : c.shown + kPress);
}

TEST(MenuValidation, FormatTable) {
    // A leading literal '/' and an A class of 1 to 255 widened by '-', '_' and '/'; in the cases,
    // "my.set" fails at the '/' with nothing shown, and an entry of 256 characters fails the
    // length while one of 255 passes.
    const std::string settings = "/A(1,255)+-+_+/";
    const std::string manyAllowed = "A(1,0)" + [] {
        std::string s;
        for (int i = 0; i < 79; ++i)
            s += "+-";
        // '-' is added 79 times, and '.' comes as the 80th modifier character.
        return s + "+.";
    }();
    const Case cases[] = {
        // Settings file names.
        {settings, "/tmp/my-set_1", 0, ""},
        {settings, "my.set", 3, ""},
        {settings, "/tmp/a.b", 3,
         "Invalid character '.'\nThis text may contain \"abc..zABC..Z012..9-_/\""},
        {settings, "/" + std::string(255, 'a'), 2,
         "This text length must be from 1 to 255 characters long."},
        {settings, "/" + std::string(254, 'a'), 0, ""},
        // Integers.
        {"d(1,10)", "7", 0, ""},
        {"d(1,10)", "11", 1, "This number must be between 1 and 10."},
        {"d(1,10)", "-3", 3, "Invalid digit: '-'\n"},
        {"d(0,0)", "12345678901234567890", 0, ""},
        {"d(1,10)-5", "5", 3, "Invalid digit: '5'\n"},
        {"D(0,1000000)", "20000000", 1, "This number must be between 0 and 1000000."},
        {"D(0,0)", "12x", 3, "Invalid character 'x'\nThis text may contain \"0123456789.\""},
        {"x(0,255)", "ff", 0, ""},
        {"x(0,255)", "1ff", 1, "This number must be between 0 and ff."},
        // Floats.
        {"f(0.5,9.5)", "1.25", 0, ""},
        {"f(0.5,9.5)", "1.2.3", 1, "Only one '.' may be entered."},
        {"f(0.5,9.5)", "10", 1, "This number must be between 0.5 and 9.5."},
        {"f(0.5,9.5)", "1a", 3, "Invalid character 'a'\nThis text may contain \"0123456789.\""},
        // Character classes and lengths.
        {"a(1,5)", "ab1", 3, "Invalid character '1'\nThis text may contain \"abc..zABC..Z\""},
        {"p(1,0)", "any thing!", 0, ""},
        {"A(3,3)", "ab", 2, "This text must be exactly 3 characters long."},
        {"L(1,8)&!(root)", "toolongname", 2,
         "This text length must be from 1 to 8 characters long."},
        {"t(2,4)", "abcde", 2, "This text length must be from 2 to 4 characters long."},
        // The modifier sets hold 79 characters; the 80th is not added.
        {manyAllowed, "a-b", 0, ""},
        {manyAllowed, "a.b", 3,
         "Invalid character '.'\nThis text may contain \"abc..zABC..Z012..9" +
             std::string(79, '-') + "\""},
        // Alternatives and parts.
        {"A(2,8)|d(1,99)", "ab", 0, ""},
        {"A(2,8)|d(1,99)", "12", 0, ""},
        {"A(2,8)|d(1,99)", "#", 3, "Invalid digit: '#'\n"},
        {"A(1,3)|A(5,6)", "abcd", 2, "This text length must be from 5 to 6 characters long."},
        {"A(1,9)&d(0,0)", "ab", 3, "Invalid digit: 'a'\n"},
        // Forbidden values.
        {"!(root)&L(1,8)", "root", 4, "Invalid entry \"root\""},
        {"!(root)&L(1,8)", "administrator", 0, ""},
        {"t:guest)", "guest", 4, "Invalid entry \"guest\""},
        // Literals: a mismatch is shown once something was accepted.
        {"bce", "bcq", 3, "Invalid character q\ne was expected after \"bc\""},
        {"bce", "qce", 3, ""},
        {std::string(600, 'b') + "c", std::string(600, 'b') + "x", 3,
         "Invalid character x\nc was expected after \"" + std::string(511, 'b') + "\""},
        {"", "anything", 0, ""},
    };
    // Each case runs in its own child process.
    for (const Case& c : cases)
        EXPECT_EQ(Validate(c.format, c.entry), Expected(c)) << c.format << " on " << c.entry;
    // A null format accepts any entry and shows nothing.
    EXPECT_EQ(Validate("", "x", true), "0|");
}

TEST(MenuValidation, DigitsWithALengthRange) {
    const ChildResult r = InMenuChild(
        [] {
            std::printf("%d|", ValidateEntryTty("1234", "(4,4)"));
            std::printf("%d|", ValidateEntryTty("12a4", "(4,4)"));
            // With no range the entry must have exactly 4 characters: "123" gets 2 and that
            // message.
            std::printf("%d|", ValidateEntryTty("123", nullptr));
            // ValidateEntryLen returns its message rather than showing it, with no press-Return
            // text, and null for "ab", which lies inside 1 to 3.
            const char* const len = ValidateEntryLen(nullptr, "(1,3)");
            std::printf("[%s] [%s]|", len, ValidateEntryLen("ab", "(1,3)") ? "?" : "null");
            int min = 0;
            // getMinMax reads the range with or without parentheses: the minimum through the
            // pointer, the maximum as the result.
            const int max = getMinMax("(2,9)", &min);
            int min2 = 0;
            const int max2 = getMinMax("3,17", &min2);
            // ValidateEntryDigit gives the first character that is not a digit, 'x', and 0 when
            // all are digits.
            std::printf("%d-%d %d-%d %c %d\n", min, max, min2, max2, ValidateEntryDigit("12x"),
                        ValidateEntryDigit("12"));
        },
        "\n\n\n");
    EXPECT_EQ(r.out, "0|Invalid digit: 'a'\n" + kPress +
                         "3|This text must be exactly 4 characters long." + kPress +
                         "2|[This text length must be from 1 to 3 characters long.] [null]|" +
                         "2-9 3-17 x 0\n");
}

} // namespace
