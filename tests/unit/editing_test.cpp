// In-place editing: the filtering line reader, CamelCase names, the
// input/work file pair and the one-call editors, on small files in a scratch
// directory.
#include "child.h"
#include <zorvo/utils.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A writable array, because children assign it to my_name before calls whose printed output or
// errors the tests check.
char testerName[] = "tester";

// The editors take names of at most 127 characters: each test works in its
// scratch directory as the working directory and names its files relative to
// it ("./conf"), so that the names fit wherever the clone lies.
class EditDir : public ScratchDir {
public:
    // chdir changes the working directory of the whole test process, so every relative name built
    // below ("./x") resolves inside the scratch directory of the EditDir made most recently. A
    // failed chdir is recorded, but the test goes on.
    EditDir() {
        if (chdir(ScratchDir::path().c_str()) != 0)
            ADD_FAILURE() << "cannot enter " << ScratchDir::path();
    }
    // Hides ScratchDir::path() and returns ".", so the length sums in the name-limit tests count
    // one character for it. For example, 124 - 1 - 1 = 122 'f's, and "./" plus 122 'f's makes 124
    // characters.
    const std::string& path() const { return here_; }
    // Always gives "./name", never the absolute scratch path, so names stay short whatever
    // ScratchDir::path() is.
    std::string operator/(std::string_view name) const { return "./" + std::string(name); }
    // Writes through the base class, then returns the relative name, so the result can be passed
    // straight to the editors.
    std::string Write(std::string_view name, std::string_view content) const {
        ScratchDir::Write(name, content);
        return *this / name;
    }

private:
    std::string here_ = ".";
};

// lstat, not stat, so a directory or a dangling symbolic link left at the name still counts as
// present. The planted-link test relies on this to see that the link itself is gone.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Gives up root in a child, so that permission bits apply to it.
// What SysError writes for a file that cannot be opened.
// ---------------------------------------------------------------------------
// GetLine

struct ReadCase {
    const char* what;
    std::string content;
    // Stored into the global flInputFilterState: 1 cuts comments, blanks and line feeds, and 0
    // returns the bytes as read.
    char filter;
    std::string text; // Line after the call
    int result;       // also LineCnt
    long pos;         // InPos
};

TEST(GetLine, FiltersCommentsBlanksAndLineEnds) {
    const std::vector<ReadCase> cases = {
        {"line comment", "  int a;// note\n", 1, "int a;", 1, 0},
        {"comment inside the line", "x /* y */ z\n", 1, "x  z", 1, 0},
        {"only one comment per line is cut", "a/*1*/b/*2*/c\n", 1, "ab/*2*/c", 1, 0},
        {"comment closed on the next line", "/* open\nstill */ w\n", 1, "w", 2, 8},
        {"text before an open comment is lost", "v /* open\n*/w\n", 1, "w", 2, 10},
        {"comment over three lines", "/* a\nb\nc */\n", 1, "b\n", 2, 5},
        {"blank line", "\n", 1, "", 1, 0},
        {"line of blanks", " \t \n", 1, "", 1, 0},
        {"line of only a comment", "/* only */\n", 1, "", 1, 0},
        {"last line without line feed", "  last", 1, "last", 1, 0},
        {"raw line", "  int a;// note\n", 0, "  int a;// note\n", 1, 0},
        {"raw comment", "/* open\nx\n", 0, "/* open\n", 1, 0},
        {"empty file", "", 1, "", 0, 0},
        {"open comment at the end of the file", "/* open\n", 1, "", 0, 8},
    };
    // One scratch directory for all cases; "in" is rewritten and reopened for each one.
    EditDir s;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = s.Write("in", c.content);
        ASSERT_EQ(OpenInputFile(path.c_str(), 0), 1);
        flInputFilterState = c.filter;
        // Fills 600 bytes with 'z' before emptying Line, so the check below can see that GetLine
        // clears the rest of the first 512 bytes instead of leaving old bytes there.
        std::memset(Line, 'z', 600);
        Line[0] = '\0';
        // Reset so the check that follows shows GetLine itself points pLine at Line.
        pLine = nullptr;
        EXPECT_EQ(GetLine(), c.result);
        EXPECT_EQ(LineCnt, c.result);
        EXPECT_EQ(InPos, c.pos);
        EXPECT_EQ(pLine, Line);
        EXPECT_EQ(std::string(Line), c.text);
        if (c.result > 0) {
            // The rest of the first 512 bytes is cleared.
            const std::size_t len = std::strlen(Line);
            EXPECT_EQ(std::string(Line + len, 512 - len), std::string(512 - len, '\0'));
        }
        CloseInputFile();
    }
    // flInputFilterState is global and shared by the tests that follow, so the default of 1 is
    // restored.
    flInputFilterState = 1;
}

// A 600-byte line comes back as a 510-byte piece and then a 90-byte piece. The second piece
// reports InPos 510, the offset where it starts; the last call, at the end, returns 0 and sets
// LineCnt to 0.
TEST(GetLine, ReadsLongLinesInPiecesOf510) {
    EditDir s;
    const std::string longLine(600, 'q');
    ASSERT_EQ(OpenInputFile(s.Write("in", longLine + "\nnext\n").c_str(), 0), 1);
    EXPECT_EQ(GetLine(), 1);
    EXPECT_EQ(std::string(Line), std::string(510, 'q'));
    EXPECT_EQ(GetLine(), 1);
    EXPECT_EQ(InPos, 510);
    EXPECT_EQ(std::string(Line), std::string(90, 'q'));
    EXPECT_EQ(GetLine(), 1);
    EXPECT_EQ(std::string(Line), "next");
    EXPECT_EQ(GetLine(), 0);
    EXPECT_EQ(LineCnt, 0);
    CloseInputFile();
}

// Offsets are "one\n" at 0, "two\n" at 4 and "three\n" at 8. GetLineN(n) reads n lines and keeps
// the last one, so after "one", GetLineN(2) passes "two" and stops on "three". GetLinePos(offset)
// seeks and reads the line there.
TEST(GetLine, PositionsAndCounts) {
    EditDir s;
    ASSERT_EQ(OpenInputFile(s.Write("in", "one\ntwo\nthree\nfour\n").c_str(), 0), 1);
    EXPECT_EQ(GetLineN(0), 0);
    EXPECT_EQ(GetLineN(-2), 0);
    EXPECT_EQ(GetLine(), 1) << "GetLineN of 0 or less reads nothing";
    EXPECT_EQ(std::string(Line), "one");
    EXPECT_EQ(GetLineN(2), 1);
    EXPECT_EQ(std::string(Line), "three");
    EXPECT_EQ(InPos, 8);
    EXPECT_EQ(GetLinePos(4), 1);
    EXPECT_EQ(std::string(Line), "two");
    EXPECT_EQ(GetLinePos(0), 1);
    EXPECT_EQ(std::string(Line), "one");
    // After GetLinePos(0) reread "one", only three lines are left, so asking for five runs out and
    // returns 0.
    EXPECT_EQ(GetLineN(5), 0) << "runs past the end";
    CloseInputFile();
}

TEST(GetLine, WithoutAnInputFileReadsNothing) {
    // Closed first, so nothing left open by an earlier test can serve the reads below.
    CloseInputFile();
    EXPECT_EQ(GetLine(), 0);
    EXPECT_EQ(LineCnt, 0);
    EXPECT_EQ(GetLinePos(10), 0);
    EXPECT_EQ(GetLineN(3), 0);
}

// ---------------------------------------------------------------------------
// GenName

TEST(GenName, CamelCaseOfTheWords) {
    // Words split at every character that is not a letter or digit. Each word gets its first
    // letter upper-cased and the rest lower-cased. Digits that start a word are dropped ("2nd"
    // becomes "Nd", "123 456" becomes ""), while digits after the first letter stay ("Job2nd",
    // "A1b2C").
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"system default printer", "SystemDefaultPrinter"},
        {"2nd job-list", "NdJobList"},
        {"HELLO wORLD", "HelloWorld"},
        {"job 2nd", "Job2nd"},
        {"a1b2_c", "A1b2C"},
        {"  --trailing--  ", "Trailing"},
        {"123 456", ""},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& [text, name] : cases)
        EXPECT_EQ(std::string(GenName(text)), name) << (text ? text : "(null)");
}

// 150 copies of "ab " would give 300 characters of "Ab". The result is cut at 254, and a single
// 400-character word also gives 254: "X" followed by 253 'x's.
TEST(GenName, LongNamesAreCutToTheBuffer) {
    std::string words;
    for (int i = 0; i < 150; ++i)
        words += "ab ";
    const std::string name = GenName(words.c_str());
    EXPECT_EQ(name.size(), 254u);
    EXPECT_EQ(name.substr(0, 6), "AbAbAb");
    EXPECT_EQ(std::string(GenName(std::string(400, 'x').c_str())), "X" + std::string(253, 'x'));
}

// ---------------------------------------------------------------------------
// OpenIOFiles and ReplaceInputFile

// Copies pIn to pOut through GetLine with filtering off, changing nothing
// but upper-casing a line "b".
void CopyUpper() {
    // With filtering off, every line comes back raw with its own line feed, so fputs copies the
    // file byte for byte except the line "b\n".
    flInputFilterState = 0;
    while (GetLine())
        std::fputs(std::strcmp(Line, "b\n") == 0 ? "B\n" : Line, pOut);
    // Restores the default that GetLine's other callers expect.
    flInputFilterState = 1;
}

TEST(InputOutputPair, RewritesTheFileThroughItsWorkFile) {
    struct Case {
        const char* path;
        const char* ext;
        const char* edited;
        const char* work;
    };
    // A non-empty extension is added after a dot, while "" and null leave the name bare. The work
    // file is the edited name plus "out" with no dot, unlike the one-call editors, which use
    // ".out" when the extension is empty.
    const std::vector<Case> cases = {
        {"conf", "cfg", "conf.cfg", "conf.cfgout"},
        {"conf", "", "conf", "confout"},
        {"conf", nullptr, "conf", "confout"},
        {"my conf", "c fg", "my conf.c fg", "my conf.c fgout"},
    };
    EditDir s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edited);
        s.Write(c.edited, "a\nb\nc\n");
        OpenIOFiles((s / c.path).c_str(), c.ext);
        EXPECT_EQ(std::string(Fn), s / c.edited);
        EXPECT_EQ(std::string(FnOut), s / c.work);
        CopyUpper();
        // A return of 1 means the work file's content now stands under the edited name. Both
        // handles are then null and the work file name is gone.
        EXPECT_EQ(ReplaceInputFile(), 1);
        EXPECT_EQ(pIn, nullptr);
        EXPECT_EQ(pOut, nullptr);
        EXPECT_EQ(ReadFileText(s / c.edited), "a\nB\nc\n");
        EXPECT_FALSE(Exists(s / c.work));
        // Removed so the scratch directory holds only the next case's file.
        unlink((s / c.edited).c_str());
    }
}

// A file that cannot be opened is the caller's to handle: -1 with errno,
// nothing open, nothing made, nothing printed; ReplaceInputFile then has
// nothing to replace.
TEST(InputOutputPair, MissingFileIsAnError) {
    EditDir s;
    const ChildResult r = RunInChild([&] {
        my_name = testerName;
        const int result = OpenIOFiles((s / "none").c_str(), "cfg");
        // errno is taken right after the call, before printf or strerror can change it.
        const int err = errno;
        // One line packs the result, the error text, whether pIn and pOut are null, Fn between
        // brackets (expected empty), and ReplaceInputFile's result (expected 0).
        std::printf("%d %s %d %d [%s] %d\n", result, std::strerror(err), pIn == nullptr,
                    pOut == nullptr, Fn, ReplaceInputFile());
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("-1 ") + std::strerror(ENOENT) + " 1 1 [] 0\n");
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(Exists(s / "none.cfgout"));
}
// Fn and FnOut hold 127 characters: the work file's name, three longer than
// the file's, decides.
TEST(InputOutputPair, NamesThatDoNotFitAreRefused) {
    EditDir s;
    // With s.path() being ".", this is "./" plus 122 'f's, 124 characters. Adding "out" makes the
    // work name 127 characters, the longest that is accepted.
    const std::string fits = s / std::string(124 - s.path().size() - 1, 'f');
    ASSERT_EQ(fits.size(), 124u);
    // substr(2) drops the leading "./", because ScratchDir::Write takes a bare name.
    s.Write(fits.substr(s.path().size() + 1), "x\n");
    OpenIOFiles(fits.c_str(), "");
    std::fputs("y\n", pOut);
    EXPECT_EQ(ReplaceInputFile(), 1);
    EXPECT_EQ(ReadFileText(fits), "y\n");

    // One character more makes the work name 128 characters. OpenIOFiles then returns -1 with
    // ENAMETOOLONG, opens nothing and leaves the file as it was.
    const std::string tooLong = fits + "g";
    s.Write(tooLong.substr(s.path().size() + 1), "x\n");
    const ChildResult r = RunInChild([&] {
        my_name = testerName;
        const int result = OpenIOFiles(tooLong.c_str(), "");
        std::printf("%d %d %d", result, errno == ENAMETOOLONG, pIn == nullptr && !pOut);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "-1 1 1");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFileText(tooLong), "x\n");
    EXPECT_FALSE(Exists(tooLong + "out"));
}

// The input is swapped for a directory between copying and replacing. ReplaceInputFile then
// returns 0, reports the failure on stderr, leaves the directory alone and keeps the written work
// file.
TEST(InputOutputPair, AFileReplacedByADirectoryIsKept) {
    EditDir s;
    const std::string conf = s.Write("conf", "a\nb\n");
    const ChildResult r = RunInChild([&] {
        OpenIOFiles(conf.c_str(), "");
        CopyUpper();
        unlink(conf.c_str());
        mkdir(conf.c_str(), 0755);
        std::printf("%d\n", ReplaceInputFile());
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0\n");
    EXPECT_EQ(r.err, "ERROR: can't replace " + conf + " by " + conf + "out: Is a directory\n");
    struct stat st;
    ASSERT_EQ(stat(conf.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(ReadFileText(conf + "out"), "a\nB\n") << "the new content is kept";
}

TEST(InputOutputPair, AReadOnlyDirectoryKeepsTheOriginal) {
    EditDir s;
    // Makes the scratch directory reachable for the child after DropFilePrivileges, so that only
    // the mode of "ro" decides the outcome.
    ASSERT_EQ(chmod(s.path().c_str(), 0755), 0);
    const std::string dir = s / "ro";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    const std::string conf = s.Write("ro/conf", "a\nb\n");
    const ChildResult r = RunInChild([&] {
        DropFilePrivileges();
        OpenIOFiles(conf.c_str(), "");
        CopyUpper();
        // The directory turns read-only only after the work file exists, so opening succeeds and
        // only the replace step is refused, with EACCES.
        chmod(dir.c_str(), 0555);
        std::printf("%d\n", ReplaceInputFile());
    });
    // Restored in the parent so the files inside can be read and removed afterwards.
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0\n");
    EXPECT_EQ(r.err, "ERROR: can't replace " + conf + " by " + conf + "out: Permission denied\n");
    EXPECT_EQ(ReadFileText(conf), "a\nb\n");
    EXPECT_EQ(ReadFileText(conf + "out"), "a\nB\n");
}

// A write that fails (here: beyond the file-size limit of the process)
// keeps the original and removes the incomplete work file.
TEST(InputOutputPair, AFailedWriteKeepsTheOriginal) {
    EditDir s;
    const std::string conf = s.Write("conf", std::string(3000, 'a') + "\nb\n");
    const ChildResult r = RunInChild([&] {
        // With SIGXFSZ ignored, a write past the 1024-byte limit fails with EFBIG ("File too
        // large") instead of ending the child. The 3000-byte first line cannot fit.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        OpenIOFiles(conf.c_str(), "");
        CopyUpper();
        std::printf("%d\n", ReplaceInputFile());
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0\n");
    EXPECT_EQ(r.err, "ERROR: can't write " + conf + "out: File too large\n");
    EXPECT_EQ(ReadFileText(conf), std::string(3000, 'a') + "\nb\n");
    EXPECT_FALSE(Exists(conf + "out")) << "the incomplete work file is removed";
}

// A link planted at the work file's name is removed, never written through.
TEST(InputOutputPair, APlantedLinkAtTheWorkNameIsNotFollowed) {
    EditDir s;
    const std::string conf = s.Write("conf", "a\nb\n");
    const std::string victim = s.Write("victim", "keep\n");
    // A symbolic link at the work name points at another file. The edit must still succeed, leave
    // "victim" unchanged and leave nothing at the work name, which lstat-based Exists also checks
    // for the link itself.
    ASSERT_EQ(symlink(victim.c_str(), (conf + "out").c_str()), 0);
    const ChildResult r = RunInChild([&] {
        OpenIOFiles(conf.c_str(), "");
        CopyUpper();
        std::printf("%d\n", ReplaceInputFile());
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\n");
    EXPECT_EQ(ReadFileText(conf), "a\nB\n");
    EXPECT_EQ(ReadFileText(victim), "keep\n");
    EXPECT_FALSE(Exists(conf + "out"));
}

TEST(InputOutputPair, NothingOpenedNothingReplaced) {
    // With no pair opened, ReplaceInputFile returns 0 and writes nothing to stderr.
    const ChildResult r = RunInChild([] { std::printf("%d\n", ReplaceInputFile()); });
    EXPECT_EQ(r.out, "0\n");
    EXPECT_EQ(r.err, "");
}

// ---------------------------------------------------------------------------
// The one-call editors

struct EditCase {
    const char* what;
    std::string input;
    std::function<void(const char* path)> edit;
    std::string output;
};

// Runs each edit on a file "f" (empty extension) in a child and expects the
// output bytes, silence and no work file left behind.
void RunEdits(const std::vector<EditCase>& cases) {
    // The file is "f" with an empty extension, so the one-call editors use "./f.out" as the work
    // file.
    EditDir s;
    const std::string path = s / "f";
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        s.Write("f", c.input);
        // Each edit runs through RunInChild, and its exit status and stderr are checked apart from
        // the parent's.
        const ChildResult r = RunInChild([&] { c.edit(path.c_str()); });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(ReadFileText(path), c.output);
        EXPECT_FALSE(Exists(path + ".out"));
    }
}

// FileChange replaces only the first match in each line, so "aXbX" becomes "aYYbX". Line feeds are
// part of the line and can be matched.
TEST(Editors, ChangeText) {
    RunEdits({
        {"first occurrence of every line", "aXbX\nno\nX\n",
         [](const char* p) { FileChange(p, "", "X", "YY"); }, "aYYbX\nno\nYY\n"},
        {"empty replacement", "a--b\n", [](const char* p) { FileChange(p, "", "--", ""); }, "ab\n"},
        {"null replacement", "a--b\n", [](const char* p) { FileChange(p, "", "--", nullptr); },
         "ab\n"},
        {"the line feed can be found", "a\nb\n",
         [](const char* p) { FileChange(p, "", "\n", ";\n"); }, "a;\nb;\n"},
        {"no line feed at the end", "xy", [](const char* p) { FileChange(p, "", "y", "z"); }, "xz"},
        {"empty file", "", [](const char* p) { FileChange(p, "", "x", "y"); }, ""},
        {"NUL bytes are kept", std::string("a\0bX\n", 5),
         [](const char* p) { FileChange(p, "", "X", "YY"); }, std::string("a\0bYY\n", 6)},
        {"a match across two pieces of a long line is not found", std::string(509, 'a') + "XY\n",
         [](const char* p) { FileChange(p, "", "XY", "-"); }, std::string(509, 'a') + "XY\n"},
    });
}

// Codes and replacements are comma-separated numbers: 0x gives hexadecimal and a leading 0 gives
// octal. So 0x41 is 'A', 0103 is 'C' and 0x44 is 'D'. Items without a leading number, such as "x"
// or an empty item, are skipped, and 66 gives 'B'.
TEST(Editors, ChangeCharacter) {
    RunEdits({
        {"carriage returns removed", "a\r\nb\r\n",
         [](const char* p) { FileChangeChar(p, "", "13", nullptr); }, "a\nb\n"},
        {"empty codes remove too", "a\rb\n", [](const char* p) { FileChangeChar(p, "", "13", ""); },
         "ab\n"},
        {"tab to two blanks", "\tx\t\n", [](const char* p) { FileChangeChar(p, "", "9", "32,32"); },
         "  x  \n"},
        {"hexadecimal code, octal replacement", "ABA\n",
         [](const char* p) { FileChangeChar(p, "", "0x41", "0103,0x44"); }, "CDBCD\n"},
        {"items without a number are skipped", "a\n",
         [](const char* p) { FileChangeChar(p, "", "97", "x,,66"); }, "B\n"},
        {"code above 127", "caf\xe9\n", [](const char* p) { FileChangeChar(p, "", "233", "101"); },
         "cafe\n"},
        {"code that gives no number changes nothing", "a b\n",
         [](const char* p) { FileChangeChar(p, "", "blank", "95"); }, "a b\n"},
        {"replacement cut to 127 characters", "-x-\n",
         [](const char* p) {
             // 200 codes of 65, of which only the first 127 'A's are inserted.
             std::string codes = "65";
             for (int i = 0; i < 199; ++i)
                 codes += ",65";
             FileChangeChar(p, "", "120", codes.c_str());
         },
         "-" + std::string(127, 'A') + "-\n"},
    });
}

// FileDel removes the first occurrence of the text, but only after the first skip matching lines.
// Non-matching lines do not count toward skip, and a negative skip acts as 0.
TEST(Editors, DeleteText) {
    RunEdits({
        {"the first skip matching lines are spared", "x1\nx2\nx3\n",
         [](const char* p) { FileDel(p, "", 1, "x"); }, "x1\n2\n3\n"},
        {"only the first occurrence", "xx\nyx\n", [](const char* p) { FileDel(p, "", 0, "x"); },
         "x\ny\n"},
        {"lines without the text do not count", "a\nx1\nx2\n",
         [](const char* p) { FileDel(p, "", 1, "x"); }, "a\nx1\n2\n"},
        {"negative skip", "x1\n", [](const char* p) { FileDel(p, "", -3, "x"); }, "1\n"},
    });
}

// Every line containing the text is dropped, except the first skip such lines. Here "a" does not
// count, so with skip 2 "#1" and "#2" stay and "#3" goes.
TEST(Editors, DeleteLines) {
    RunEdits({
        {"every line with the text", "a\n# b\nc#\nd\n",
         [](const char* p) { FileDelLine(p, "", 0, "#"); }, "a\nd\n"},
        {"the first skip are kept", "#1\n#2\na\n#3\n",
         [](const char* p) { FileDelLine(p, "", 2, "#"); }, "#1\n#2\na\n"},
        {"last line without line feed", "a\n#", [](const char* p) { FileDelLine(p, "", 0, "#"); },
         "a\n"},
    });
}

TEST(Editors, DeleteMarkerPairs) {
    // Builds an edit that passes the given skip to FileDelLinePair with BEGIN and END as the
    // markers.
    const auto pair = [](int skip) {
        return [skip](const char* p) { FileDelLinePair(p, "", skip, "BEGIN", "END"); };
    };
    // 300 nested starts and then 300 ends: all 600 marker lines must go, nesting depth beyond 255
    // included.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "BEGIN\n";
    for (int i = 0; i < 300; ++i)
        deep += "END\n";
    // A line holding both markers counts as a start. With skip 1 the first BEGIN is spared and
    // opens no pair, so its END stays too, and only the second pair is removed.
    RunEdits({
        {"markers dropped, lines between kept", "a\nBEGIN\nb\nEND\nc\n", pair(0), "a\nb\nc\n"},
        {"nested pairs", "BEGIN\nBEGIN\nx\nEND\nEND\ny\nEND\n", pair(0), "x\ny\nEND\n"},
        {"an end without a start is kept", "END\na\n", pair(0), "END\na\n"},
        {"both markers on a line make a start", "BEGIN END\nx\nEND\n", pair(0), "x\n"},
        {"spared start opens no pair", "BEGIN\nEND\nBEGIN\nEND\n", pair(1), "BEGIN\nEND\n"},
        {"deeper than 255", deep + "z\n", pair(0), "z\n"},
    });
}

TEST(Editors, DeleteByFormat) {
    struct Case {
        const char* format;
        const char* text;
        std::string input;
        std::string output;
    };
    // Format "" or null removes the first match. "a" cuts what follows the text, and "b" cuts what
    // precedes it. "c" reads the text as a character code (61 is '=') and removes every such
    // character. "l" drops lines containing the text. In "lx" only the leading 'l' acts. "a" on a
    // last line without a line feed ends it with one.
    const std::vector<Case> cases = {
        {"", "=", "k=v=w\nplain\n", "kv=w\nplain\n"},
        {nullptr, "=", "k=v\n", "kv\n"},
        {"a", "=", "key=value\nplain\n", "key=\nplain\n"},
        {"a", "=", "k=v", "k=\n"},
        {"b", "=", "key=value\nplain\n", "=value\nplain\n"},
        {"c", "61", "a=b=c\n=\n", "abc\n\n"},
        {"c", "0x0d", "a\r\n", "a\n"},
        {"l", "#", "a\n#b\nc\n", "a\nc\n"},
        {"lx", "#", "#\nx\n", "x\n"},
    };
    EditDir s;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format ? c.format : "(null)") + " " + c.input);
        const std::string path = s.Write("f.cfg", c.input);
        // The name "./f" with extension "cfg" edits "./f.cfg" through the work file "./f.cfgout".
        // 0 means success.
        EXPECT_EQ(FileDelFormat((s / "f").c_str(), "cfg", c.format, c.text), 0);
        EXPECT_EQ(ReadFileText(path), c.output);
        EXPECT_FALSE(Exists(path + "out"));
    }
}

TEST(Editors, DeleteByUnknownFormatLeavesTheFile) {
    EditDir s;
    const std::string path = s.Write("f", "a=b\n");
    // An unknown format returns 1 and leaves the file unchanged, but the work file "./f.out" stays
    // behind, empty.
    EXPECT_EQ(FileDelFormat(path.c_str(), "", "z", "="), 1);
    EXPECT_EQ(ReadFileText(path), "a=b\n");
    EXPECT_EQ(ReadFileText(path + ".out"), "") << "the begun work file remains";
    s.Write("f", "");
    EXPECT_EQ(FileDelFormat(path.c_str(), "", "z", "="), 0) << "an empty file has no first line";
}

TEST(Editors, InsertPrefix) {
    RunEdits({
        {"line numbers", "a\nb\nc\n", [](const char* p) { FileInsert(p, "", "%#0 "); },
         "00000 a\n00001 b\n00002 c\n"},
        {"counter start and offset", "a\nb\nc\n",
         [](const char* p) { FileInsert(p, "", "%s5%#3 "); }, "00002 a\n00003 b\n00004 c\n"},
        {"lines below the offset get nothing", "a\nb\nc\n",
         [](const char* p) { FileInsert(p, "", "[%#2]"); }, "a\nb\n[00000]c\n"},
        {"text around the number", "a\n", [](const char* p) { FileInsert(p, "", "L%s12%#10: "); },
         "L00002: a\n"},
        {"plain text", "a\nb\n", [](const char* p) { FileInsert(p, "", "> "); }, "> a\n> b\n"},
        {"text with its own line feed", "a\n", [](const char* p) { FileInsert(p, "", "#\n"); },
         "#\na\n"},
        {"only a counter start", "a\n", [](const char* p) { FileInsert(p, "", "%s7"); }, "a\n"},
        {"markers without digits", "a\nb\n", [](const char* p) { FileInsert(p, "", "%s%#-"); },
         "00000-a\n00001-b\n"},
        {"per piece of a long line", std::string(600, 'q') + "\n",
         [](const char* p) { FileInsert(p, "", "%#0 "); },
         "00000 " + std::string(510, 'q') + "00001 " + std::string(90, 'q') + "\n"},
        {"prefix far beyond 4096 characters", "a\n",
         [](const char* p) { FileInsert(p, "", (std::string(5000, 'p') + "%#0").c_str()); },
         std::string(5000, 'p') + "00000a\n"},
        {"only matching lines, counted among themselves", "k1\nx\nk2\n",
         [](const char* p) { FileSearchInsert(p, "", "%#0 ", "k"); }, "00000 k1\nx\n00001 k2\n"},
        {"null key matches nothing", "k\n",
         [](const char* p) { FileSearchInsert(p, "", "%#0 ", nullptr); }, "k\n"},
    });
}

// Two calls with the same writable text both give "00002 ", and the text is unchanged, so
// FileInsert does not alter the caller's string.
TEST(Editors, InsertLeavesTheCallersTextAlone) {
    EditDir s;
    const std::string path = s.Write("f", "a\n");
    char text[] = "%s5%#3 ";
    FileInsert(path.c_str(), "", text);
    FileInsert(path.c_str(), "", text);
    EXPECT_STREQ(text, "%s5%#3 ");
    EXPECT_EQ(ReadFileText(path), "00002 00002 a\n");
}

// The names of the edited file and the work file, seen through a work file
// that is a directory and cannot be opened.
TEST(Editors, NamesOfTheEditedAndWorkFiles) {
    struct Case {
        const char* ext;
        const char* edited;
        const char* work;
    };
    // For the one-call editors, "" and null both lead to "conf.out". Only a real extension uses
    // the bare "out" suffix.
    const std::vector<Case> cases = {
        {"cfg", "conf.cfg", "conf.cfgout"},
        {"", "conf", "conf.out"},
        {nullptr, "conf", "conf.out"},
    };
    for (const Case& c : cases) {
        EditDir s;
        s.Write(c.edited, "x\n");
        // A directory already sits at the work name, so FileChange returns -1 with EEXIST and the
        // edited file stays unchanged.
        ASSERT_EQ(mkdir((s / c.work).c_str(), 0755), 0);
        const ChildResult r = RunInChild([&] {
            my_name = testerName;
            const int result = FileChange((s / "conf").c_str(), c.ext, "x", "y");
            std::printf("%d %s", result, std::strerror(errno));
        });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, std::string("-1 ") + std::strerror(EEXIST)) << c.work;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(ReadFileText(s / c.edited), "x\n");
        EXPECT_TRUE(std::filesystem::is_directory(s / c.work));
    }
}

TEST(Editors, NameWithBlanks) {
    EditDir s;
    const std::string path = s.Write("my conf.c fg", "a b\n");
    FileChange((s / "my conf").c_str(), "c fg", " ", "_");
    EXPECT_EQ(ReadFileText(path), "a_b\n");
    EXPECT_FALSE(Exists(path + "out"));
}

// A missing or unreadable file: every editor returns its failure result
// with errno and goes on; nothing is written, made or printed.
TEST(Editors, MissingOrUnreadableFileIsAnError) {
    const std::pair<const char*, std::function<int(const char*)>> editors[] = {
        {"FileChange", [](const char* p) { return FileChange(p, "", "x", "y"); }},
        {"FileChangeChar", [](const char* p) { return FileChangeChar(p, "", "9", "32"); }},
        {"FileDel", [](const char* p) { return FileDel(p, "", 0, "x"); }},
        {"FileDelFormat", [](const char* p) { return FileDelFormat(p, "", "l", "x"); }},
        {"FileInsert", [](const char* p) { return FileInsert(p, "", "> "); }},
        {"FileSearchInsert", [](const char* p) { return FileSearchInsert(p, "", "> ", "x"); }},
        {"FileDelLine", [](const char* p) { return FileDelLine(p, "", 0, "x"); }},
        {"FileDelLinePair", [](const char* p) { return FileDelLinePair(p, "", 0, "a", "b"); }},
    };
    for (const auto& [name, edit] : editors) {
        // FileDelFormat reports failure as 2, and every other editor reports it as -1.
        const int failure = std::string(name) == "FileDelFormat" ? 2 : -1;
        EditDir s;
        // The child, after DropFilePrivileges, must be able to enter the directory, so that
        // "locked", with mode 0, fails with EACCES while "none" fails with ENOENT.
        ASSERT_EQ(chmod(s.path().c_str(), 0755), 0);
        const std::string locked = s.Write("locked", "x\n");
        ASSERT_EQ(chmod(locked.c_str(), 0), 0);
        // The init-capture copies edit into the lambda, which then takes everything else by
        // reference.
        const ChildResult r = RunInChild([&, edit = edit] {
            my_name = testerName;
            DropFilePrivileges();
            for (const char* file : {"none", "locked"}) {
                // Cleared before each call, so a value left by the earlier call cannot pass the
                // check.
                errno = 0;
                const int result = edit((s / file).c_str());
                std::printf("%s %d %s\n", file, result, std::strerror(errno));
            }
        });
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_EQ(r.out, "none " + std::to_string(failure) + " " + std::strerror(ENOENT) +
                             "\nlocked " + std::to_string(failure) + " " + std::strerror(EACCES) +
                             "\n")
            << name;
        EXPECT_EQ(r.err, "") << name;
        EXPECT_FALSE(Exists(s / "none")) << name;
        EXPECT_FALSE(Exists(s / "none.out")) << name;
        EXPECT_FALSE(Exists(s / "locked.out")) << name;
        // Restored in the parent so it can read the content back.
        chmod(locked.c_str(), 0644);
        EXPECT_EQ(ReadFileText(locked), "x\n") << name;
    }
}
// Both names must fit 127 characters; the work file's is the longer one.
TEST(Editors, NamesThatDoNotFitAreRefused) {
    EditDir s;
    // With s.path() being ".", the stem is 127 - 1 - 1 - 7 = 118. "./" plus 118 'f's plus
    // ".cfgout" is exactly 127 characters. The version with "g" added reaches 128 and is refused
    // with ENAMETOOLONG, its file untouched.
    const std::size_t stem = 127 - s.path().size() - 1 - std::strlen(".cfgout");
    const std::string fits = s / std::string(stem, 'f');
    s.Write(std::string(stem, 'f') + ".cfg", "x\n");
    FileChange(fits.c_str(), "cfg", "x", "y");
    EXPECT_EQ(ReadFileText(fits + ".cfg"), "y\n");

    const std::string tooLong = fits + "g";
    s.Write(std::string(stem, 'f') + "g.cfg", "x\n");
    const ChildResult r = RunInChild([&] {
        my_name = testerName;
        const int result = FileChange(tooLong.c_str(), "cfg", "x", "y");
        std::printf("%d %s", result, std::strerror(errno));
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("-1 ") + std::strerror(ENAMETOOLONG));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFileText(tooLong + ".cfg"), "x\n");
}

// In a directory that may not be written, the work file left by an earlier
// run cannot be replaced: the edit fails as a failed open does, and the file
// and the old work file stay as they were.
TEST(Editors, AReadOnlyDirectoryKeepsTheOriginal) {
    EditDir s;
    ASSERT_EQ(chmod(s.path().c_str(), 0755), 0);
    const std::string dir = s / "ro";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    const std::string conf = s.Write("ro/conf", "a\n");
    const std::string work = s.Write("ro/conf.out", "old work\n");
    // A work file from an earlier run sits in a directory that may not be written. The edit fails
    // with -1 and EACCES, and the file and the old work file keep their content.
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    const ChildResult r = RunInChild([&] {
        my_name = testerName;
        DropFilePrivileges();
        const int result = FileChange(conf.c_str(), "", "a", "b");
        std::printf("%d %s", result, std::strerror(errno));
    });
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("-1 ") + std::strerror(EACCES));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFileText(conf), "a\n");
    EXPECT_EQ(ReadFileText(work), "old work\n");
}

// Every editor keeps the edited file's permission bits, owner and group (a
// private file stays private), and a failed rewrite keeps the old file.
TEST(Editors, KeepModeOwnerAndGroup) {
    // Only root can give the file another owner, so the test is skipped for anyone else.
    if (geteuid() != 0)
        GTEST_SKIP() << "giving the file another owner needs root";
    struct Case {
        const char* name;
        std::function<void(const char*)> edit;
        const char* result;
    };
    // A null result means only that the content must differ from the original. The other entries
    // give the exact expected text.
    const std::vector<Case> cases = {
        {"FileChange", [](const char* f) { FileChange(f, "", "a", "z"); }, "z\nb\n"},
        {"FileDelLine", [](const char* f) { FileDelLine(f, "", 0, "b"); }, "a\n"},
        {"FileInsert", [](const char* f) { FileInsert(f, "", "> "); }, "> a\n> b\n"},
        {"FileDelFormat", [](const char* f) { FileDelFormat(f, "", "l", "a"); }, "b\n"},
        {"FileChangeChar", [](const char* f) { FileChangeChar(f, "", "97", "122"); }, nullptr},
        {"FileDel", [](const char* f) { FileDel(f, "", 0, "b"); }, nullptr},
        {"FileSearchInsert", [](const char* f) { FileSearchInsert(f, "", "> ", "b"); }, nullptr},
        {"FileDelLinePair", [](const char* f) { FileDelLinePair(f, "", 0, "a", "b"); }, nullptr},
        {"OpenIOFiles",
         [](const char* f) {
             OpenIOFiles(f, "");
             CopyUpper();
             ReplaceInputFile();
         },
         "a\nB\n"},
    };
    for (const Case& c : cases) {
        EditDir s;
        const std::string conf = s.Write("conf", "a\nb\n");
        // An owner and group other than the test's own, and a private mode, so that a rewrite done
        // by the child cannot match them by chance.
        ASSERT_EQ(chown(conf.c_str(), 65534, 65533), 0);
        ASSERT_EQ(chmod(conf.c_str(), 0600), 0);
        const ChildResult r = RunInChild([&] { c.edit(conf.c_str()); });
        EXPECT_EQ(r.status, 0) << c.name << r.err;
        struct stat st;
        ASSERT_EQ(stat(conf.c_str(), &st), 0);
        // Masked with 07777, so only permission and special bits are compared, not the file-type
        // bits.
        EXPECT_EQ(st.st_mode & 07777, 0600u) << c.name;
        EXPECT_EQ(st.st_uid, 65534u) << c.name;
        EXPECT_EQ(st.st_gid, 65533u) << c.name;
        if (c.result)
            EXPECT_EQ(ReadFileText(conf), c.result) << c.name;
        else
            EXPECT_NE(ReadFileText(conf), "a\nb\n") << c.name << ": the file was edited";
    }
}

// Same size limit as before: FileChange reports the failed write of "conf.out" on stderr, keeps
// the 3000-byte original and removes the work file.
TEST(Editors, AFailedWriteKeepsTheOriginal) {
    EditDir s;
    const std::string text = std::string(3000, 'a') + "\nb\n";
    const std::string conf = s.Write("conf", text);
    const ChildResult r = RunInChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        FileChange(conf.c_str(), "", "b", "c");
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "ERROR: can't write " + conf + ".out: File too large\n");
    EXPECT_EQ(ReadFileText(conf), text);
    EXPECT_FALSE(Exists(conf + ".out"));
}

// The edited name is a directory, so reading fails. FileDelLine reports "can't read", the
// directory's contents stay and no work file is made.
TEST(Editors, AFailedReadKeepsTheOriginal) {
    EditDir s;
    const std::string conf = s / "conf";
    ASSERT_EQ(mkdir(conf.c_str(), 0755), 0);
    s.Write("conf/keep", "k");
    const ChildResult r = RunInChild([&] { FileDelLine(conf.c_str(), "", 0, "x"); });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "ERROR: can't read " + conf + ": Is a directory\n");
    EXPECT_EQ(ReadFileText(conf + "/keep"), "k");
    EXPECT_FALSE(Exists(conf + ".out"));
}

} // namespace
