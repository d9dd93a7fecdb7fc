// helptty: the dump of a help file and the link check, with their output and
// exit statuses, on fixtures and on the library's own help file.
#include "child.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Runs helptty with args (and LANG set to lang when it is not null).
ChildResult Helptty(std::vector<std::string> args, const char* lang = nullptr) {
    // RunInChild runs the lambda in a child process; the tests compare the status, out and err of
    // its ChildResult.
    const std::string program = BinaryDir() + "/bin/helptty";
    return RunInChild([&] {
        // setenv is called inside the lambda, before execv, so the started program sees this LANG.
        // The third argument, 1, replaces any LANG already set.
        if (lang)
            setenv("LANG", lang, 1);
        // argv[0] is the program path. The other entries point into the strings of args, which the
        // lambda captures by reference and which live until Helptty returns. execv takes non-const
        // char pointers, hence the casts.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (std::string& a : args)
            argv.push_back(a.data());
        // execv needs a null pointer to end the argument list.
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit ends the child without running atexit handlers or
        // flushing stdio buffers copied from the test process.
        _exit(127);
    });
}

TEST(Helptty, DumpPrintsEveryPageWithItsLinks) {
    const ScratchDir dir;
    const std::string file =
        dir.Write("a.html", "<html page=\"one\"><head><title>One</title></head><body>"
                            "See <a href=\"#two\">two</a><br><a name=\"mark\"></a>end"
                            "</body></html><html><body>unnamed continues one</body></html>"
                            "<html page=\"two\"><body><table border cellpadding=7><tr>"
                            "<td>abc</td><td>de</td></tr></table></body></html>");
    const ChildResult r = Helptty({"--dump", file});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The title is centred in 80 columns: (80 - 3) / 2 = 38 blanks before "One". Link offsets
    // count bytes of the page text: 42 bytes of title line, a blank line at 42, "See " at 43-46,
    // so "<two>" spans 47 up to 52. The empty "mark" anchor starts and ends at 53, where "end"
    // begins. The unnamed html block adds its text to page one. cellpadding=7 still gives one
    // blank on each side of a cell.
    EXPECT_EQ(r.out, "==== page one ====\n" + std::string(38, ' ') +
                         "One\n\nSee <two>\nendunnamed continues one\n"
                         "---- links: 2\n"
                         "href \"#two\" 47-52 \"<two>\"\n"
                         "name \"mark\" 53-53 \"\"\n"
                         "==== page two ====\n"
                         ",-----+----,\n| abc | de |\n'-----+----'\n"
                         "---- links: 0\n");
}

TEST(Helptty, CheckListsEachBrokenLinkAndWhy) {
    const ScratchDir dir;
    const std::string main = dir.Write(
        "main.html",
        "<html page=\"p1\"><body><a href=\"#p2\">ok</a><a href=\"#gone\">no anchor</a>"
        "<a href=\"other.html#t\">other ok</a><a href=\"other.html#x\">other no anchor</a>"
        "</body></html><html page=\"p2\"><body><a href=\"missing.html\">missing</a>"
        "<a href=\"http://example.org/\">web</a><a href=\"empty.html\">empty</a>"
        "<a href=\"main.html#p1\">self</a><a name=\"n\">not a link</a></body></html>");
    dir.Write("other.html", "<html page=\"t\"><body>T</body></html>");
    dir.Write("empty.html", "");
    const ChildResult r = Helptty({"--check", main});
    // Status 1 means broken links were found. The 8 links are the four hrefs of each page; the
    // name anchor is not counted. The web address is counted but not followed. An empty file is
    // reported as unreadable, like a missing one.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(
        r.out,
        main + ": page p1: link \"<no anchor>\" to \"#gone\": no such page or anchor\n" + main +
            ": page p1: link \"<other no anchor>\" to \"other.html#x\": no such page or anchor\n" +
            main + ": page p2: link \"<missing>\" to \"missing.html\": file unreadable\n" + main +
            ": page p2: link \"<empty>\" to \"empty.html\": file unreadable\n"
            "8 links checked in 1 files, 4 broken, 1 to addresses outside the help files (not "
            "followed)\n");

    const std::string good =
        dir.Write("good.html", "<html><body><a href=\"other.html\">o</a></body></html>");
    // Every file named on the command line counts toward "in 2 files". A link without a "#" target
    // only needs its file to be readable.
    const ChildResult ok = Helptty({"--check", good, dir / "other.html"});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "1 links checked in 2 files, 0 broken\n");
}

TEST(Helptty, DumpWritesTheTerminalsCodeset) {
    // A UTF-8 file; the page is written in UTF-8 or ISO 8859-1 as LANG asks,
    // widths counted in characters, control characters never written.
    const ScratchDir dir;
    const std::string file = dir.Write(
        "u.html", "<html><head><meta charset=\"utf-8\"><title>Caf\xc3\xa9</title></head><body>"
                  "caf\xc3\xa9&nbsp;&eacute; &#8364; \xe2\x80\x9cq\xe2\x80\x9d \x1b[1m"
                  "<table border><tr><td>\xc3\xa9t\xc3\xa9</td><td>x</td></tr></table>"
                  "<a href=\"#\xc3\xa9\">\xc3\xa9</a></body></html>");
    // The link offsets differ by 11 bytes between the codesets. Each é is one byte less in ISO
    // 8859-1 (five of them before the link), € is two less and each curly quote two less: 5 + 2 +
    // 4 = 11. The title still gets 38 blanks in both, since "Café" is 4 characters wide, not 5
    // bytes.
    struct Case {
        const char* lang;
        std::string out;
    } const cases[] = {
        {"C.UTF-8",
         "==== page (unnamed) ====\n" + std::string(38, ' ') +
             "Caf\xc3\xa9\n\ncaf\xc3\xa9 \xc3\xa9 \xe2\x82\xac \xe2\x80\x9cq\xe2\x80\x9d ?[1m\n"
             ",---+-,\n|\xc3\xa9t\xc3\xa9|x|\n'---+-'\n<\xc3\xa9>\n"
             "---- links: 1\nhref \"#\xc3\xa9\" 97-101 \"<\xc3\xa9>\"\n"},
        {"de_DE.ISO-8859-1", "==== page (unnamed) ====\n" + std::string(38, ' ') +
                                 "Caf\xe9\n\ncaf\xe9 \xe9 ? \"q\" ?[1m\n"
                                 ",---+-,\n|\xe9t\xe9|x|\n'---+-'\n<\xe9>\n"
                                 "---- links: 1\nhref \"#\xe9\" 86-89 \"<\xe9>\"\n"},
    };
    // Each case runs its own child with its own LANG.
    for (const Case& c : cases) {
        const ChildResult r = Helptty({"--dump", file}, c.lang);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out) << c.lang;
    }
}

TEST(Helptty, CheckKnowsEveryAnchorAndAddressAndReportsOnOneLine) {
    const ScratchDir dir;
    dir.Write("sub/other.html",
              "<html><body><h3 id=\"part\">P</h3><a name=\"old\"/></body></html>");
    const std::string main =
        dir.Write("main.html",
                  "<html><body><h2 id=\"sec\">S</h2><a name=\"self\"/><p id=para>x</p>"
                  "<a href=\"#sec\">1</a><a href=\"#self\">2</a><a href=\"#para\">3</a>"
                  "<a href=\"./main.html#sec\">4</a><a href=\"sub/other.html#part\">5</a>"
                  "<a href=\"sub/../sub/other.html#old\">6</a><a href=\"sub/other.html#none\">7</a>"
                  "<a href=\"https://example.org/\">web</a><a href=\"HTTP://example.org/\">Web</a>"
                  "<a href=\"ftp://example.org/f\">ftp</a><a href=\"mailto:a@example.org\">mail</a>"
                  "<a href=\"#gone\">two\nlines</a></body></html>");
    // Of the 12 hrefs, 4 are outside addresses: https, upper-case HTTP, ftp and mailto. Anchors
    // come from id on h2, an unquoted id on p and name on a self-closing a. "./" and "sub/../"
    // paths resolve to the same files. Files reached only through links do not count toward "in 1
    // files".
    const ChildResult r = Helptty({"--check", main});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              main +
                  ": page (unnamed): link \"<7>\" to \"sub/other.html#none\": no such page or "
                  "anchor\n" +
                  main +
                  ": page (unnamed): link \"<two lines>\" to \"#gone\": no such page or "
                  "anchor\n"
                  "12 links checked in 1 files, 2 broken, 4 to addresses outside the help "
                  "files (not followed)\n");
}

TEST(Helptty, CheckReadsEachFileOnceHoweverManyLinkToIt) {
    // 150 files, each linked twice: more files than the viewer keeps at once.
    const ScratchDir dir;
    std::string body;
    for (int i = 0; i < 150; ++i) {
        const std::string name = "f" + std::to_string(i) + ".html";
        dir.Write(name, "<html><body><a name=\"t\">t</a></body></html>");
        body += "<a href=\"" + name + "#t\">a</a><a href=\"" + name + "#u\">b</a>";
    }
    const std::string main = dir.Write("main.html", "<html><body>" + body + "</body></html>");
    const ChildResult r = Helptty({"--check", main});
    EXPECT_EQ(r.status, 1);
    // The rfind starts before the final newline, so this takes only the last line. 150 files with
    // two links each make 300 links; every "#u" is missing, which gives 150 broken.
    EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1),
              "300 links checked in 1 files, 150 broken\n");
    // No file is reported unreadable, even though far more files are linked than the viewer keeps
    // at once.
    EXPECT_EQ(r.out.find("unreadable"), std::string::npos);
}

TEST(Helptty, DumpWrapsTo80ColumnsOrToCols) {
    const ScratchDir dir;
    std::string words;
    for (int i = 0; i < 30; ++i)
        words += "caf\xc3\xa9 ";
    const std::string file = dir.Write("w.html", "<html><head><meta charset=utf-8></head><body>" +
                                                     words + "</body></html>");
    std::string line; // 16 words of 5 characters: 79 columns
    for (int i = 0; i < 16; ++i)
        line += std::string(i ? " " : "") + "caf\xc3\xa9";
    std::string rest;
    for (int i = 16; i < 30; ++i)
        rest += std::string(i > 16 ? " " : "") + "caf\xc3\xa9";
    // A 17th word would need 79 + 1 + 4 = 84 columns, past 80, so it starts the next line.
    const ChildResult r = Helptty({"--dump", file}, "C.UTF-8");
    EXPECT_EQ(r.out, "==== page (unnamed) ====\n" + line + "\n" + rest + "\n---- links: 0\n");
    const ChildResult narrow = Helptty({"--cols", "20", "--dump", file}, "C.UTF-8");
    // With 20 columns, four words take 4 * 4 + 3 = 19 columns. The 52 bytes are the 25-byte
    // header, 4 words of 5 UTF-8 bytes, 3 blanks, the newline and "caf".
    EXPECT_EQ(narrow.out.substr(0, 52),
              "==== page (unnamed) ====\ncaf\xc3\xa9 caf\xc3\xa9 caf\xc3\xa9 "
              "caf\xc3\xa9\ncaf");
    // A link whose text wraps is still one line of the link list.
    const std::string link = dir.Write(
        "l.html", "<html><body><a href=\"#x\">aaaa bbbb cccc dddd eeee</a></body></html>");
    // The wrapped link still spans 0 to 26 of the text: "<aaaa bbbb cccc dddd eeee>" is 26
    // characters. In the link list its line break shows as a blank.
    EXPECT_EQ(Helptty({"--cols", "20", "--dump", link}).out,
              "==== page (unnamed) ====\n<aaaa bbbb cccc\ndddd eeee>\n---- links: 1\n"
              "href \"#x\" 0-26 \"<aaaa bbbb cccc dddd eeee>\"\n");
    // The accepted range is 20 to 1000 inclusive. The numbers just outside it, text that is not a
    // number and an empty value all give status 2 and the same message on stderr.
    for (const char* bad : {"19", "1001", "x", ""}) {
        const ChildResult wrong = Helptty({"--cols", bad, "--dump", file});
        EXPECT_EQ(wrong.status, 2) << bad;
        EXPECT_EQ(wrong.err, "helptty: --cols wants a width of 20 to 1000 columns\n");
    }
}

TEST(Helptty, FilesThatAreNotHelpAndWrongCommandLines) {
    const ScratchDir dir;
    const std::string plain = dir.Write("plain.txt", "no html tag here");
    const ChildResult r = Helptty({"--check", plain});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "helptty: cannot read help file " + plain +
                         ": unreadable, empty or without an html tag\n");
    EXPECT_EQ(Helptty({"--dump", dir / "missing.html"}).status, 2);
    const ChildResult usage = Helptty({"--frobnicate"});
    EXPECT_EQ(usage.status, 2);
    // rfind with position 0 tests only for a prefix.
    EXPECT_EQ(usage.err.rfind("usage: helptty [--cols N] --dump FILE\n", 0), 0u);
    const ChildResult help = Helptty({"--help"});
    EXPECT_EQ(help.status, 0);
    // --help writes on stdout, with status 0, the same text that a wrong option writes on stderr.
    EXPECT_EQ(help.out, usage.err);
}

TEST(Helptty, TheLibrarysHelpFilePassesTheCheck) {
    const std::string help = SourceDir() + "/data/help/menudemo.html";
    const ChildResult check = Helptty({"--check", help});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out, "16 links checked in 1 files, 0 broken\n");
    const ChildResult dump = Helptty({"--dump", help});
    EXPECT_EQ(dump.status, 0);
    // The title "Printer settings: help" is 22 characters: (80 - 22) / 2 = 29 blanks.
    EXPECT_EQ(dump.out.rfind("==== page contents ====\n" + std::string(29, ' ') +
                                 "Printer settings: help\n",
                             0),
              0u);
    for (const char* page : {"moving", "settings", "paper", "finishing", "storing"})
        EXPECT_NE(dump.out.find(std::string("==== page ") + page + " ====\n"), std::string::npos)
            << page;
    EXPECT_NE(dump.out.find("|------------------+---"), std::string::npos); // the bordered table
    EXPECT_NE(dump.out.find("   1. <Moving around the menu>\n"), std::string::npos);
}

} // namespace
