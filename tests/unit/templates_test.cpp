// The texts of the generated scripts, byte by byte: the banner's frame, the
// launcher, where the fills of the queue templates land, which lines are
// indented with blanks rather than tabs, and that the filled scripts are
// valid shell.
#include "child.h"
#include "setup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// The conversions of a printf format, in order ("%%" left out).
std::string Conversions(const char* fmt) {
    // Each '%' takes the character after it as its conversion, and the extra ++p steps over that
    // character, so "%%" adds nothing and never starts a second match. For example, "%d%%x" gives
    // "%d".
    std::string found;
    for (const char* p = fmt; *p; ++p)
        if (*p == '%') {
            if (p[1] != '%')
                found += std::string("%") + p[1];
            ++p;
        }
    return found;
}

// The lines that begin with a blank.
std::set<std::string> BlankIndented(const char* text) {
    // A set keeps each distinct line once, so a line that occurs several times in a template is
    // listed only once in the expected sets below.
    std::set<std::string> lines;
    for (const std::string& line : Lines(text))
        if (!line.empty() && line[0] == ' ')
            lines.insert(line);
    return lines;
}

// Compares whole lines exactly, so a line with extra text around it does not count as a match.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line)
            return true;
    return false;
}

TEST(Templates, ShellLine) {
    EXPECT_STREQ(ScriptShShell, "#!/bin/sh");
}

TEST(Templates, BannerIsFiveFramedLinesOf63AndAnEmptyLine) {
    // The banner must have exactly one conversion, an int, so passing the single int 2004 to
    // Format matches it.
    EXPECT_EQ(Conversions(ScriptCopyRight), "%d");
    const std::string banner = Format(ScriptCopyRight, 2004);
    // Guards the substr below, which needs at least two characters.
    ASSERT_GE(banner.size(), 2u);
    EXPECT_EQ(banner.substr(banner.size() - 2), "\n\n");
    const std::vector<std::string> lines = Lines(banner);
    // Five frame lines, then the empty line left by the closing "\n\n", give six entries.
    ASSERT_EQ(lines.size(), 6u);
    const std::string full(63, '#');
    // The inner line is 2 + 59 + 2 = 63 characters, the same width as the full '#' line.
    const std::string empty = "##" + std::string(59, ' ') + "##";
    EXPECT_EQ(lines[0], full);
    EXPECT_EQ(lines[1], empty);
    // The middle line is not fixed text, so only its width, its "## " and " ##" edges and the year
    // set off by blanks are checked.
    EXPECT_EQ(lines[2].size(), 63u);
    EXPECT_EQ(lines[2].substr(0, 3), "## ");
    EXPECT_EQ(lines[2].substr(60), " ##");
    EXPECT_NE(lines[2].find(" 2004 "), std::string::npos);
    EXPECT_EQ(lines[3], empty);
    EXPECT_EQ(lines[4], full);
    EXPECT_EQ(lines[5], "");
}

TEST(Templates, LauncherBeginsWithAnEmptyLineAndExecsTheProgram) {
    // The whole filled text is compared byte by byte. It starts with an empty line and ends with
    // exec passing $* on, with no line after it.
    EXPECT_EQ(Format(SimpleScript, "/opt/Zorvo/qvxx", "/opt/Zorvo/qvxx", "bin/qvtool"),
              "\n"
              "OmbrinFileSourceDir=`pwd`\n"
              "export OmbrinFileSourceDir\n"
              "\n"
              "cd /opt/Zorvo/qvxx\n"
              "exec /opt/Zorvo/qvxx/bin/qvtool $*\n");
}

TEST(Templates, QueueScriptsTakeTheirFillsInOrderAndEndInEsac) {
    // These counts must match the number of arguments passed to Format below: six for the print
    // script and two for the filter.
    EXPECT_EQ(Conversions(ZorvoPrintqvxxScript), "%s%s%s%s%s%s");
    EXPECT_EQ(Conversions(ZorvoQVSFScript), "%s%s");

    // The distinct fills F1 to F6 show which placeholder each argument lands in.
    const std::string print = Format(ZorvoPrintqvxxScript, "F1", "F2", "F3", "F4", "F5", "F6");
    const std::vector<std::string> p = Lines(print);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p[0], "ToolPath=\"F1\"");
    EXPECT_EQ(p[1], "CfgFlags=`cat ${ToolPath}/.qv_cfg`");
    EXPECT_TRUE(Contains(p, "\t${ToolPath}/qvrF2tty -d$OmbrinPrinter -f >F3.log 2>F4.log"));
    EXPECT_TRUE(Contains(p, "\t${ToolPath}/qvrF5tty -d$OmbrinPrinter -i $*"));
    EXPECT_TRUE(Contains(p, "\t${ToolPath}/qvrF6tty -d$OmbrinPrinter -i $*"));
    // The V5 branch comes before the CUPS branch.
    EXPECT_LT(print.find("qvrF5tty"), print.find("CUPS)##"));
    EXPECT_GT(print.find("qvrF6tty"), print.find("CUPS)##"));
    // The script ends in "esac" with no line feed after it.
    EXPECT_EQ(print.substr(print.size() - 5), "\nesac");

    const std::string filter = Format(ZorvoQVSFScript, "F1", "F2");
    const std::vector<std::string> f = Lines(filter);
    ASSERT_GE(f.size(), 3u);
    EXPECT_EQ(f[0], "ToolPath=\"F1\"");
    EXPECT_EQ(f[2], "SpoolDir=\"F2\"");
    EXPECT_EQ(filter.substr(filter.size() - 5), "\nesac");
}

// Every other indented line begins with a tab.
TEST(Templates, OnlyTheseLinesAreIndentedWithBlanks) {
    // Both sets are compared exactly, so adding or removing any blank-indented line fails this
    // test.
    EXPECT_EQ(BlankIndented(ZorvoPrintqvxxScript),
              (std::set<std::string>{
                  "    case $flag in",
                  "    esac",
                  "    AIX) ## The name says it all... native lpd subsystems",
                  "    BSD) ## SunOS, DEC-UX, and native Linux lpd subsystems",
                  "    LPRng) ## A BSD subsytem with additional quirks",
                  "                    export OmbrinJob_title",
                  "    V5)\t## Solaris, HP-UX, SGI, and SCO native lpd subsystems",
                  "    CUPS)## Common Unix Printing System support",
              }));
    EXPECT_EQ(BlankIndented(ZorvoQVSFScript),
              (std::set<std::string>{
                  "    case $flag in",
                  "    esac",
                  "    AIX) # The name says it all... native lpd subsystems",
                  "    BSD) # SunOS, DEC-UX, and native Linux lpd subsystems",
                  "    LPRng) # A BSD subsytem with additional quirks",
                  "    V5) # Solaris, HP-UX, SGI, and SCO native lpd subsystems",
                  "    CUPS) # Common Unix Printing System",
              }));
    EXPECT_TRUE(BlankIndented(SimpleScript).empty());
    // No line of the three templates may end in a blank or a tab.
    for (const char* text : {SimpleScript, ZorvoPrintqvxxScript, ZorvoQVSFScript})
        for (const std::string& line : Lines(text))
            EXPECT_TRUE(line.empty() || (line.back() != ' ' && line.back() != '\t')) << line;
}

TEST(Templates, FilledScriptsAreValidShell) {
    // Holds the written scripts, so each one has a real path that sh can read.
    const ScratchDir dir;
    const std::string banner = Format(ScriptCopyRight, 2004);
    // Each script gets the shell line and the filled banner in front, so its full text is checked.
    const std::string head = std::string(ScriptShShell) + "\n" + banner;
    const std::vector<std::string> scripts = {
        dir.Write("print", head + Format(ZorvoPrintqvxxScript, "/opt/Zorvo/qvxx", "qvxx",
                                         "ombrinqvxx", "ombrinqvxx", "qvxx", "qvxx")),
        dir.Write("filter",
                  head + Format(ZorvoQVSFScript, "/opt/Zorvo/qvxx", "/var/spool/Zorvo/qvxx")),
        dir.Write("launcher",
                  head + Format(SimpleScript, "/opt/Zorvo/qvxx", "/opt/Zorvo/qvxx", "bin/qvtool")),
    };
    for (const std::string& script : scripts) {
        // sh -n only parses the file and runs nothing. The path is single-quoted, and 2>&1 sends
        // any syntax error to the same output stream. std::system returns 0 only when sh exits
        // with status 0.
        const std::string command = "/bin/sh -n '" + script + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << script;
    }
}

} // namespace
