// The installation record's building blocks: a tree read in the order of its
// paths (the order of the record's lines, which a reinstallation compares),
// and entries as lines of the record and back.
#include "child.h"
#include "record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Names that sort before "/" (blank, "!", "-", ".") and after it, names that
// are prefixes of others, at two depths: a directory's entries come at the
// place of its name followed by "/", after "a.b" and before "a0".
TEST(SetupRecord, ATreeIsReadInTheOrderOfItsPaths) {
    ScratchDir s;
    const std::string root = s / "tree";
    for (const char* dir : {"a", "a/a", "a/a-b", "a b", "b", "b/c!", "ab"})
        fs::create_directories(root + "/" + dir);
    for (const char* file : {"a.b", "a0", "a-", "a/a.x", "a/a/z", "a/a0", "a/a-b/q", "b.", "b/c",
                             "b/c!/x", "\x7f", " lead", "z\x80"})
        s.Write("tree/" + std::string(file), "x");
    fs::create_symlink("a", root + "/a+");

    std::vector<std::string> read;
    for (const TreeEntry& e : ReadTree(root))
        read.push_back(e.path);
    std::vector<std::string> sorted(read.begin() + 1, read.end());
    std::sort(sorted.begin(), sorted.end());
    sorted.insert(sorted.begin(), root);
    EXPECT_EQ(read, sorted);
    EXPECT_EQ(read.size(), 22u); // the root and 21 entries: none left out, none twice
    const auto at = [&read, &root](const std::string& rel) {
        return std::find(read.begin(), read.end(), root + "/" + rel) - read.begin();
    };
    EXPECT_LT(at("a.b"), at("a/a"));
    EXPECT_LT(at("a"), at("a.b"));
    EXPECT_LT(at("a/a0"), at("a0"));
    const std::vector<TreeEntry> tree = ReadTree(root); // what lstat says: links not followed
    EXPECT_TRUE(S_ISLNK(tree[at("a+")].st.st_mode));
    EXPECT_TRUE(S_ISDIR(tree[at("a/a")].st.st_mode));
    EXPECT_EQ(tree[at("a0")].st.st_size, 1);

    EXPECT_EQ(ReadTree(s / "missing").size(), 1u);
    EXPECT_EQ(ReadTree(s / "missing").front().st.st_mode, 0u);
}

// A tree of many directories is read by more than one thread: still every
// entry once, in the order of the whole paths, with what lstat says of each
// (or its type alone), however deep it goes.
TEST(SetupRecord, ALargeTreeIsReadWholeInTheOrderOfItsPaths) {
    ScratchDir s;
    const std::string root = s / "big";
    const char* const names[] = {"a", "a-", "a.b", "a0", "b b", "\x7f", "z\x80"};
    std::string deep = root + "/deep";
    for (int level = 0; level < 120; ++level)
        deep += "/d";
    fs::create_directories(deep);
    s.Write("big/deep" + std::string(deep.substr(root.size() + 5)) + "/end", "x");
    for (const char* top : names)
        for (const char* mid : names)
            for (const char* file : names) {
                const std::string dir = root + "/" + top + "/" + mid;
                fs::create_directories(dir);
                s.Write(dir.substr(s.path().size() + 1) + "/" + file + ".f", "xy");
            }
    fs::create_symlink("../a", root + "/a/a-/up");

    std::vector<std::string> expected{root};
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
        expected.push_back(e.path().string());
    std::sort(expected.begin() + 1, expected.end());
    ASSERT_GT(expected.size(), 500u);

    std::vector<std::string> described, typed, given;
    for (const TreeEntry& e : ReadTree(root)) {
        described.push_back(e.path);
        if (S_ISREG(e.st.st_mode)) {
            EXPECT_EQ(e.st.st_size, e.path.ends_with("/end") ? 1 : 2) << e.path;
        }
    }
    for (const TreeEntry& e : ReadTreeTypes(root)) {
        typed.push_back(e.path);
        if (e.path != root) {
            EXPECT_EQ(e.st.st_size, 0) << "only its type: " << e.path;
        }
        EXPECT_EQ(S_ISLNK(e.st.st_mode), e.path.ends_with("/up")) << e.path;
    }
    ForEachInTree(root, [&given](TreeEntry& e) { given.push_back(e.path); });
    EXPECT_EQ(described, expected);
    EXPECT_EQ(typed, expected);
    EXPECT_EQ(given, expected);
}

TEST(SetupRecord, EntriesAreLinesAndBack) {
    const struct {
        RecordEntry entry;
        std::string line;
    } cases[] = {
        {{'f', 04755, "root", "lp", 1234, std::string(64, 'a'), RecordOrigin::New, "A/qvsf", ""},
         "f 4755 root lp 1234 " + std::string(64, 'a') + " new A/qvsf"},
        {{'d', 0755, "root", "root", 0, "", RecordOrigin::Kept, "/usr/share/doc", ""},
         "d 0755 root root 0 - kept /usr/share/doc"},
        {{'l', 0777, "root", "root", 0, "", RecordOrigin::Base, "/usr/bin/q v", "../x\\y\n"},
         "l 0777 root root 0 - base /usr/bin/q\\040v ../x\\134y\\012"},
        {{'f', 0640, "1001", "ops team", 7, std::string(64, 'b'), RecordOrigin::Data, "A/\x7f\xe9",
          ""},
         "f 0640 1001 ops\\040team 7 " + std::string(64, 'b') + " data A/\\177\xe9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatRecordEntry(c.entry), c.line);
        RecordEntry back;
        ASSERT_TRUE(ParseRecordEntry(c.line, back)) << c.line;
        EXPECT_EQ(FormatRecordEntry(back), c.line);
        EXPECT_EQ(back.path, c.entry.path);
        EXPECT_EQ(back.target, c.entry.target);
    }
}

} // namespace
