// Help navigation: targets with "#", the history with Back and Contents,
// links to other files, to missing files and to "http://" addresses, and
// link selection by position.
#include "html_test_support.h"

#include "child.h"

#include <zorvo/utils.h>

#include <string>

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Each test starts with main.html opened and its page "intro" shown. main.html holds one link of
// each kind: same-file target, anchor on another page, other file, other file with target, its own
// file name, missing file, web address and unknown target.
class HtmlNavigation : public HtmlTest {
protected:
    void SetUp() override {
        HtmlTest::SetUp();
        dir_.Write(
            "main.html",
            "<html page=\"intro\"><body>Intro <a href=\"#usage\">Usage</a><br>"
            "<a href=\"#deep\">Deep</a><br><a href=\"other.html\">Other</a><br>"
            "<a href=\"other.html#far\">Far</a><br><a href=\"main.html#usage\">Self</a><br>"
            "<a href=\"missing.html\">Missing</a><br><a href=\"http://example.org/\">Web</a><br>"
            "<a href=\"#nowhere\">Nowhere</a></body></html>"
            "<html page=\"usage\"><body>Usage text<br><a name=\"deep\">deep</a></body></html>");
        dir_.Write(
            "other.html",
            "<html page=\"start\"><body>Other <a href=\"main.html\">Back to main</a></body></html>"
            "<html page=\"far\"><body>Far away</body></html>");
        // HtmlHelp returns 1 when the help opens and 0 when it cannot. A null second argument
        // makes it read the first as a path.
        ASSERT_EQ(HtmlHelp((dir_ / "main.html").c_str(), nullptr), 1);
    }
    // The link of the current page whose text is text (with its markers).
    HtmlLink* Link(const std::string& text) const {
        // Searches linearly by the link's text, markers included. It returns nullptr and records a
        // test failure when no link matches.
        for (HtmlLink* link : Links(pCurrentPage))
            if (LinkText(pCurrentPage, link) == text)
                return link;
        ADD_FAILURE() << "no link " << text;
        return nullptr;
    }
    static std::string Page() {
        // "(none)" stands for a missing page or a page without a name.
        return pCurrentPage && pCurrentPage->pName ? pCurrentPage->pName : "(none)";
    }
    // StripPath drops the scratch directory, so comparisons name only the file.
    static std::string File() { return StripPath(aFile[CurrentFile]->pName); }

    // As a fixture member it lasts the whole test, so files linked later are still there to read.
    ScratchDir dir_;
};

TEST_F(HtmlNavigation, TargetsInTheSameFileRecordHistory) {
    EXPECT_EQ(Page(), "intro");
    EXPECT_EQ(HistoryI, 0);
    HtmlPage* const intro = pCurrentPage;
    ProcessLink(Link("<Usage>"));
    EXPECT_EQ(Page(), "usage");
    // Following a link saves the page left in History and raises HistoryI.
    ASSERT_EQ(HistoryI, 1);
    EXPECT_EQ(History[0].pPage, intro);
    EXPECT_EQ(TargetPos, 0);
    // HtmlSetHistory(-1) returns 1 when it went back and 0 when the history is empty.
    EXPECT_EQ(HtmlSetHistory(-1), 1);
    EXPECT_EQ(Page(), "intro");
    EXPECT_EQ(HtmlSetHistory(-1), 0); // nothing more to go back to
    EXPECT_EQ(Page(), "intro");

    // A named anchor: its page, and the anchor's offset as the target position.
    ProcessLink(Link("<Deep>"));
    // For a named anchor, TargetPos is the offset in the page text where the anchor's text starts.
    EXPECT_EQ(Page(), "usage");
    EXPECT_EQ(std::string(pCurrentPage->pText).substr(static_cast<std::size_t>(TargetPos), 4),
              "deep");

    // "main.html#usage" names the file being shown.
    EXPECT_EQ(HtmlSetHistory(-1), 1);
    ProcessLink(Link("<Self>"));
    EXPECT_EQ(Page(), "usage");
    // HistoryI went back to 0 and the link added one entry, so naming the shown file acts like a
    // same-file target.
    EXPECT_EQ(HistoryI, 1);
}

TEST_F(HtmlNavigation, ATargetThatMatchesNothingLeavesThePage) {
    ProcessLink(Link("<Nowhere>"));
    EXPECT_EQ(Page(), "intro");
    EXPECT_EQ(HistoryI, 0);
}

TEST_F(HtmlNavigation, LinksToOtherFilesAndContents) {
    ProcessLink(Link("<Other>"));
    EXPECT_EQ(File(), "other.html");
    EXPECT_EQ(Page(), "start");
    ASSERT_EQ(HistoryI, 1); // Back returns across files
    EXPECT_EQ(HtmlSetHistory(-1), 1);
    EXPECT_EQ(File(), "main.html");
    EXPECT_EQ(Page(), "intro");
    ProcessLink(Link("<Other>"));

    // Back to main (parsed before: reused), then to a target of the other file.
    ProcessLink(Link("<Back to main>"));
    EXPECT_EQ(File(), "main.html");
    EXPECT_EQ(FileIndex, 2);
    ProcessLink(Link("<Far>"));
    EXPECT_EQ(File(), "other.html");
    EXPECT_EQ(Page(), "far");
    // The entries are Other, Back to main and Far: 3.
    EXPECT_EQ(HistoryI, 3);
    EXPECT_EQ(HtmlSetHistory(-1), 1); // one step back: main, not other's first page
    EXPECT_EQ(File(), "main.html");
    EXPECT_EQ(Page(), "intro");
    ProcessLink(Link("<Far>"));

    // Contents: the first page of the first file, the history emptied.
    EXPECT_EQ(HtmlSetHistory(0), 1);
    EXPECT_EQ(File(), "main.html");
    EXPECT_EQ(Page(), "intro");
    EXPECT_EQ(HistoryI, 0);
    // Contents returns 0 when the first page is already shown and the history is empty.
    EXPECT_EQ(HtmlSetHistory(0), 0);
}

TEST_F(HtmlNavigation, ContentsLeadsToTheFileTheHelpStartedWith) {
    // A second help display in the same process, started at other.html.
    ASSERT_EQ(HtmlHelp((dir_ / "other.html").c_str(), nullptr), 1);
    ProcessLink(Link("<Back to main>"));
    EXPECT_EQ(File(), "main.html");
    EXPECT_EQ(HtmlSetHistory(0), 1);
    EXPECT_EQ(File(), "other.html");
    EXPECT_EQ(Page(), "start");
}

TEST_F(HtmlNavigation, IdAndNameAnchorsAreTargets) {
    struct Case {
        const char* anchor;
        const char* target;
    } const cases[] = {
        {"<a name=\"n1\">x</a>", "n1"},    {"<a name=\"n2\"/>", "n2"},
        {"<a name=n3 />", "n3"},           {"<a id=\"i1\">x</a>", "i1"},
        {"<h2 id=\"i2\">Head</h2>", "i2"}, {"<div class=c id='i3'>d</div>", "i3"},
        {"<span id=i4/>", "i4"},           {"<a href=\"#z\" id=\"i5\">z</a>", "i5"},
    };
    // Anchors come from name or id, quoted or not, on a, h2, div and span, self-closing or not.
    // The last case is an a carrying both href and id. Reaching page two from page one adds one
    // history entry.
    for (const Case& c : cases) {
        // Clears state left by the previous case.
        HtmlResetState();
        HtmlFile* const file = Parse(std::string("<html page=\"one\"><body>1</body></html>"
                                                 "<html page=\"two\"><body>text ") +
                                     c.anchor + " after<p>more</body></html>");
        ASSERT_NE(file, nullptr) << c.anchor;
        GoToTarget(c.target);
        EXPECT_EQ(Page(), "two") << c.anchor;
        EXPECT_EQ(HistoryI, 1) << c.anchor;
    }
}

TEST_F(HtmlNavigation, AFileReadAgainStillReachesItsTarget) {
    ProcessLink(Link("<Other>"));
    ProcessLink(Link("<Back to main>"));
    ProcessLink(Link("<Far>"));
    EXPECT_EQ(Page(), "far");
    // Link 3 of main's first page is "<Far>". Its stored target keeps the file part after the link
    // was followed through a file read again.
    EXPECT_STREQ(Links(static_cast<HtmlPage*>(aFile[0]->Pages.pFirst->pItem))[3]->pTarget,
                 "other.html#far");
}

TEST_F(HtmlNavigation, MissingFilesAndWebAddressesAreReported) {
    CaptureStdout();
    ProcessLink(Link("<Missing>"));
    EXPECT_EQ(GetCapturedStdout(), "Error in reading file missing.html\n");
    EXPECT_EQ(Page(), "intro");
    CaptureStdout();
    ProcessLink(Link("<Web>"));
    EXPECT_EQ(GetCapturedStdout(), "Error in reading file http://example.org/\n");
    EXPECT_EQ(File(), "main.html");
    EXPECT_EQ(Page(), "intro");
    // After a failed read, flBuildingFile is back to 0.
    EXPECT_EQ(flBuildingFile, 0);
}

TEST_F(HtmlNavigation, FollowingALinkTellsWhatBecameOfIt) {
    // link, result, target and file named, the page and file shown after it,
    // the history's depth after it.
    struct Case {
        const char* link;
        LinkResult result;
        const char* target;
        const char* file;
        const char* page;
        const char* shownFile;
        int history;
    };
    const Case cases[] = {
        {"<Usage>", LinkResult::Followed, "usage", "main.html", "usage", "main.html", 1},
        {"<Nowhere>", LinkResult::NoTarget, "nowhere", "main.html", "intro", "main.html", 0},
        {"<Missing>", LinkResult::Unreadable, "", "missing.html", "intro", "main.html", 0},
        {"<Web>", LinkResult::External, "", "", "intro", "main.html", 0},
        {"<Far>", LinkResult::Followed, "far", "other.html", "far", "other.html", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // Returning to Contents before each case makes each history count start from 0.
        HtmlSetHistory(0);
        char path[HTML_PATH_SIZE];
        char target[HTML_PATH_SIZE];
        CaptureStdout();
        // HtmlFollowLink prints nothing and reports through its result, the path and the target.
        // For a web address both are empty; for a missing file only the path is filled.
        EXPECT_EQ(HtmlFollowLink(Link(c.link), path, target), c.result);
        EXPECT_EQ(GetCapturedStdout(), ""); // the caller tells the user
        EXPECT_STREQ(target, c.target);
        EXPECT_STREQ(StripPath(path), c.file);
        EXPECT_EQ(Page(), c.page);
        EXPECT_EQ(File(), c.shownFile);
        EXPECT_EQ(HistoryI, c.history);
        EXPECT_EQ(flBuildingFile, 0);
    }
    // A target missing in another file: its first page, and the link said so.
    dir_.Write("third.html", "<html page=\"one\"><body>One</body></html>");
    HtmlSetHistory(0);
    HtmlLink lost{const_cast<char*>("third.html#gone"), 0, 0, 0, HTMLLINK_HREF};
    char path[HTML_PATH_SIZE];
    char target[HTML_PATH_SIZE];
    // The file opens at its first page and a history entry is added, yet the result is NoTarget
    // because "gone" matched nothing.
    EXPECT_EQ(HtmlFollowLink(&lost, path, target), LinkResult::NoTarget);
    EXPECT_STREQ(target, "gone");
    EXPECT_STREQ(StripPath(path), "third.html");
    EXPECT_EQ(File(), "third.html");
    EXPECT_EQ(Page(), "one");
    EXPECT_EQ(HistoryI, 1);
}

TEST_F(HtmlNavigation, HtmlHelpReportsWhatItCannotRead) {
    CaptureStdout();
    EXPECT_EQ(HtmlHelp((dir_ / "none.html").c_str(), nullptr), 0);
    EXPECT_EQ(HtmlHelp("buffer", "no html here"), 0);
    EXPECT_EQ(HtmlHelp(nullptr, nullptr), 0);
    // Both null arguments fail without printing, so only two messages appear.
    EXPECT_EQ(GetCapturedStdout(), "Error in reading HTML file " + (dir_ / "none.html") +
                                       "\nError reading HTML buffer\n");
    // A help text in memory, and a path with a target: one history entry.
    EXPECT_EQ(
        HtmlHelp("buffer#two",
                 "<html page=one><body>1</body></html><html page=\"two\"><body>2</body></html>"),
        1);
    EXPECT_EQ(HistoryI, 1);
    EXPECT_EQ(Page(), "two");
}

TEST_F(HtmlNavigation, LinkSelectionByPosition) {
    HtmlLink* const usage = Link("<Usage>");
    ASSERT_NE(usage, nullptr);
    const int start = usage->Start;
    const int end = usage->End;
    // Start is the offset of the "<" and End is one past the ">": "<Usage>" is 7 characters.
    EXPECT_EQ(end - start, 7);

    HtmlProcessLink(end); // just after the ">": no link
    EXPECT_EQ(Page(), "intro");
    HtmlProcessLink(start - 1);
    EXPECT_EQ(Page(), "intro");
    // While flBuildingFile is set, a position on a link follows nothing.
    flBuildingFile = 1;
    HtmlProcessLink(start);
    EXPECT_EQ(Page(), "intro");
    flBuildingFile = 0;

    HtmlProcessLink(start); // on the "<"
    EXPECT_EQ(Page(), "usage");
    EXPECT_EQ(HtmlSetHistory(-1), 1);
    HtmlProcessLink(end - 1); // on the ">"
    EXPECT_EQ(Page(), "usage");
}

TEST_F(HtmlNavigation, AFullHistoryRecordsNoMore) {
    // GoToTarget takes targets with or without "#". The names alternate, so every call asks for a
    // different page. Past HTML_HISTORY_SIZE, HistoryI grows no further.
    for (int i = 0; i < HTML_HISTORY_SIZE + 5; ++i)
        GoToTarget(i % 2 ? "#intro" : "usage");
    EXPECT_EQ(HistoryI, HTML_HISTORY_SIZE);
    EXPECT_EQ(Page(), "usage");
}

} // namespace
