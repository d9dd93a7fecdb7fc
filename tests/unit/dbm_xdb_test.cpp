// The xdb tool: its commands on typed and plain stores, by path and by name,
// and its messages and exit statuses.
#include "child.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace std::string_literals;

namespace {

class Xdb : public ::testing::Test {
protected:
    // Runs xdb with the tool directory -t of the scratch directory, in it.
    ChildResult Run(std::vector<std::string> args, std::string_view input = {}) const {
        // The args parameter is taken by value so a.data() yields the non-const char* that execv
        // needs.
        const std::string program = BinaryDir() + "/bin/xdb";
        const std::string dir = dir_.path();
        return RunInChild(
            [&] {
                // Running in the scratch directory makes relative store and source paths resolve
                // there. Statuses 99 and 98 keep chdir and exec failures apart from xdb's own
                // statuses.
                if (chdir(dir.c_str()) != 0)
                    _exit(99);
                std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("-t"),
                                        const_cast<char*>(dir.c_str())};
                for (std::string& a : args)
                    argv.push_back(a.data());
                argv.push_back(nullptr);
                execv(program.c_str(), argv.data());
                _exit(98);
            },
            input);
    }
    std::string File(const std::string& name) const { return ReadFileText(dir_ / name); }

    ScratchDir dir_;
};

TEST_F(Xdb, ImportGetExportByName) {
    // The source shows the syntax: # comments, blank lines, quoted keys, several strings joined
    // into one, a raw text, and escapes.
    dir_.Write("m.src", "# menu texts\n"
                        "25_1001 \"Main menu\\n\"\n"
                        "\n"
                        "  \"a key\" \"x\" \"y\"   # joined\n"
                        "bin raw \"\\x01\\002\\0\"\n"
                        "utf \"caf\xc3\xa9 \\\"q\\\" \\\\\"\n");
    ASSERT_EQ(Run({"import", "en_US/Core", "m.src"}).status, 0);
    const std::string file = File("db/en_US/Core.xdb");
    // There are four records: the comment and blank lines add none.
    EXPECT_EQ(file.substr(0, 8), "TXDBAA4\0"s);

    const ChildResult get = Run({"get", "en_US/Core", "25_1001"});
    EXPECT_EQ(get.status, 0);
    EXPECT_EQ(get.out, "Main menu\n");
    // With -r the text is printed with its stored trailing NUL; without -r, as on the line above,
    // it is not printed.
    EXPECT_EQ(Run({"-r", "get", "en_US/Core", "a key"}).out, "xy\0"s);

    const ChildResult keys = Run({"keys", "en_US/Core"});
    EXPECT_EQ(keys.out, "25_1001\na key\nbin\nutf\n");

    // On export, texts lose their trailing NUL and "a key"'s two strings appear as one. The raw
    // bin record, which ended in an explicit \0, exports like a text.
    const std::string exported = "25_1001 \"Main menu\\n\"\n"
                                 "\"a key\" \"xy\"\n"
                                 "bin \"\\001\\002\"\n"
                                 "utf \"caf\xc3\xa9 \\\"q\\\" \\\\\"\n";
    EXPECT_EQ(Run({"export", "en_US/Core"}).out, exported);

    // The export imported into a new store gives the same records.
    dir_.Write("again.src", exported);
    // The "./" name makes the store a file in the scratch directory instead of one under db/.
    ASSERT_EQ(Run({"import", "./copy.xdb", "again.src"}).status, 0);
    // Everything after the 16-byte header matches, so the import and export round trip keeps the
    // records unchanged.
    EXPECT_EQ(File("copy.xdb").substr(16), file.substr(16));

    // Dump shows each record's stored byte count, including the NUL that the import added to each
    // text.
    EXPECT_EQ(Run({"dump", "en_US/Core"}).out,
              "# " + dir_.path() +
                  "/db/en_US/Core.xdb: typed, 4 records\n"
                  "\"25_1001\" 11 \"Main menu\\n\\000\"\n"
                  "\"a key\" 3 \"xy\\000\"\n"
                  "\"bin\" 3 \"\\001\\002\\000\"\n"
                  "\"utf\" 12 \"caf\xc3\xa9 \\\"q\\\" \\\\\\000\"\n");
}

TEST_F(Xdb, PutDeleteOnPlainAndTypedFilesByPath) {
    // A plain store written by the tool has the library's plain bytes.
    ASSERT_EQ(Run({"-p", "create", "./p.xdb"}).status, 0);
    EXPECT_EQ(File("p.xdb"), "");
    // An empty file has no format yet: -p makes its records plain.
    ASSERT_EQ(Run({"-p", "-r", "put", "./p.xdb", "k", "x"}).status, 0);
    EXPECT_EQ(File("p.xdb"), "\x05\x00\x02\x6b\x6b\x78\x78"s);

    // Without -p, the first put makes the file typed. The name ends in .xdb, and the file is found
    // directly in the scratch directory.
    ASSERT_EQ(Run({"-r", "put", "t.xdb", "k", "x"}).status, 0);
    EXPECT_EQ(File("t.xdb").substr(0, 8), "TXDBAA1\0"s);
    EXPECT_EQ(File("t.xdb").substr(16), "\x00\x05\x00\x02\x6b\x00\x78"s);

    dir_.Write("data.bin", "\x00\x01\xff"s);
    // -f takes the data from a file, here bytes that include a NUL and 0xff; "-" below reads
    // standard input.
    ASSERT_EQ(Run({"put", "t.xdb", "bin", "-f", "data.bin"}).status, 0);
    EXPECT_EQ(Run({"get", "t.xdb", "bin"}).out, "\x00\x01\xff"s);
    ASSERT_EQ(Run({"put", "t.xdb", "in", "-f", "-"}, "from stdin").status, 0);
    EXPECT_EQ(Run({"get", "t.xdb", "in"}).out, "from stdin");

    for (const char* k : {"ab", "abc", "a"})
        ASSERT_EQ(Run({"put", "t.xdb", k, k}).status, 0);
    // Deleting by prefix "ab" removes ab and abc; the remaining keys keep their put order.
    ASSERT_EQ(Run({"delete-prefix", "t.xdb", "ab"}).status, 0);
    ASSERT_EQ(Run({"delete", "t.xdb", "bin"}).status, 0);
    EXPECT_EQ(Run({"keys", "t.xdb"}).out, "k\nin\na\n");
}

TEST_F(Xdb, ErrorsHaveMessagesAndStatuses) {
    // This creates db/s.xdb under the tool directory for the cases below.
    ASSERT_EQ(Run({"put", "s", "k", "v"}).status, 0);
    const std::string s = dir_.path() + "/db/s.xdb";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    } const cases[] = {
        {{"get", "none", "k"}, 3, "xdb: no store " + dir_.path() + "/db/none.xdb\n"},
        {{"keys", "./none.xdb"}, 3, "xdb: no store " + dir_.path() + "/none.xdb\n"},
        {{"get", "s", "zz"}, 4, "xdb: no key zz in " + s + "\n"},
        {{"delete", "s", "zz"}, 4, "xdb: no key zz in " + s + "\n"},
        {{"delete-prefix", "s", "zz"}, 4, "xdb: no key begins with zz in " + s + "\n"},
        {{"create", "s"}, 1, "xdb: store exists: " + s + "\n"},
        {{"put", "s", "", "v"}, 1, "xdb: empty key\n"},
        {{"put", "s", "k", std::string(65530, 'v')},
         1,
         "xdb: record of 65535 bytes with its key, at most 65527: k\n"},
        {{"put", "s", "k", "-f", "nofile"},
         1,
         "xdb: cannot read data file nofile: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        const ChildResult r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
    }
    const ChildResult usage = Run({"frob", "s"});
    EXPECT_EQ(usage.status, 2);
    // Only the start of the usage text is compared.
    EXPECT_EQ(usage.err.substr(0, 30), "xdb: unknown command frob\nusag");
}

// A file that is no store (a copy of a password file) is never written, and
// every command that reads a store whose records stop decoding fails after
// showing what could be read.
TEST_F(Xdb, FilesThatAreNoStoreAreRefusedAndDamagedStoresFail) {
    const std::string passwd = "root:x:0:0:root:/root:/bin/bash\nbin:x:1:1::/:/bin/sh\n";
    const std::string notStore = dir_.Write("passwd", passwd);
    // The first line of the password file does not decode as a record, so each change is refused
    // with status 1 and the file is left as it was.
    const std::string refusal = "xdb: " + notStore +
                                ": not a store, or a damaged one: no record decodes at offset 0; "
                                "nothing changed\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"put", "./passwd", "k", "v"},
          std::vector<std::string>{"delete", "./passwd", "root"},
          std::vector<std::string>{"delete-prefix", "./passwd", "r"}}) {
        const ChildResult r = Run(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err, refusal) << args[0];
        EXPECT_EQ(File("passwd"), passwd) << args[0];
    }
    dir_.Write("src", "k \"v\"\n");
    // An import into that file is refused in the same way.
    EXPECT_EQ(Run({"import", "./passwd", "src"}).err, refusal);
    EXPECT_EQ(File("passwd"), passwd);

    ASSERT_EQ(Run({"put", "./t.xdb", "good", "g"}).status, 0);
    const std::string good = File("t.xdb");
    // The appended bytes do not form a record, so decoding stops at the old file size.
    dir_.Write("t.xdb", good + "\x03garbage"s);
    const std::string damage = "xdb: " + dir_.path() + "/t.xdb: damaged record at offset " +
                               std::to_string(good.size()) + ", the rest of the file is left out\n";
    struct Read {
        std::vector<std::string> args;
        std::string out;
    } const reads[] = {
        {{"keys", "./t.xdb"}, "good\n"},
        {{"get", "./t.xdb", "good"}, "g"},
        {{"export", "./t.xdb"}, "good \"g\"\n"},
    };
    for (const Read& c : reads) {
        const ChildResult r = Run(c.args);
        // Each reader prints what it decoded, then reports the offset of the damage and exits with
        // 1.
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_EQ(r.out, c.out) << c.args[0];
        EXPECT_EQ(r.err, damage) << c.args[0];
    }
}

// A rewrite keeps the store's permission bits, owner and group.
TEST_F(Xdb, ChangesKeepModeOwnerAndGroup) {
    ASSERT_EQ(Run({"put", "./t.xdb", "a", "1"}).status, 0);
    const std::string store = dir_ / "t.xdb";
    // The non-default mode 0640, and under root the changed owner, must survive the next rewrite.
    ASSERT_EQ(chmod(store.c_str(), 0640), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(store.c_str(), 65534, 65533), 0);
    }
    ASSERT_EQ(Run({"put", "./t.xdb", "b", "2"}).status, 0);
    struct stat st;
    ASSERT_EQ(stat(store.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (geteuid() == 0) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65533u);
    }
    EXPECT_EQ(Run({"keys", "./t.xdb"}).out, "a\nb\n");
    // No _new work file remains after the rewrite.
    EXPECT_FALSE(std::filesystem::exists(store + "_new"));
}

TEST_F(Xdb, MalformedSourceLinesAreReportedWithTheirNumbers) {
    ASSERT_EQ(Run({"put", "s", "old", "v"}).status, 0);
    const std::string before = File("db/s.xdb");
    dir_.Write("bad.src", "ok \"fine\"\n"
                          "\n"
                          "k \"open\n"
                          "k2 \"\\q\"\n"
                          "k3 \"a\" b\n"
                          "k4 text\n"
                          "k5\n"
                          "ok \"twice\"\n"
                          "k6 raw \"\"\n"
                          "k7 \"\\777\"\n"
                          "k\"8 \"x\"\n");
    const ChildResult r = Run({"import", "s", "bad.src"});
    // Status 5 means malformed source; every bad line is reported with its number, not just the
    // first.
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.err, "xdb: bad.src:3: unterminated string\n"
                     "xdb: bad.src:4: unknown escape \\q\n"
                     "xdb: bad.src:5: unexpected text after the string\n"
                     "xdb: bad.src:6: the text must be in double quotes\n"
                     "xdb: bad.src:7: no text after the key\n"
                     "xdb: bad.src:8: key ok already on line 1\n"
                     "xdb: bad.src:9: no data: a raw text must not be empty\n"
                     "xdb: bad.src:10: octal escape above \\377\n"
                     "xdb: bad.src:11: a key with a quote, a backslash or a control character "
                     "must be quoted\n"
                     "xdb: bad.src: 9 malformed lines, nothing stored\n");
    EXPECT_EQ(File("db/s.xdb"), before);
}

} // namespace
