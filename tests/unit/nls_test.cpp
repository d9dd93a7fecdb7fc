// The message catalogue: language choice, stores, fetches in every mode,
// printing and formatting, "%s" conversion, check values and redirections.
// Every case runs in a child process (the language is chosen once per
// process) whose tool directory and current directory is a scratch directory.
#include "child.h"
#include <zorvo/MemMgr.h>
#include <zorvo/NlsUtils.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Records = std::vector<std::pair<std::string, std::string>>;

// A typed store file: the header, then for each record its big-endian record
// and key lengths and the chain-coded key (with its NUL) and data. Texts get
// their NUL as the catalogue's records do.
std::string TypedStore(const Records& records) {
    // The header starts with the marker and the record count in decimal digits, ended by a NUL,
    // and the rest of it is padded with 'x' up to DBT_HEADER_SIZE; for two records it starts
    // "TXDBAA2" and a NUL.
    std::string image = "TXDBAA" + std::to_string(records.size());
    image += '\0';
    image.resize(DBT_HEADER_SIZE, 'x');
    // Each byte except the last becomes itself XORed with the byte after it. Because run[i + 1] is
    // still unchanged when run[i] is coded, the result is original[i] ^ original[i + 1]. The final
    // NUL stays as it is, so a reader can rebuild the run from its end backwards: "ab" and a NUL
    // become 'a'^'b', 'b', NUL.
    const auto code = [&image](std::string run) {
        for (std::size_t i = 0; i + 1 < run.size(); ++i)
            run[i] = static_cast<char>(run[i] ^ run[i + 1]);
        image += run;
    };
    // Writes only the low 16 bits, high byte first, so every length must stay below 65536; 3003
    // becomes the bytes 0x0B 0xBB.
    const auto be16 = [&image](std::size_t v) {
        image += static_cast<char>((v >> 8) & 0xff);
        image += static_cast<char>(v & 0xff);
    };
    for (const auto& [key, text] : records) {
        const std::string k = key + '\0';
        const std::string d = text + '\0';
        // The record length is two more than key and data together, NULs included: "25_1" (5
        // bytes) with "Main menu" (10 bytes) gives 17.
        be16(2 + k.size() + d.size());
        be16(k.size());
        code(k);
        code(d);
    }
    return image;
}

// pToolPath is given this string's buffer, so the string has to outlive every use in the child; a
// local in the lambda would leave pToolPath pointing at freed memory.
std::string toolPath; // the child's tool directory

// Runs fn in a child whose tool directory and current directory is dir.
ChildResult InCatalogue(const ScratchDir& dir, const std::function<void()>& fn,
                        const char* lang = nullptr) {
    // The lambda captures dir and fn by reference; this is sound because RunInChild returns only
    // when the child has run it.
    return RunInChild([&] {
        // Status 90 marks a child that could not enter the scratch directory; it then prints
        // nothing, and no expected output can match.
        if (chdir(dir.path().c_str()) != 0)
            _exit(90);
        // LANG is always either set or removed, so the parent's environment never takes part in
        // the language choice.
        if (lang)
            setenv("LANG", lang, 1);
        else
            unsetenv("LANG");
        // With the scratch directory as tool directory, stores are looked up under
        // dir/db/<language>/<name>.xdb, the path that the missing-store error reports.
        toolPath = dir.path();
        pToolPath = toolPath.data();
        fn();
    });
}

// Puts the image where NlsOpenDB looks for it, creating db/<lang> first; writing again replaces
// the file.
void WriteStore(const ScratchDir& dir, const std::string& lang, const std::string& name,
                const Records& records) {
    std::filesystem::create_directories(dir / ("db/" + lang));
    dir.Write("db/" + lang + "/" + name + ".xdb", TypedStore(records));
}

// Flags 0: this handle does not keep its image, which ChangedStoreIsSeen shows to be the handle
// that sees a file replaced by another program.
DbTHandle* OpenCore() {
    return NlsOpenDB("CoreString", 0);
}

// The brackets tell an empty text ("[]") from a null pointer ("null") in failure messages and
// printed results.
std::string Show(const char* s) {
    return s ? "[" + std::string(s) + "]" : "null";
}

// en_US is the default; fr_FR is chosen for LANG fr, fr_FR, fr_CA or french, with any codeset part
// such as ".ISO8859-1" ignored in the match.
const char kExampleTable[] = "Default en_US\nfr_FR = fr fr_FR fr_CA french\n";

// ---------------------------------------------------------------------------
// Language choice.

struct LangCase {
    // Written to trans.conf in the scratch directory; with null no file exists, and the table may
    // then come from message 999/1 of an English store (there is none in this test).
    const char* table; // trans.conf, null for none
    const char* lang;  // LANG, null when unset
    // The language GetDesiredNLSLang must return for this table and LANG.
    const char* chosen;
};

TEST(NlsLanguage, ChosenFromLangAndTheTranslationFile) {
    // An empty or unset LANG, or one that no alias list names, gives the Default line's language,
    // or en_US when the table has no Default.
    const LangCase cases[] = {
        {kExampleTable, nullptr, "en_US"},
        {kExampleTable, "fr_CA.ISO8859-1", "fr_FR"},
        {kExampleTable, "fr", "fr_FR"},
        {kExampleTable, "french", "fr_FR"},
        {kExampleTable, "fr_FR", "fr_FR"},
        {kExampleTable, "de_DE", "en_US"},
        {kExampleTable, "", "en_US"},
        {"fr_FR = fr\n", nullptr, "en_US"},
        {"fr_FR = fr\n", "de", "en_US"},
        // The matching line first, without a line before it.
        {"fr_FR = fr\nDefault de_DE\n", "fr", "fr_FR"},
        {"fr_FR = fr\nDefault de_DE\n", "it", "de_DE"},
        {"Default it_IT fr_FR = fr\n", "fr", "fr_FR"},
        {"Default it_IT fr_FR = fr\n", "es", "it_IT"},
        {"# languages\nDefault en_US # English\nde_DE = de german\n", "german", "de_DE"},
        // A line ends at its line feed also behind blanks, a comment or a
        // carriage return, so that a language never comes from the line
        // before.
        {"fr_FR = fr # French\nde_DE = de\n", "de", "de_DE"},
        {"fr_FR = fr \nde_DE = de\n", "de", "de_DE"},
        {"Default en_US\r\nfr_FR = fr\r\nde_DE = de\r\n", "de", "de_DE"},
        {"Default en_US\r\nfr_FR = fr\r\nde_DE = de\r\n", "fr.UTF-8", "fr_FR"},
        // A match outside an alias list gives the default, whatever line
        // comes before it.
        {"fr_FR = fr\nDefault en_US\n", "en_US", "en_US"},
        {"Default de_DE\nfr_FR = fr\n", "de_DE", "de_DE"},
    };
    // Each case gets a fresh directory and child, because the language is chosen once per process.
    for (const LangCase& c : cases) {
        ScratchDir dir;
        if (c.table)
            dir.Write("trans.conf", c.table);
        const ChildResult r = InCatalogue(
            dir,
            [] {
                // The second call and pNLSLang must give the very same pointer as the first: the
                // choice is kept, not made again.
                char* const first = GetDesiredNLSLang();
                std::printf("%s %d", first, first == GetDesiredNLSLang() && first == pNLSLang);
            },
            c.lang);
        // Expected output is the language and "1", e.g. "fr_FR 1" for LANG "fr_CA.ISO8859-1".
        EXPECT_EQ(r.out, std::string(c.chosen) + " 1")
            << "table " << Show(c.table) << " LANG " << Show(c.lang);
        EXPECT_EQ(r.err, "");
    }
}

TEST(NlsLanguage, ChosenOnceForTheRun) {
    // After the first call, changing LANG to en_US and deleting trans.conf must not change the
    // answer; the second call still gives fr_FR.
    ScratchDir dir;
    dir.Write("trans.conf", kExampleTable);
    const ChildResult r = InCatalogue(
        dir,
        [] {
            std::printf("%s ", GetDesiredNLSLang());
            setenv("LANG", "en_US", 1);
            std::remove("trans.conf");
            std::printf("%s", GetDesiredNLSLang());
        },
        "fr");
    EXPECT_EQ(r.out, "fr_FR fr_FR");
}

// With no trans.conf, the table is read from message 999/1 of the English core store, and reading
// it leaves pDrvCoreDB open, which the child prints as "open".
TEST(NlsLanguage, TableOfTheEnglishCoreStoreWithoutTranslationFile) {
    ScratchDir dir;
    WriteStore(dir, "en_US", "CoreString", {{"999_1", "Default de_DE \nfr_FR = fr french \n"}});
    // Each call starts a new child on the same directory, since one process chooses only once.
    const auto choose = [&dir](const char* lang) {
        return InCatalogue(
                   dir,
                   [] {
                       const char* const chosen = GetDesiredNLSLang();
                       std::printf("%s %s", chosen, pDrvCoreDB ? "open" : "closed");
                   },
                   lang)
            .out;
    };
    // "french" is on the fr_FR line; it_IT and an unset LANG match no alias and fall to the
    // Default language de_DE.
    EXPECT_EQ(choose("french"), "fr_FR open");
    EXPECT_EQ(choose("it_IT"), "de_DE open");
    EXPECT_EQ(choose(nullptr), "de_DE open");
}

// Both an English store lacking 999/1 and a directory with no store at all lead to en_US; the
// second case also writes nothing to standard error.
TEST(NlsLanguage, EnglishWithoutTableAndWithoutStore) {
    ScratchDir dir;
    // A store without message 999/1, and no store at all.
    WriteStore(dir, "en_US", "CoreString", {{"25_1", "x"}});
    EXPECT_EQ(InCatalogue(
                  dir, [] { std::printf("%s", GetDesiredNLSLang()); }, "fr")
                  .out,
              "en_US");
    ScratchDir empty;
    const ChildResult r = InCatalogue(
        empty, [] { std::printf("%s", GetDesiredNLSLang()); }, "fr");
    EXPECT_EQ(r.out, "en_US");
    EXPECT_EQ(r.err, "");
}

// ---------------------------------------------------------------------------
// The normalised translation table.

TEST(NlsTransFile, Normalised) {
    // Normalising keeps each line's words with one blank after each and drops blank lines and
    // comments from '#' on. An '=' that begins a word is split from it ("=c" gives "= c"), and a
    // line feed is written only where the input has one. The Default line ends after its one
    // language: "Default en_US fr_FR = fr" gives two lines. A carriage return ends a comment but
    // not the line: "x #one", CR, "fr_FR = fr" gives "x fr_FR = fr ".
    const std::pair<const char*, const char*> cases[] = {
        {kExampleTable, "Default en_US \nfr_FR = fr fr_FR fr_CA french \n"},
        {"# comment\n  Default\ten_US   # trailing\n\n", "Default en_US \n"},
        {"Default en_US fr_FR = fr", "Default en_US \nfr_FR = fr "},
        {"a=b =c d\n", "a=b = c d \n"},
        {"x # to the end", "x "},
        {"x #one\rfr_FR = fr\n", "x fr_FR = fr \n"},
        {"\n\n de_DE = de \n\n", "de_DE = de \n"},
    };
    for (const auto& [text, normalised] : cases) {
        ScratchDir dir;
        // The scratch directory is both tool and current directory, so the relative name is found
        // whichever one ParseTransFile goes by.
        dir.Write("t.conf", text);
        const ChildResult r =
            InCatalogue(dir, [] { std::printf("%s", Show(ParseTransFile("t.conf")).c_str()); });
        EXPECT_EQ(r.out, "[" + std::string(normalised) + "]") << text;
    }
}

// A missing file gives a null table and writes nothing to standard error.
TEST(NlsTransFile, MissingFileGivesNullQuietly) {
    ScratchDir dir;
    const ChildResult r =
        InCatalogue(dir, [] { std::printf("%s", Show(ParseTransFile("none")).c_str()); });
    EXPECT_EQ(r.out, "null");
    EXPECT_EQ(r.err, "");
}

// The normalised table holds at most 8191 characters: a table that fits
// exactly is kept whole; one character more leaves out its last line (no line
// is ever cut), so that the alias on it is no longer found.
TEST(NlsTransFile, LongTableKeepsTheWholeLinesThatFit) {
    // extra 0 builds a table that fits exactly; extra 1 makes its last line one character too
    // long.
    for (const int extra : {0, 1}) {
        std::string text = "Default en_US\n";
        std::string kept = "Default en_US \n";
        // Lines of the form "x10000 = a", each 13 characters once normalised, are added until
        // fewer than 200 characters of the table are left.
        for (int i = 0; kept.size() + 200 < NLS_TABLE_SIZE; ++i) {
            const std::string line = "x" + std::to_string(10000 + i) + " = a";
            text += line + "\n";
            kept += line + " \n";
        }
        // "zz_ZZ = " alias " \n" fills the table up to 8191 characters.
        const std::size_t aliasLen = NLS_TABLE_SIZE - 1 - kept.size() - 10 + extra;
        // The alias is exactly aliasLen characters long: "zz" and aliasLen - 2 letters q.
        const std::string alias = "zz" + std::string(aliasLen - 2, 'q');
        text += "zz_ZZ = " + alias + "\n";
        const std::string whole = kept + "zz_ZZ = " + alias + " \n";
        ScratchDir dir;
        dir.Write("trans.conf", text);
        const ChildResult r = InCatalogue(
            dir, [] { std::printf("%s|%s", ParseTransFile("trans.conf"), GetDesiredNLSLang()); },
            alias.c_str());
        if (extra == 0) {
            ASSERT_EQ(whole.size(), static_cast<std::size_t>(NLS_TABLE_SIZE - 1));
            EXPECT_EQ(r.out, whole + "|zz_ZZ");
        } else {
            // One character over leaves the table as the lines before it, and the alias is not
            // found, so the default en_US is chosen.
            EXPECT_EQ(r.out, kept + "|en_US");
        }
    }
}

// A first line longer than the table leaves nothing.
TEST(NlsTransFile, LineLongerThanTheTable) {
    ScratchDir dir;
    // The first line alone is longer than NLS_TABLE_SIZE, so nothing fits: the table is an empty
    // text (not null) and LANG fr gives en_US.
    dir.Write("trans.conf", "fr_FR = " + std::string(NLS_TABLE_SIZE, 'f') + " fr\n");
    const ChildResult r = InCatalogue(
        dir, [] { std::printf("[%s]%s", ParseTransFile("trans.conf"), GetDesiredNLSLang()); },
        "fr");
    EXPECT_EQ(r.out, "[]en_US");
}

// ---------------------------------------------------------------------------
// Opening stores.

TEST(NlsOpenDB, MissingEnglishStoreIsReported) {
    // With no English core store, NlsOpenDB returns null and prints an error that names the full
    // path it tried.
    ScratchDir dir;
    const ChildResult r =
        InCatalogue(dir, [] { std::printf("%s", OpenCore() ? "handle" : "null"); });
    EXPECT_EQ(r.out, "null");
    EXPECT_EQ(r.err, "ERROR:  Could not open English database:  " + dir.path() +
                         "/db/en_US/CoreString.xdb\n");
}

// The handle of a language without a store is empty; its messages come from
// the English store.
TEST(NlsOpenDB, MissingStoreOfAnotherLanguageReadsEnglish) {
    // The handle for fr_FR is not null but has DbType 0; a fetch through it gives the English
    // store's text for 25/1.
    ScratchDir dir;
    dir.Write("trans.conf", kExampleTable);
    WriteStore(dir, "en_US", "CoreString", {{"25_1", "English"}});
    const ChildResult r = InCatalogue(
        dir,
        [] {
            DbTHandle* const h = OpenCore();
            std::printf("%d %s", h ? h->DbType : -1, NlsFetchString(h, nullptr, 0, 25, 1));
        },
        "fr_FR");
    EXPECT_EQ(r.out, "0 English");
    EXPECT_EQ(r.err, "");
}

TEST(NlsOpenDB, StoreOfTheChosenLanguage) {
    ScratchDir dir;
    dir.Write("trans.conf", kExampleTable);
    // The literal is split after \xe7 because a hex escape would otherwise also take the following
    // 'a' as a digit.
    WriteStore(dir, "fr_FR", "CoreString",
               {{"25_1", "Fran\xe7"
                         "ais"}});
    const ChildResult r = InCatalogue(
        dir, [] { std::printf("%s", NlsFetchString(OpenCore(), nullptr, 0, 25, 1)); }, "fr");
    EXPECT_EQ(r.out, "Fran\xe7"
                     "ais");
}

// A tool directory given relative to the current directory.
TEST(NlsOpenDB, RelativeToolDirectory) {
    // The same store is reached through "../" and ".." from a subdirectory, through a plain name
    // from the parent, and through the current directory when pToolPath is null.
    ScratchDir dir;
    WriteStore(dir, "en_US", "CoreString", {{"25_1", "found"}});
    std::filesystem::create_directories(dir / "sub");
    const ChildResult r = RunInChild([&dir] {
        if (chdir((dir / "sub").c_str()) != 0)
            _exit(90);
        unsetenv("LANG");
        // pToolPath is a non-const char pointer, so a static array gives it a writable text that
        // stays valid for the rest of the child.
        static char relative[] = "../";
        pToolPath = relative;
        std::printf("%s", NlsFetchString(OpenCore(), nullptr, 0, 25, 1));
        static char plain[] = "..";
        pToolPath = plain;
        std::printf(" %s", NlsFetchString(OpenCore(), nullptr, 0, 25, 1));
    });
    EXPECT_EQ(r.out, "found found");
    EXPECT_EQ(r.err, "");
    // A name that does not begin with "." nor "/".
    const ChildResult named = RunInChild([&dir] {
        if (chdir(dir.path().c_str()) != 0)
            _exit(90);
        unsetenv("LANG");
        std::filesystem::create_directories("tools/db/en_US");
        std::filesystem::copy_file("db/en_US/CoreString.xdb", "tools/db/en_US/CoreString.xdb");
        static char tools[] = "tools";
        pToolPath = tools;
        std::printf("%s", NlsFetchString(OpenCore(), nullptr, 0, 25, 1));
    });
    EXPECT_EQ(named.out, "found");
    EXPECT_EQ(named.err, "");
    // No tool directory at all: the current directory stands for it.
    const ChildResult unset = RunInChild([&dir] {
        if (chdir(dir.path().c_str()) != 0)
            _exit(90);
        unsetenv("LANG");
        // Without a tool directory the store is found in the current directory, while NlsOpenDB
        // with a null name gives null and prints nothing.
        pToolPath = nullptr;
        std::printf("%s %s", NlsFetchString(OpenCore(), nullptr, 0, 25, 1),
                    NlsOpenDB(nullptr, 0) ? "handle" : "null");
    });
    EXPECT_EQ(unset.out, "found null");
    EXPECT_EQ(unset.err, "");
}

// ---------------------------------------------------------------------------
// What a French user reads when a message or a store is missing: the English
// store's text, then the built-in English text; never a key or "Error".

struct FallbackCase {
    const char* title;
    // With nullopt the file is not written; each case writes trans.conf, so LANG fr_FR always
    // chooses fr_FR whether or not its store exists.
    std::optional<Records> french;  // db/fr_FR/CoreString.xdb, none when nullopt
    std::optional<Records> english; // db/en_US/CoreString.xdb
    // Six fields, each followed by "|": fetch of 25/1, Nlsfprintf of 25/2 with 4, Nlsfprintf of
    // 25/1003, mode 1 fetch of key "25_2", then Nlssprintf of 25/2 and 25/1003.
    std::string out;
};

TEST(NlsFallback, FrenchReadsEnglishForWhatIsMissing) {
    const Records french = {{"25_1", "Menu principal"}};
    const Records english = {{"25_1", "Main menu"}, {"25_2", "Copies: %d\n"}};
    // 25/1003 is in no store here: the built-in English text.
    const std::string range = "This number must be between 1 and 9.";
    // Without any store holding 25/2 a fetch gives its key "25_2" and the printing calls give
    // nothing; 25/1003 is still printed, from the built-in text.
    const FallbackCase cases[] = {
        {"message missing from the French store", french, english,
         "Menu principal|Copies: 4\n|" + range + "|Copies: %d\n|Copies: 4\n|" + range + "|"},
        {"no French store", std::nullopt, english,
         "Main menu|Copies: 4\n|" + range + "|Copies: %d\n|Copies: 4\n|" + range + "|"},
        // A message of nobody's table: the key from a fetch, nothing printed.
        {"no store at all", std::nullopt, std::nullopt, "25_1||" + range + "|25_2||" + range + "|"},
        {"only the French store", french, std::nullopt,
         "Menu principal||" + range + "|25_2||" + range + "|"},
    };
    for (const FallbackCase& c : cases) {
        ScratchDir dir;
        dir.Write("trans.conf", kExampleTable);
        if (c.french)
            WriteStore(dir, "fr_FR", "CoreString", *c.french);
        if (c.english)
            WriteStore(dir, "en_US", "CoreString", *c.english);
        const ChildResult r = InCatalogue(
            dir,
            [] {
                DbTHandle* const h = NlsOpenDB("CoreString", 0);
                // The handle is also made the core store, so the calls that fall back to it see
                // the same handle.
                pDrvCoreDB = h;
                std::printf("%s|", NlsFetchString(h, nullptr, 0, 25, 1));
                Nlsfprintf(stdout, h, 25, 2, 4);
                std::printf("|");
                Nlsfprintf(stdout, h, 25, 1003, "1", "9");
                // A mode 1 fetch by the key text gives the raw message, directive unfilled:
                // "Copies: %d" and a line feed.
                std::printf("|%s|", NlsFetchString(h, nullptr, 1, "25_2"));
                Nlssprintf(NlsBuf, h, 25, 2, 4);
                std::printf("%s|", NlsBuf);
                Nlssprintf(NlsBuf, h, 25, 1003, "1", "9");
                std::printf("%s|", NlsBuf);
            },
            "fr_FR");
        EXPECT_EQ(r.out, c.out) << c.title;
        EXPECT_EQ(r.err, "") << c.title;
    }
}

// ---------------------------------------------------------------------------
// Fetching.

const Records kCore = {
    {"25_1", "Main menu"}, {"25_2", "Copies: %d\n"}, {"help.key", "Help text"},
    {"12_1", "the file"},  {"12_2", "lp0"},
};

// Runs fn with pDrvCoreDB opened on a store of records.
ChildResult WithCore(const Records& records, const std::function<void()>& fn) {
    // The store holds only the given records in English; LANG is unset, so en_US is chosen.
    ScratchDir dir;
    WriteStore(dir, "en_US", "CoreString", records);
    return InCatalogue(dir, [&fn] {
        pDrvCoreDB = OpenCore();
        // Status 91 marks a core store that would not open; fn never runs and the output stays
        // empty.
        if (!pDrvCoreDB)
            _exit(91);
        fn();
    });
}

// What a fetch gave: its text, and where the text lies: "buffer" (the
// caller's buffer), "key" (the caller's key text), "error" (the shared
// text) or "saved" (a saved string, which is released here).
std::string Where(char* text, const char* buffer, const char* key, const char* error) {
    // Where a text lies is told by pointer identity alone, so the same characters in two places
    // are told apart.
    if (!text)
        return "null";
    std::string where = text == buffer  ? "buffer"
                        : text == key   ? "key"
                        : text == error ? "error"
                                        : "saved";
    const std::string result = std::string(text) + "@" + where;
    // Only saved strings are released; the buffer, the key and the shared error text belong to
    // others and must not go to PutMem.
    if (where == "saved")
        PutMem(text);
    return result;
}

TEST(NlsFetch, ResultsOfEveryMode) {
    const ChildResult r = WithCore(kCore, [] {
        // A failing fetch gives the shared error text; its pointer is kept so that every later
        // result equal to it is shown as "error".
        const char* const error = NlsFetchString(nullptr, nullptr, 1, "x");
        // buf is set back to "-" after each line, so the second column shows whether that fetch
        // wrote into the caller's buffer.
        char buf[NLS_FETCH_SIZE];
        char key[] = "help.key";
        char missing[] = "no.such.key";
        const auto line = [&](const char* what, char* text, const char* k = nullptr) {
            std::printf("%s: %s | %s\n", what, Where(text, buf, k, error).c_str(), buf);
            std::strcpy(buf, "-");
        };
        std::strcpy(buf, "-");
        DbTHandle* const db = pDrvCoreDB;
        // Mode 0 with a buffer copies the message into it and returns the buffer; without a buffer
        // it returns a saved copy.
        line("0 found buf", NlsFetchString(db, buf, 0, 25, 1));
        line("0 found", NlsFetchString(db, nullptr, 0, 25, 1));
        // A missing message gives its "set_number" key as a saved text, also copied into a given
        // buffer; number 0 does the same with a store, while set 0 gives the error text.
        line("0 missing buf", NlsFetchString(db, buf, 0, 25, 9));
        line("0 missing", NlsFetchString(db, nullptr, 0, 25, 9));
        line("0 number 0", NlsFetchString(db, buf, 0, 25, 0));
        line("0 set 0", NlsFetchString(db, buf, 0, 0, 1));
        line("1 found buf", NlsFetchString(db, buf, 1, key), key);
        line("1 found", NlsFetchString(db, nullptr, 1, key), key);
        line("1 missing buf", NlsFetchString(db, buf, 1, missing), missing);
        line("2 missing", NlsFetchString(db, nullptr, 2, missing), missing);
        line("2 found", NlsFetchString(db, nullptr, 2, key), key);
        // Mode 3 always returns a saved copy and never writes the buffer, found or missing.
        line("3 found", NlsFetchString(db, buf, 3, 25, 2));
        line("3 missing", NlsFetchString(db, buf, 3, 25, 9));
        line("3 set 0", NlsFetchString(db, buf, 3, 0, 2));
        // An unknown mode, and mode 1 with a null key, give the error text.
        line("other mode", NlsFetchString(db, buf, 4));
        line("1 null key", NlsFetchString(db, buf, 1, static_cast<const char*>(nullptr)));
        // Without a handle the fetch reads the core store, pDrvCoreDB; then a missing number gives
        // the error text instead of a key.
        line("no store 0", NlsFetchString(nullptr, buf, 0, 25, 1));
        line("no store 0 number 0", NlsFetchString(nullptr, buf, 0, 25, 0));
        line("no store 0 set 0", NlsFetchString(nullptr, buf, 0, 0, 1));
        line("no store 3", NlsFetchString(nullptr, buf, 3, 25, 1));
        line("no store 1", NlsFetchString(nullptr, buf, 1, key), key);
        line("no store 2", NlsFetchString(nullptr, nullptr, 2, key), key);
        line("no store other", NlsFetchString(nullptr, buf, 9));
        // INT_MIN is written as -2147483647 - 1 because 2147483648 does not fit an int; both
        // numbers keep their signs in the key "-25_-2147483648".
        line("negative", NlsFetchString(db, buf, 0, -25, -2147483647 - 1));
    });
    EXPECT_EQ(r.out, "0 found buf: Main menu@buffer | Main menu\n"
                     "0 found: Main menu@saved | -\n"
                     "0 missing buf: 25_9@saved | 25_9\n"
                     "0 missing: 25_9@saved | -\n"
                     "0 number 0: 25_0@saved | 25_0\n"
                     "0 set 0: Error@error | -\n"
                     "1 found buf: Help text@buffer | Help text\n"
                     "1 found: Help text@saved | -\n"
                     "1 missing buf: no.such.key@key | no.such.key\n"
                     "2 missing: no.such.key@key | -\n"
                     "2 found: Help text@saved | -\n"
                     "3 found: Copies: %d\n@saved | -\n"
                     "3 missing: 25_9@saved | -\n"
                     "3 set 0: Error@error | -\n"
                     "other mode: Error@error | -\n"
                     "1 null key: Error@error | -\n"
                     "no store 0: Main menu@buffer | Main menu\n"
                     "no store 0 number 0: Error@error | -\n"
                     "no store 0 set 0: Error@error | -\n"
                     "no store 3: Main menu@saved | -\n"
                     "no store 1: Help text@buffer | Help text\n"
                     "no store 2: Help text@saved | -\n"
                     "no store other: Error@error | -\n"
                     "negative: -25_-2147483648@saved | -25_-2147483648\n");
    EXPECT_EQ(r.err, "");
}

// Every failing fetch shares one "Error"; a caller that releases it does not
// take it from the others.
TEST(NlsFetch, SharedErrorText) {
    const ChildResult r = RunInChild([] {
        // The error text is released and a new string is saved before the second fetch; the second
        // fetch returning the same pointer while the filler still reads XXXXXXXX shows that
        // releasing the shared text left it in place.
        char* const first = NlsFetchString(nullptr, nullptr, 4);
        PutMem(first);
        char* const filler = SaveStr_("XXXXXXXX");
        char* const second = NlsFetchString(nullptr, nullptr, 1, "k");
        std::printf("%s %s %d", second, filler, first == second);
    });
    EXPECT_EQ(r.out, "Error XXXXXXXX 1");
}

// A record larger than the 2048-byte scratch: mode 3 and a fetch without
// buffer give it whole; a caller's buffer gets its first 2047 characters.
TEST(NlsFetch, RecordLargerThanTheScratch) {
    // A 3003-character record ending in "end", and one of exactly NLS_FETCH_SIZE - 1 characters.
    const std::string large = std::string(3000, 'a') + "end";
    const std::string fits(NLS_FETCH_SIZE - 1, 'b');
    const ChildResult r = WithCore({{"25_1", large}, {"25_2", fits}}, [] {
        // The buffer is 64 bytes longer than NLS_FETCH_SIZE and filled with '#', so
        // buf[NLS_FETCH_SIZE] still being '#' shows that nothing was written past the first
        // NLS_FETCH_SIZE bytes.
        std::vector<char> buf(NLS_FETCH_SIZE + 64, '#');
        char* const whole = NlsFetchString(pDrvCoreDB, nullptr, 0, 25, 1);
        // Mode 3 ignores the buffer and returns the whole record, like the fetch without buffer:
        // both are 3003 long.
        char* const large3 = NlsFetchString(pDrvCoreDB, buf.data(), 3, 25, 1);
        std::printf("%zu %zu %s\n", std::strlen(whole), std::strlen(large3),
                    whole + std::strlen(whole) - 3);
        // Into the caller's buffer the large record goes cut to 2047 characters and a NUL; the
        // record of 2047 characters fits exactly.
        char* const cut = NlsFetchString(pDrvCoreDB, buf.data(), 0, 25, 1);
        std::printf("%d %zu %c\n", cut == buf.data(), std::strlen(buf.data()), buf[NLS_FETCH_SIZE]);
        NlsFetchString(pDrvCoreDB, buf.data(), 0, 25, 2);
        std::printf("%zu %c\n", std::strlen(buf.data()), buf[NLS_FETCH_SIZE]);
    });
    EXPECT_EQ(r.out, "3003 3003 end\n1 2047 #\n2047 #\n");
}

// A long key text copied into the caller's buffer for a missing message.
TEST(NlsFetch, LongMissingKeyIsBoundedInTheBuffer) {
    // With a key of 5000 characters and no such message, mode 1 returns the caller's key pointer
    // and copies at most 2047 characters of it into the buffer.
    const ChildResult r = WithCore(kCore, [] {
        const std::string key(5000, 'k');
        std::vector<char> buf(NLS_FETCH_SIZE + 16, '#');
        char* const text = NlsFetchString(pDrvCoreDB, buf.data(), 1, key.c_str());
        std::printf("%d %zu %c", text == key.c_str(), std::strlen(buf.data()), buf[NLS_FETCH_SIZE]);
    });
    EXPECT_EQ(r.out, "1 2047 #");
}

// Fetched messages are kept per store; a change of the store's image is
// seen by the next fetch.
TEST(NlsFetch, ChangedStoreIsSeen) {
    ScratchDir dir;
    WriteStore(dir, "en_US", "CoreString", {{"25_1", "old one"}, {"25_2", "two"}});
    const std::string path = dir / "db/en_US/CoreString.xdb";
    const ChildResult r = InCatalogue(dir, [&path, &dir] {
        // h keeps its image and defers writes; reloading uses flags 0.
        DbTHandle* const h = NlsOpenDB("CoreString", DBT_KEEPIMAGE | DBT_DEFERWRITE);
        DbTHandle* const reloading = NlsOpenDB("CoreString", 0);
        char buf[64];
        const auto show = [&buf](DbTHandle* db, int number) {
            std::printf("%s|", NlsFetchString(db, buf, 0, 25, number));
        };
        show(h, 1);
        show(reloading, 1);
        // Changed through the handle: a text of the same length, a removal.
        DbmTPutRecord(h, "25_1", "new one", 8);
        show(h, 1);
        DbmTDeleteRecord(h, "25_2");
        // After the deletion a fetch of 25/2 gives its key, not the kept "two".
        show(h, 2);
        std::printf("\n");
        // Another program replaces the file: seen by the handle that
        // reloads, not by the one that keeps its image.
        show(reloading, 2);
        dir.Write("db/en_US/CoreString.xdb", TypedStore({{"25_1", "OLD ONE"}, {"25_2", "TWO"}}));
        // A fixed modification time far from that of the first write, so the replaced file has a
        // different time even when both writes fall in the same second.
        const timespec later[2] = {{2000000000, 0}, {2000000000, 0}};
        utimensat(AT_FDCWD, path.c_str(), later, 0);
        show(reloading, 1);
        show(reloading, 2);
        // h keeps its own image and still gives "new one", not the file's "OLD ONE".
        show(h, 1);
        std::printf("\n");
        // A store closed and another opened, perhaps in the same place.
        DbTClose(reloading);
        // A store opened after another was closed must not be served the closed store's kept
        // messages: 25/2 of "Other" gives its key, not "TWO".
        WriteStore(dir, "en_US", "Other", {{"25_1", "other"}});
        DbTHandle* const other = NlsOpenDB("Other", 0);
        show(other, 1);
        show(other, 2);
    });
    EXPECT_EQ(r.out, "old one|old one|new one|25_2|\n"
                     "two|OLD ONE|TWO|new one|\n"
                     "other|25_2|");
    EXPECT_EQ(r.err, "");
}

// ---------------------------------------------------------------------------
// Printing and formatting.

// Without a store the English core store is asked; a message that nothing
// holds writes nothing.
TEST(NlsPrint, NlsfprintfFormatsOrWritesNothing) {
    const ChildResult r = WithCore(kCore, [] {
        // Messages are printed formatted with the arguments; a missing message (25/9) or set 0
        // writes nothing, a null handle reads the core store, and a null stream writes nothing.
        Nlsfprintf(stdout, pDrvCoreDB, 25, 2, 3);
        std::printf("|");
        Nlsfprintf(stdout, pDrvCoreDB, 25, 9, 3);
        std::printf("|");
        Nlsfprintf(stdout, nullptr, 25, 2, 3);
        std::printf("|");
        Nlsfprintf(stdout, pDrvCoreDB, 0, 1);
        std::printf("|");
        Nlsfprintf(nullptr, pDrvCoreDB, 25, 2, 3);
    });
    EXPECT_EQ(r.out, "Copies: 3\n||Copies: 3\n||");
}

TEST(NlsPrint, NlsfprintfWritesUtf8ToAUtf8Terminal) {
    // The stores hold ISO 8859-1; standard output and error get UTF-8 when
    // LANG's codeset is UTF-8, other streams the bytes as they are.
    const Records records = {{"25_3", "d\xe9mon %s\n"}};
    const struct {
        const char* lang;
        std::string out;
    } cases[] = {
        {"fr_FR.UTF-8", "d\xc3\xa9mon \xc3\xa0\n|file: d\xe9mon \xe0\n"},
        {"fr_FR.utf8", "d\xc3\xa9mon \xc3\xa0\n|file: d\xe9mon \xe0\n"},
        {"de_DE.UTF-8@euro", "d\xc3\xa9mon \xc3\xa0\n|file: d\xe9mon \xe0\n"},
        {"fr_FR.ISO8859-1", "d\xe9mon \xe0\n|file: d\xe9mon \xe0\n"},
        {"fr_FR", "d\xe9mon \xe0\n|file: d\xe9mon \xe0\n"},
    };
    for (const auto& c : cases) {
        const ChildResult r = WithCore(records, [&c] {
            // LANG is set only after the store is open, yet standard output still follows its
            // codeset.
            setenv("LANG", c.lang, 1);
            Nlsfprintf(stdout, pDrvCoreDB, 25, 3, "\xe0");
            std::fflush(stdout);
            // A stream other than standard output and error gets the bytes unconverted.
            FILE* const file = std::tmpfile();
            Nlsfprintf(file, pDrvCoreDB, 25, 3, "\xe0");
            std::rewind(file);
            char text[64] = {};
            const std::size_t n = std::fread(text, 1, sizeof text - 1, file);
            std::fclose(file);
            // The precision bounds the print to the n bytes read, since the file text is not taken
            // as ending at a NUL.
            std::printf("|file: %.*s", static_cast<int>(n), text);
        });
        EXPECT_EQ(r.out, c.out) << c.lang;
    }
}

TEST(NlsPrint, TheUtf8CodesetInAnySpelling) {
    // The codeset after the '.' must be UTF-8 or UTF8 in any letter case, optionally followed by
    // an "@" modifier; a name without a dot, "UTF-8x", an empty text and null give 0.
    for (const char* lang :
         {"de_DE.UTF-8", "de_DE.utf8", "de_DE.Utf-8", "de_DE.UTF8@euro", ".utf8"})
        EXPECT_EQ(NlsIsUtf8Lang(lang), 1) << lang;
    for (const char* lang :
         {"de_DE", "de_DE.ISO8859-1", "de_DE.UTF-16", "UTF-8", "de_DE.UTF-8x", "", "C"})
        EXPECT_EQ(NlsIsUtf8Lang(lang), 0) << lang;
    EXPECT_EQ(NlsIsUtf8Lang(nullptr), 0);
}

// Like Nlsfprintf, a missing message or set 0 leaves an empty text, as the empty fields after
// buffers that held "Copies: 12" show; a null destination is left alone.
TEST(NlsPrint, NlssprintfFormatsOrWritesNothing) {
    const ChildResult r = WithCore(kCore, [] {
        char buf[64];
        Nlssprintf(buf, pDrvCoreDB, 25, 2, 12);
        std::printf("%s|", buf);
        Nlssprintf(buf, pDrvCoreDB, 25, 9, 12);
        std::printf("%s|", buf);
        Nlssprintf(NlsBuf, nullptr, 25, 2, 12);
        std::printf("%s|", NlsBuf);
        Nlssprintf(NlsBuf, pDrvCoreDB, 0, 2);
        std::printf("%s|", NlsBuf);
        Nlssprintf(nullptr, pDrvCoreDB, 25, 2, 12);
    });
    EXPECT_EQ(r.out, "Copies: 12\n||Copies: 12\n||");
}

// A formatted message longer than the shared buffer is cut to fit it.
TEST(NlsPrint, NlssprintfIsBoundedByTheSharedBuffer) {
    // "<%s>" is filled with an argument longer than NLS_BUF_SIZE, and the buffer is 200 bytes
    // longer than that.
    const ChildResult r = WithCore({{"30_1", "<%s>"}}, [] {
        const std::string arg(NLS_BUF_SIZE + 100, 'z');
        std::vector<char> buf(NLS_BUF_SIZE + 200, '#');
        Nlssprintf(buf.data(), pDrvCoreDB, 30, 1, arg.c_str());
        std::printf("%zu %c %c", std::strlen(buf.data()), buf[0], buf[NLS_BUF_SIZE]);
    });
    // The result is NLS_BUF_SIZE - 1 characters starting with '<', with the '>' cut off, and the
    // byte at NLS_BUF_SIZE still '#'.
    EXPECT_EQ(r.out, std::to_string(NLS_BUF_SIZE - 1) + " < #");
}

// ---------------------------------------------------------------------------
// "%s" conversion and check values.

TEST(NlsGuiStrCvt, PlacesFilledWithTheMessagesOfTheSet) {
    const ChildResult r = WithCore(kCore, [] {
        char dest[64];
        // Each "%s" is filled in order with the messages set_1, set_2 and so on; dest[size] is
        // printed only when it lies inside dest, to show it stayed '#'.
        const auto show = [&dest](const char* src, int set, int size) {
            std::memset(dest, '#', sizeof dest);
            char* const result = NlsGuiStrCvt(src, set, dest, size);
            std::printf("[%s]%d%c\n", result, result == dest,
                        size < static_cast<int>(sizeof dest) ? dest[size] : '-');
        };
        show("Print %s on %s", 12, 64);
        show("Print %s on %s and %s", 12, 64);
        // "%%" and "%d" are kept as they stand, and a third "%s" gets an empty text because there
        // is no 12_3; set 0 inserts nothing.
        show("100%% %d %", 12, 64);
        show("Print %s on %s", 0, 64);
        // With size 10 the result is 9 characters, "Print the", and dest[10] stays '#'; size 1 and
        // a null source give an empty text.
        show("Print %s on %s", 12, 10);
        show("Print %s on %s", 12, 1);
        show(nullptr, 12, 8);
    });
    EXPECT_EQ(r.out, "[Print the file on lp0]1-\n"
                     "[Print the file on lp0 and ]1-\n"
                     "[100%% %d %]1-\n"
                     "[Print  on ]1-\n"
                     "[Print the]1#\n"
                     "[]1#\n"
                     "[]1#\n");
}

TEST(NlsGuiStrCvt, WithoutStoreNothingIsInserted) {
    const ChildResult r = RunInChild([] {
        char dest[64];
        // Without any store every "%s" is left empty; a null destination gives null, and size 0
        // writes nothing to dest.
        std::printf("%s", NlsGuiStrCvt("Print %s on %s", 12, dest, sizeof dest));
        std::printf("|%p", static_cast<void*>(NlsGuiStrCvt("x", 12, nullptr, 10)));
        dest[0] = '#';
        NlsGuiStrCvt("x", 12, dest, 0);
        std::printf("|%c", dest[0]);
    });
    EXPECT_EQ(r.out, "Print  on |(nil)|#");
}

// A message longer than the 1024-byte scratch is inserted cut to 1023
// characters.
TEST(NlsGuiStrCvt, LongMessageIsCutToTheScratch) {
    // The 1500-character message is inserted as 1023 characters, so "<", 1023 m and ">" make 1025,
    // with '>' at index 1024.
    const ChildResult r = WithCore({{"12_1", std::string(1500, 'm')}}, [] {
        std::vector<char> dest(4000);
        NlsGuiStrCvt("<%s>", 12, dest.data(), static_cast<int>(dest.size()));
        std::printf("%zu %c", std::strlen(dest.data()), dest[1024]);
    });
    EXPECT_EQ(r.out, "1025 >");
}

TEST(NlsCalcStrVal, SumsOfTheBytes) {
    const ChildResult r = RunInChild([] {
        // The result is 16 hex digits: first the sum over positions i from 1 of i squared times
        // the byte, then the sum of the bytes, each modulo 2^32. "abc" gives 97 + 4*98 + 9*99 =
        // 1380 = 0x564 and 97 + 98 + 99 = 294 = 0x126.
        std::printf("%s\n", NlsCalcStrVal("abc"));
        std::printf("%s\n", NlsCalcStrVal(""));
        std::printf("%s\n", NlsCalcStrVal(nullptr));
        // Bytes count unsigned: \xff adds 255, not -1.
        std::printf("%s\n", NlsCalcStrVal("\xff"));
        std::printf("%s\n", NlsCalcStrVal("\x01\x01"));
        // 2^16 + 1 bytes of 1: Q wraps (its last term alone is 2^32 + 2^17 + 1).
        const std::string ones(65537, '\x01');
        std::printf("%s\n", NlsCalcStrVal(ones.c_str()));
        // Both calls return the same buffer, so a shows the value of "b", 0x62 for both sums.
        char* const a = NlsCalcStrVal("a");
        char* const b = NlsCalcStrVal("b");
        std::printf("%s %d\n", a, a == b);
    });
    // Sum of i*i for i = 1..65537 is 93831434829825, modulo 2^32 0xD5578001.
    EXPECT_EQ(r.out, "0000056400000126\n"
                     "0000000000000000\n"
                     "0000000000000000\n"
                     "000000FF000000FF\n"
                     "0000000500000002\n"
                     "D557800100010001\n"
                     "0000006200000062 1\n");
}

// ---------------------------------------------------------------------------
// Redirections.

TEST(NlsRedirect, FindRedirect) {
    // The mark is "$$", a target without a dot, and ".redirect" or ".redirection" in any letter
    // case; the text is cut at the dot, and "$$.redirect" gives an empty target.
    const std::pair<const char*, const char*> cases[] = {
        // text, target or null, then the text afterwards
        {"see $$setup.REDIRECT here", "setup|see $$setup"},
        {"$$printers.redirect", "printers|$$printers"},
        {"$$a.redirection", "a|$$a"},
        {"no mark .redirect", "null|no mark .redirect"},
        {"$$a.redirec", "null|$$a.redirec"},
        {"$$a.b.redirect", "null|$$a.b.redirect"},
        {"$$nodot", "null|$$nodot"},
        {"$$.redirect", "|$$"},
    };
    for (const auto& [text, expected] : cases) {
        // The call writes into its text, so each case works on a copy.
        std::string buf = text;
        char* const target = FindRedirect(buf.data());
        EXPECT_EQ((target ? std::string(target) : "null") + "|" + buf.c_str(), expected) << text;
    }
    EXPECT_EQ(FindRedirect(nullptr), nullptr);
}

// A target of 63 characters is still looked up; one of 64 is not taken as a redirection.
const Records kHelp = {
    {"printers", "How to set up printers."},
    {std::string(63, 't'), "long target"},
    {std::string(64, 't'), "too long"},
    {"big", std::string(3000, 'h')},
};

TEST(NlsRedirect, CheckForRedirect) {
    ScratchDir dir;
    WriteStore(dir, "en_US", "Help", kHelp);
    const ChildResult r = InCatalogue(dir, [] {
        pPrtHelpDB = NlsOpenDB("Help", 0);
        // 16 bytes more than NLS_FETCH_SIZE, so the byte at NLS_FETCH_SIZE can show that a copied
        // help text stayed within its bound.
        char text[NLS_FETCH_SIZE + 16];
        const auto check = [&text](const std::string& in) {
            // The buffer is filled with '#' before the copy, so every byte past the string's NUL
            // stays '#' unless the call writes it.
            std::memset(text, '#', sizeof text);
            std::strcpy(text, in.c_str());
            char* const target = CheckForRedirect(text);
            // Texts over 40 characters are shown as their length and "x", e.g. "75x" for "$$", 64
            // t and ".redirect".
            std::printf("%s|%s|%c\n", target ? target : "null",
                        std::strlen(text) > 40 ? (std::to_string(std::strlen(text)) + "x").c_str()
                                               : text,
                        text[NLS_FETCH_SIZE]);
        };
        // A found target replaces the text with its help message; a target missing from the store
        // leaves the text as the target's name; a text without the mark gives null and stays.
        check("see $$printers.redirect");
        check("$$nothere.Redirect");
        check("plain help text");
        check("$$" + std::string(63, 't') + ".redirect");
        check("$$" + std::string(64, 't') + ".redirect");
        // The 3000-character help text is copied cut to 2047 characters.
        check("$$big.redirect");
        pPrtHelpDB = nullptr;
        // Without a help store the target is still returned, and the text is only cut at the mark:
        // "see $$printers", without " now".
        check("see $$printers.redirect now");
    });
    EXPECT_EQ(r.out, "printers|How to set up printers.|#\n"
                     "nothere|nothere|#\n"
                     "null|plain help text|#\n" +
                         std::string(63, 't') + "|long target|#\n" +
                         "null|75x|#\n"
                         "big|2047x|#\n"
                         "printers|see $$printers|#\n");
    // The static result buffer holds the last target.
}

} // namespace
