// The strings of the installer's JSON report: what a JSON reader would get
// back for texts that hold quotes, control characters, UTF-8 and bytes that
// are not UTF-8 (a path may hold any byte).
#include "report.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SetupReport, JsonStringsReadBackAsTheText) {
    const struct {
        std::string text, json;
    } cases[] = {
        {"", "\"\""},
        {"/usr/Zorvo/qvxx", "\"/usr/Zorvo/qvxx\""},
        {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
        {"tab\there\nline\x7f", "\"tab\\u0009here\\u000aline\\u007f\""},
        {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""}, // UTF-8 stays
        {"caf\xe9", "\"caf\\u00e9\""},                                // ISO 8859-1 é
        {"\xc3", "\"\\u00c3\""},                                      // cut sequence
        {"\xe2\x82", "\"\\u00e2\\u0082\""},                           // cut sequence
        {"\xc0\xaf", "\"\\u00c0\\u00af\""},                           // overlong
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

} // namespace
