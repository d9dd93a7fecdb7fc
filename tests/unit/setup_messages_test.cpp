// The installer's six message tables, and the choice among them from LANG.
#include "child.h"
#include "setup.h"
#include <zorvo/utils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Pairs a table with the name used in failure messages.
struct Language {
    const char* name;
    const char* const* table;
};

// The six tables every language-wide test walks. The pairwise test names languages by their place
// in this array.
const Language kLanguages[] = {
    {"English", NLS_ENGLISH}, {"Spanish", NLS_SPANISH}, {"Italian", NLS_ITALIAN},
    {"French", NLS_FRENCH},   {"German", NLS_GERMAN},   {"Portuguese", NLS_PORTUGUESE},
};

// Entries that read the same in every language.
constexpr int kSharedEntries[] = {15, 16, 57, 58};
// Entries the installer shows to its user.
constexpr int kShownEntries[] = {3,  10, 11, 12, 13, 14, 17, 18, 21, 35, 49, 55, 56, 60, 62, 63,
                                 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80,
                                 81, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96};
// Comma lists whose items carry '_' markers (or none).
constexpr int kListEntries[] = {40, 41, 45, 46, 47, 48, 50};

// The printf directives of a text, in order: %[flags][width][.precision]
// [length]conversion; "%%" is none. A '%' at the very end counts as one.
std::vector<std::string> Directives(std::string_view text) {
    // i is the scan position shared by the skip lambda and the loop. Each directive runs from its
    // '%' to the position where parsing stopped.
    std::vector<std::string> found;
    std::size_t i = 0;
    const auto skip = [&](std::string_view set) {
        while (i < text.size() && set.find(text[i]) != std::string_view::npos)
            ++i;
    };
    while ((i = text.find('%', i)) != std::string_view::npos) {
        const std::size_t start = i++;
        // "%%" is a literal percent sign. Both characters are skipped and nothing is recorded, so
        // "100%% sure" yields no directives.
        if (i < text.size() && text[i] == '%') {
            ++i;
            continue;
        }
        // The stages run in printf order: flags, width, then '.' and precision, then length
        // letters. For "%-10.3ls" they consume "-", "10", ".3" and "l" in turn.
        skip("-+ #0'");
        skip("0123456789*");
        if (i < text.size() && text[i] == '.') {
            ++i;
            skip("0123456789*");
        }
        // The set holds length letters only, so "%lld" takes "ll" here and 'd' as its conversion.
        skip("hlLqjzt");
        // The conversion character is taken only when one remains. A '%' at the end of the text is
        // therefore recorded as "%" on its own.
        if (i < text.size())
            ++i;
        found.emplace_back(text.substr(start, i - start));
    }
    return found;
}

// The six blank characters: space, tab, line feed, carriage return, vertical tab and form feed.
constexpr std::string_view kBlanks = " \t\n\r\v\f";

// find_first_not_of returns npos on an all-blank text, and min turns that into the whole text. For
// "\nEnter a selection:  " the result is "\n".
std::string_view Leading(std::string_view text) {
    return text.substr(0, std::min(text.size(), text.find_first_not_of(kBlanks)));
}

// An all-blank or empty text is returned whole, matching Leading. For "\nEnter a selection:  " the
// result is the two trailing spaces.
std::string_view Trailing(std::string_view text) {
    const std::size_t last = text.find_last_not_of(kBlanks);
    return last == std::string_view::npos ? text : text.substr(last + 1);
}

// Why a text is no clean ISO 8859-1 text ("" when it is one): control bytes
// other than line feed and tab, C1 controls, and any byte pair that would
// make a UTF-8 multi-byte sequence.
std::string EncodingFault(std::string_view text) {
    // Each byte is judged together with the one after it. At the last byte next is 0, so a lone
    // high byte at the end is never flagged as UTF-8.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // Line feed and tab are the only controls allowed; DEL (0x7f) is rejected with the rest.
        if ((b < 0x20 && b != '\n' && b != '\t') || b == 0x7f)
            return "control byte at " + std::to_string(i);
        if (b >= 0x80 && b <= 0x9f)
            return "C1 control byte at " + std::to_string(i);
        // A UTF-8 lead byte (0xc2 to 0xf4) followed by a continuation byte (0x80 to 0xbf) is
        // flagged. For "\xc3\xb3", 0xc3 is a lead byte and 0xb3 a continuation, so the pair is
        // reported. "\xf3n" passes because 'n' is not a continuation byte.
        if (b >= 0xc2 && b <= 0xf4 && next >= 0x80 && next <= 0xbf)
            return "UTF-8 sequence at " + std::to_string(i);
    }
    return "";
}

// Splits at every comma and keeps empty items. ",si,s" gives {"", "si", "s"}, and "" gives one
// empty item.
std::vector<std::string> Items(std::string_view list) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (std::size_t comma; (comma = list.find(',', start)) != std::string_view::npos;
         start = comma + 1)
        items.emplace_back(list.substr(start, comma - start));
    items.emplace_back(list.substr(start));
    return items;
}

// In the first text, the final '%' has no conversion after it and comes back bare. In
// "%5.2f%%%lld", the "%%" between the two directives is skipped.
TEST(SetupMessages, DirectiveParserFindsEveryForm) {
    EXPECT_EQ(Directives("%s is %-10.3ls, %e %% %i%"),
              (std::vector<std::string>{"%s", "%-10.3ls", "%e", "%i", "%"}));
    EXPECT_EQ(Directives("100%% sure"), std::vector<std::string>{});
    EXPECT_EQ(Directives("%5.2f%%%lld"), (std::vector<std::string>{"%5.2f", "%lld"}));
}

// These English entries are compared byte for byte, so any change to their wording, spacing or
// escapes fails here.
TEST(SetupMessages, EnglishTextsWhoseBytesMatter) {
    EXPECT_STREQ(NLS_ENGLISH[15], "\t\t\"wrong number of arguments to interface program\" \\\n");
    EXPECT_STREQ(NLS_ENGLISH[63], "\nDo You want to continue with the installation? [yn] ");
    EXPECT_STREQ(NLS_ENGLISH[70], "\nEnter a selection:  ");
    EXPECT_STREQ(NLS_ENGLISH[49],
                 "There isn't enough space in %s to perform the installation activities. The "
                 "temporary work area should be at least %e bytes. Restart the installation "
                 "procedure using a work area that has enough space. \nie: 1. Use "
                 "/new_work_area_path in place of /tmp\n    2. Run `setup /new_work_area_path`\n");
    // The texts whose output the tests of whole runs build from the table.
    const struct {
        // n indexes NLS_ENGLISH directly. Later rows use the named SETUP_TEXT_ indexes.
        int n;
        const char* text;
    } shown[] = {
        {3, "ERROR: couldn't open %s"},
        {35, "%s is logged in\nYou must become root to run %s\n"},
        {55, "There isn't enough space in %s to perform the installation activities. The install "
             "area should be at least %e bytes. Restart the installation procedure using an "
             "install area that has enough space. \nie: 1. Use /new_install_path in place of the "
             "default location\n    2. Run 'setup install /new_install_path'\n"},
        {56, "There isn't enough space to perform the installation activities. As you are using a "
             "working directory, %s on the same partition as the install directory you have "
             "selected, %s this install requires %e bytes free. Please re-run the install "
             "specifing a different location for a working directory or install directory. Please "
             "see the readme if you need help with the syntax."},
        {62, "\nIf you currently have %s printer software installed that uses OmbrinD\n"
             "print daemon, you must delete all your %s print queues prior to installing\n"
             "this package.\n\nNOTE: OmbrinD is located in <install directory>/%s/%s\n"},
        {65, "Could not determine how much space needed for install, missing isize.\n"},
        {66, "\nThe following processes are running.\nThe installer can not continue until these "
             "terminate:\n"},
        {67, "Would you like to:\n"},
        {68, "1.  Wait 30 seconds for these processes to terminate\n"},
        {69, "2.  Quit the installation\n"},
        {SETUP_TEXT_FAILED_COMMAND,
         "The installation stopped: this command failed:\n  %s\nSee the run log %s\n"},
        {SETUP_TEXT_SUMMARY, "Installed in %s: %d warning(s) in the run log %s\n"},
        {SETUP_TEXT_REFUSED_SPACE,
         "Nothing was installed: there is not enough free space. Run log: %s\n"},
        {SETUP_TEXT_REFUSED_SIZE_FILE,
         "Nothing was installed: a size file of the install site is missing. Run log: %s\n"},
        {SETUP_TEXT_REFUSED_PROGRAMS,
         "Nothing was installed: programs of the package are running. Run log: %s\n"},
        {SETUP_TEXT_REFUSED_NOT_ROOT,
         "Nothing was installed: the installer must run as root. Run log: %s\n"},
        {SETUP_TEXT_STOPPED_PROGRAMS, "The installation stopped before its end: programs of the "
                                      "package are running. Run log: %s\n"},
    };
    for (const auto& t : shown)
        EXPECT_STREQ(NLS_ENGLISH[t.n], t.text) << "text " << t.n;
}

// The ASSERT on a null entry ends the whole test, since Directives cannot take null. Each
// translation must then match the English directive list in order, along with its leading and
// trailing blank runs.
TEST(SetupMessages, TranslationsKeepDirectivesAndFramingBlanks) {
    for (const Language& lang : kLanguages)
        for (int n = 0; n < NLS_SETUP_TEXTS; ++n) {
            ASSERT_NE(lang.table[n], nullptr) << lang.name << " " << n;
            const std::string_view english = NLS_ENGLISH[n];
            const std::string_view text = lang.table[n];
            SCOPED_TRACE(std::string(lang.name) + " text " + std::to_string(n));
            EXPECT_EQ(Directives(text), Directives(english));
            EXPECT_EQ(Leading(text), Leading(english));
            EXPECT_EQ(Trailing(text), Trailing(english));
        }
}

// These entries must match the English text byte for byte in every language.
TEST(SetupMessages, SharedEntriesAreTheEnglishBytes) {
    for (const Language& lang : kLanguages)
        for (const int n : kSharedEntries)
            EXPECT_STREQ(lang.table[n], NLS_ENGLISH[n]) << lang.name << " text " << n;
}

// An empty fault string means the text passed every check of EncodingFault.
TEST(SetupMessages, EveryTextIsIso88591) {
    for (const Language& lang : kLanguages)
        for (int n = 0; n < NLS_SETUP_TEXTS; ++n)
            EXPECT_EQ(EncodingFault(lang.table[n]), "") << lang.name << " text " << n;
}

// The literal is split after "\xbf" because 'D' and 'e' are hex digits and would otherwise extend
// the escape. On its own, 0xbf lies between the C1 range and the lead bytes, so it passes.
TEST(SetupMessages, EncodingCheckRejectsUtf8AndControls) {
    EXPECT_EQ(EncodingFault("instalaci\xf3n \xbf"
                            "Desea"),
              "");
    EXPECT_NE(EncodingFault("instalaci\xc3\xb3n"), "");
    EXPECT_NE(EncodingFault("caf\xe2\x80\x99"), "");
    EXPECT_NE(EncodingFault("bell\a"), "");
    EXPECT_NE(EncodingFault("\x85"), "");
}

// Each shown entry is compared for all 15 pairs of the six languages, so no two languages may
// share that text.
TEST(SetupMessages, ShownTextsDifferBetweenLanguages) {
    for (const int n : kShownEntries)
        for (std::size_t i = 0; i < std::size(kLanguages); ++i)
            for (std::size_t j = i + 1; j < std::size(kLanguages); ++j)
                EXPECT_STRNE(kLanguages[i].table[n], kLanguages[j].table[n])
                    << "text " << n << ": " << kLanguages[i].name << " and " << kLanguages[j].name;
}

// For each list entry, a translation must have the same item count, a leading '_' exactly where
// English has one, identical all-space items, and text other than '_' and spaces in every other
// item.
TEST(SetupMessages, MenuTextsKeepTheirStructure) {
    for (const Language& lang : kLanguages) {
        for (const int n : kListEntries) {
            SCOPED_TRACE(std::string(lang.name) + " text " + std::to_string(n));
            const std::vector<std::string> english = Items(NLS_ENGLISH[n]);
            const std::vector<std::string> items = Items(lang.table[n]);
            ASSERT_EQ(items.size(), english.size());
            for (std::size_t k = 0; k < items.size(); ++k) {
                EXPECT_EQ(items[k].starts_with('_'), english[k].starts_with('_')) << k;
                if (english[k].find_first_not_of(' ') == std::string::npos)
                    EXPECT_EQ(items[k], english[k]) << "blank item " << k;
                else
                    EXPECT_NE(items[k].find_first_not_of("_ "), std::string::npos) << k;
            }
        }
        // Hot-key labels: the key stays, the label is translated.
        for (int n = 0; n <= 2; ++n)
            EXPECT_EQ(std::string_view(lang.table[n]).substr(0, 3),
                      std::string_view(NLS_ENGLISH[n]).substr(0, 3))
                << lang.name << " text " << n;
    }
}

// The yes letter sits 4 bytes from the end and the no letter 3. In "[sn] ", size-4 is 's' and
// size-3 is 'n'.
TEST(SetupMessages, TheLettersOfThePromptAreAnswers) {
    // Texts 63 and 85 end "[<yes><no>] "; the two letters are answers of
    // lists 82 (yes) and 83 (no), so that what the prompt shows is taken.
    for (const Language& lang : kLanguages)
        for (const int question : {SETUP_TEXT_CONTINUE_QUESTION, SETUP_TEXT_UNINSTALL_QUESTION}) {
            SCOPED_TRACE(std::string(lang.name) + " text " + std::to_string(question));
            const std::string_view prompt = lang.table[question];
            ASSERT_TRUE(prompt.ends_with("] ")) << prompt;
            const std::string yes(1, prompt[prompt.size() - 4]);
            const std::string no(1, prompt[prompt.size() - 3]);
            // The test expects a nonzero FindToken result when the letter appears in the answer
            // list. The yes letter must also be absent from the no list, so a single key cannot
            // mean both.
            EXPECT_NE(FindToken(yes.c_str(), lang.table[SETUP_TEXT_YES_ANSWERS]), 0) << yes;
            EXPECT_NE(FindToken(no.c_str(), lang.table[SETUP_TEXT_NO_ANSWERS]), 0) << no;
            EXPECT_EQ(FindToken(yes.c_str(), lang.table[SETUP_TEXT_NO_ANSWERS]), 0) << yes;
            // Each answer list must begin with a comma, the form the lists in these tables take.
            EXPECT_EQ(lang.table[SETUP_TEXT_YES_ANSWERS][0], ',');
            EXPECT_EQ(lang.table[SETUP_TEXT_NO_ANSWERS][0], ',');
        }
}

TEST(SetupMessages, SpanishPromptShowsItsOwnLetters) {
    EXPECT_TRUE(std::string_view(NLS_SPANISH[63]).ends_with("[sn] ")) << NLS_SPANISH[63];
}

// ---------------------------------------------------------------------------
// The choice of the table. It is made once per process, so every case runs in
// a child of its own.

// What the child writes: its 71 texts, each ended by a NUL, then the LANG of
// its environment after the choice ("(unset)" when there is none).
std::string Report(const char* const* texts) {
    // Appending '\0' to a std::string stores a real NUL byte. Texts therefore stay separated even
    // when one is empty.
    std::string r;
    for (int n = 0; n < NLS_SETUP_TEXTS; ++n)
        (r += texts[n]) += '\0';
    const char* lang = std::getenv("LANG");
    // The child records LANG as the choice left it, which shows that a suffix such as ".UTF-8" has
    // been cut.
    return r + (lang != nullptr ? lang : "(unset)");
}

// Passing null removes LANG entirely, which differs from setting it to "". The third argument to
// setenv makes it replace any existing value.
void SetLang(const char* value) {
    if (value == nullptr)
        unsetenv("LANG");
    else
        setenv("LANG", value, 1);
}

// LANG is set only in the child, and the choice happens there as well. The test process keeps its
// own environment and its own table.
ChildResult ChooseWith(const char* lang) {
    return RunInChild([lang] {
        SetLang(lang);
        const char* texts[NLS_SETUP_TEXTS];
        for (int n = 0; n < NLS_SETUP_TEXTS; ++n)
            texts[n] = nlsSetupStrCvt(n);
        const std::string r = Report(texts);
        // fwrite writes the embedded NULs; fputs would stop at the first one.
        std::fwrite(r.data(), 1, r.size(), stdout);
    });
}

// Builds the report a child should produce when it picks table and ends with LANG equal to
// langAfter.
std::string Expected(const char* const* table, const char* langAfter) {
    std::string r;
    for (int n = 0; n < NLS_SETUP_TEXTS; ++n)
        (r += table[n]) += '\0';
    return r + langAfter;
}

// Each row gives LANG, the table expected, and LANG after the choice. "fr_FR.ISO8859-1.x" yields
// French with LANG cut to "fr_FR". ".ISO8859-1" yields English with LANG "". "fr_fr" and
// "fr_FR@euro" fall back to English and keep their LANG.
TEST(SetupLanguage, ChosenFromLang) {
    const struct {
        const char* lang; // null: not set
        const char* const* table;
        const char* langAfter;
    } cases[] = {
        {nullptr, NLS_ENGLISH, "(unset)"},
        {"C", NLS_ENGLISH, "C"},
        {"", NLS_ENGLISH, ""},
        {"en_US", NLS_ENGLISH, "en_US"},
        {"en_US.UTF-8", NLS_ENGLISH, "en_US"},
        {"es_ES", NLS_SPANISH, "es_ES"},
        {"it_IT.ISO8859-1", NLS_ITALIAN, "it_IT"},
        {"fr_FR.ISO8859-1", NLS_FRENCH, "fr_FR"},
        {"fr_FR.ISO8859-1.x", NLS_FRENCH, "fr_FR"},
        {"ge_GE", NLS_GERMAN, "ge_GE"},
        {"pr_BR.", NLS_PORTUGUESE, "pr_BR"},
        // The names the hosts use for German and Portuguese stand beside the
        // installer's own.
        {"de_DE", NLS_GERMAN, "de_DE"},
        {"de_DE.UTF-8", NLS_GERMAN, "de_DE"},
        {"pt_BR", NLS_PORTUGUESE, "pt_BR"},
        {"de_AT", NLS_ENGLISH, "de_AT"},
        {"pt_PT", NLS_ENGLISH, "pt_PT"},
        {"fr_FR@euro", NLS_ENGLISH, "fr_FR@euro"},
        {"fr_fr", NLS_ENGLISH, "fr_fr"},
        {"fr", NLS_ENGLISH, "fr"},
        {".ISO8859-1", NLS_ENGLISH, ""},
        {"fr_FR,es_ES", NLS_ENGLISH, "fr_FR,es_ES"},
    };
    for (const auto& c : cases) {
        const ChildResult r = ChooseWith(c.lang);
        // A nonzero status means the child did not finish cleanly, whatever it printed.
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, Expected(c.table, c.langAfter)) << "LANG=" << (c.lang ? c.lang : "unset");
    }
}

TEST(SetupLanguage, SpanishPromptAtLangEsES) {
    const ChildResult r = RunInChild([] {
        SetLang("es_ES");
        std::fputs(nlsSetupStrCvt(63), stdout);
    });
    EXPECT_TRUE(r.out.ends_with("[sn] ")) << r.out;
    // The returned pointer must read as the Spanish table entry itself, not as a converted copy.
    EXPECT_EQ(r.out, NLS_SPANISH[63]);
}

// Each row names a first LANG, a later LANG and the table that must stay in use after the change.
TEST(SetupLanguage, ChoiceHoldsForTheRun) {
    const struct {
        const char* first;
        const char* later;
        const char* const* table;
    } cases[] = {
        {"it_IT", "ge_GE", NLS_ITALIAN},
        {nullptr, "es_ES", NLS_ENGLISH},
        {"de_DE", "fr_FR", NLS_GERMAN},
        {"sv_SE", "fr_FR", NLS_ENGLISH},
        // A LANG set after the choice keeps its suffix: it is not cut again.
        {"fr_FR.ISO8859-1", "es_ES.ISO8859-1", NLS_FRENCH},
    };
    for (const auto& c : cases) {
        const ChildResult r = RunInChild([&c] {
            SetLang(c.first);
            // The first lookup makes the choice while the first LANG is set; text 0 serves only as
            // a trigger.
            nlsSetupStrCvt(0);
            // Changing LANG after the choice must affect neither the table nor the value just set.
            SetLang(c.later);
            const char* texts[NLS_SETUP_TEXTS];
            for (int n = 0; n < NLS_SETUP_TEXTS; ++n)
                texts[n] = nlsSetupStrCvt(n);
            const std::string out = Report(texts);
            std::fwrite(out.data(), 1, out.size(), stdout);
        });
        // c.later is expected exactly as it was set, with any suffix intact.
        EXPECT_EQ(r.out, Expected(c.table, c.later))
            << (c.first ? c.first : "unset") << " then " << c.later;
    }
}

} // namespace
