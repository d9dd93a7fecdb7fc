// The terminal the menus are shown on: escape sequences only for a terminal
// that terminfo describes for TERM, the plain lines of a pick page
// otherwise, and prompts wrapped between words.
#include "menu_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using textmenu::WrapWords;

TEST(MenuTerminal, EscapeSequencesOnlyForATerminalTermDescribes) {
    struct Case {
        const char* term; // null: TERM unset
        bool assumeTerminal;
        const char* clear; // what a clear writes
    } const cases[] = {
        {"vt100", true, "\x1b[H\x1b[J"},
        {"xterm", true, "\x1b[H\x1b[2J"},
        {"dumb", true, "\n"},
        {nullptr, true, "\n"},
        {"", true, "\n"},
        {"no-such-terminal", true, "\n"},
        {"vt100", false, "\n"}, // standard output is a pipe here
        {"xterm", false, "\n"},
    };
    for (const Case& c : cases) {
        const ChildResult r = InMenuChild([&c] {
            if (c.term)
                setenv("TERM", c.term, 1);
            else
                unsetenv("TERM");
            textmenu::assumeTerminal = c.assumeTerminal;
            textmenu::TerminalClear();
            textmenu::TerminalMove(5, 2); // nothing without the capability
        });
        const std::string move = std::string(c.clear) == "\n" ? "" : "\x1b[3;6H";
        EXPECT_EQ(r.out, c.clear + move) << (c.term ? c.term : "(unset)") << c.assumeTerminal;
    }
}

// A pick page on a terminal that cannot move its cursor: plain lines, a
// blank line before the page, rows without trailing blanks, runs of empty
// rows as one, the prompt last with its blank and no line feed.
TEST(MenuTerminal, APickPageAsPlainLines) {
    const ChildResult r = InMenuChild([] {
        setenv("TERM", "dumb", 1);
        static char states[] = "_One,_Two,_Three";
        TextMenuItem item{"Pick", MENUITEM_PICKONE, 0, nullptr, states};
        item.StateCount = 3;
        item.TextLen = 4;
        item.Value.SetInt(1);
        int hidden = 0;
        std::printf("=%d", PrintPickOneManyScreen(&item, &hidden, 0));
    });
    EXPECT_EQ(r.out, "\n\n" + std::string(38, ' ') +
                         "Pick\n\n"
                         "     1) One\n"
                         " ->  2) Two\n"
                         "     3) Three\n\n"
                         "s - Save the selection                  c - Cancel the changes\n"
                         "Current selection: Two\n"
                         "Enter your choice: =3");
}

TEST(MenuTerminal, PromptsWrapBetweenWords) {
    struct Case {
        std::string text;
        int cols;
        std::string wrapped;
    } const cases[] = {
        {"short", 80, "short"},
        {std::string(79, 'a'), 80, std::string(79, 'a')},
        {std::string(79, 'a') + " b", 80, std::string(79, 'a') + "\nb"},
        {"one two three four", 12, "one two\nthree four"},
        {"one two\nthree four five", 12, "one two\nthree four\nfive"},
        // A word longer than the line stays whole on a line of its own.
        {"a " + std::string(30, 'w') + " b", 12, "a\n" + std::string(30, 'w') + "\nb"},
        {"Enter your selection or s for store settings in a file or h for help or <Return> "
         "to exit: ",
         80,
         "Enter your selection or s for store settings in a file or h for help or\n<Return> to "
         "exit: "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapWords(c.text, c.cols), c.wrapped) << c.text;
}

TEST(MenuTerminal, UTF8CharactersCountAsOneColumn) {
    const ChildResult r = InMenuChild([] {
        setenv("LANG", "de_DE.UTF-8", 1);
        // "Größe" is five characters in seven bytes.
        const std::string text = "Gr\xc3\xb6\xc3\x9f"
                                 "e Gr\xc3\xb6\xc3\x9f"
                                 "e";
        std::printf("%d|%s", textmenu::TextWidth(text.data(), text.size()),
                    WrapWords(text, 12).c_str());
    });
    EXPECT_EQ(r.out, "11|Gr\xc3\xb6\xc3\x9f"
                     "e Gr\xc3\xb6\xc3\x9f"
                     "e");
}

// One conversion to the locale's codeset: UTF-8 where the text is valid
// UTF-8, ISO 8859-1 byte by byte elsewhere (the catalogue's texts), through
// standard output as well.
TEST(MenuTerminal, TextsInTheLocalesCodeset) {
    struct Case {
        const char* lcAll; // null: unset
        const char* lang;
        std::string in;
        std::string out;
    } const cases[] = {
        {nullptr, "fr_FR.UTF-8", "r\xe9glages", "r\xc3\xa9glages"},     // ISO 8859-1 in
        {nullptr, "fr_FR.UTF-8", "r\xc3\xa9glages", "r\xc3\xa9glages"}, // UTF-8 stays
        {nullptr, "de_DE.utf8",
         "Gr\xf6\xdf"
         "e \xc3\xbc",
         "Gr\xc3\xb6\xc3\x9f"
         "e \xc3\xbc"},
        {nullptr, "fr_FR.ISO-8859-1", "r\xc3\xa9glages", "r\xe9glages"},
        {nullptr, "fr_FR", "r\xc3\xa9glages \xe2\x82\xac", "r\xe9glages ?"}, // no euro sign
        {nullptr, "fr_FR.ISO-8859-15", "\xe2\x82\xac", "\xa4"},              // through iconv
        {"de_DE.UTF-8", "de_DE.ISO-8859-1", "\xfc", "\xc3\xbc"},             // LC_ALL comes first
    };
    for (const Case& c : cases) {
        const ChildResult r = InMenuChild([&c] {
            if (c.lcAll)
                setenv("LC_ALL", c.lcAll, 1);
            else
                unsetenv("LC_ALL");
            unsetenv("LC_CTYPE");
            setenv("LANG", c.lang, 1);
            std::printf("%s|", textmenu::ForTerminal(c.in.data(), c.in.size()).c_str());
            textmenu::ConvertOutput();
            std::printf("%s", c.in.c_str()); // standard output converts too
        });
        EXPECT_EQ(r.out, c.out + "|" + c.out) << c.lang << " " << c.in;
    }
}

} // namespace

namespace {

// A pick page whose labels hold accented letters and wide characters in
// UTF-8, on a UTF-8 terminal of 60 x 9 (three states a column): each
// character takes its columns, so the second column starts at the same
// column on every row, and every character arrives whole.
TEST(MenuTerminal, PickColumnsAlignedWithCharactersOfSeveralBytes) {
    const ChildResult r = InMenuChild([] {
        setenv("TERM", "dumb", 1);
        setenv("LANG", "fr_FR.UTF-8", 1);
        setenv("COLUMNS", "60", 1);
        setenv("LINES", "9", 1);
        static char states[] = "_L\xc3\xa9gal US,_Tablo\xc3\xaf"
                               "d,_Relev\xc3\xa9,_Fiche,"
                               "_\xe8\xa7\x92\xe5\xbd\xa2"
                               "2\xe5\x8f\xb7,_Photo";
        TextMenuItem item{"Papier", MENUITEM_PICKONE, 0, nullptr, states};
        item.StateCount = 6;
        item.TextLen = 6;
        int hidden = 0;
        std::printf("=%d", PrintPickOneManyScreen(&item, &hidden, 0));
    });
    // Column 1 is 8 columns wide ("Légal US"), column 2 7 ("角形2号": three
    // wide characters and a digit); the second column's numbers stand at
    // column 34 (15 for the first column, 15 of the spare room).
    EXPECT_EQ(r.out, "\n\n" + std::string(27, ' ') +
                         "Papier\n\n"
                         " ->  1) L\xc3\xa9gal US" +
                         std::string(18, ' ') +
                         " 4) Fiche\n"
                         "     2) Tablo\xc3\xaf"
                         "d" +
                         std::string(19, ' ') +
                         " 5) \xe8\xa7\x92\xe5\xbd\xa2"
                         "2\xe5\x8f\xb7\n"
                         "     3) Relev\xc3\xa9" +
                         std::string(20, ' ') +
                         " 6) Photo\n\n"
                         "s - Save the selection        c - Cancel the changes\n"
                         "Current selection: L\xc3\xa9gal US\n"
                         "Enter your choice: =6");
}

// A label cut for the room left: between characters, never inside one, in
// as many columns as the room allows.
TEST(MenuTerminal, ACutLabelKeepsWholeCharacters) {
    std::string umlauts;
    for (int i = 0; i < 60; ++i)
        umlauts += "\xc3\x9c";
    const ChildResult r = InMenuChild([&umlauts] {
        setenv("TERM", "dumb", 1);
        setenv("LANG", "de_DE.UTF-8", 1);
        setenv("COLUMNS", "50", 1);
        setenv("LINES", "9", 1);
        static char states[256];
        std::snprintf(states, sizeof states, "_%s,_B", umlauts.c_str());
        TextMenuItem item{"Pick", MENUITEM_PICKONE, 0, nullptr, states};
        item.StateCount = 2;
        item.TextLen = 4;
        int hidden = 0;
        PrintPickOneManyScreen(&item, &hidden, 0);
    });
    // 60 "Ü" in the room of 42 columns from column 8: 39 of them and "...".
    EXPECT_NE(r.out.find(" ->  1) " + umlauts.substr(0, 78) + "...\n"), std::string::npos) << r.out;
}

} // namespace
