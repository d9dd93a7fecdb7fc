// Path-name surgery: StripExt, StripPath, StripPathExt, StripFn,
// StripPathName and SkipSpace.
#include <zorvo/utils.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// One table row: the input handed to the function and the string it must return; a null input
// checks how each function treats a missing path.
struct Case {
    const char* in;
    const char* out;
};

using PathFn = char* (*)(const char*);

// Runs fn on every row in order. SCOPED_TRACE labels any failure with the call, for example
// StripExt('a.b') or StripExt(null).
void ExpectTable(PathFn fn, const char* fnName, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(fnName) + "(" + (c.in ? "'" + std::string(c.in) + "'" : "null") +
                     ")");
        const char* const got = fn(c.in);
        // ASSERT_NE returns from ExpectTable, so a null result stops the rest of that table rather
        // than going on to compare a null pointer.
        ASSERT_NE(got, nullptr);
        EXPECT_STREQ(got, c.out);
    }
}

// The cut skips leading dots: "..a.b" gives "..a", while ".profile" and "..." have nothing after
// their dots and come back whole. "dir.d/file" gives "dir", so a '/' does not end the search for
// the dot.
TEST(StripExt, CutsAtFirstDotAfterName) {
    ExpectTable(StripExt, "StripExt",
                {{"a.b.c", "a"},
                 {"file.txt", "file"},
                 {"noext", "noext"},
                 {".profile", ".profile"},
                 {"..a.b", "..a"},
                 {"...", "..."},
                 {"a..b", "a"},
                 {"dir.d/file", "dir"},
                 {"", ""},
                 {nullptr, ""}});
}

// Trailing slashes, single or repeated, are dropped before the last component is taken
// ("/usr//lib//" gives "lib"). An input made only of slashes comes back unchanged.
TEST(StripPath, LastComponent) {
    ExpectTable(StripPath, "StripPath",
                {{"a/b/c", "c"},
                 {"a/b/", "b"},
                 {"/usr/lib/", "lib"},
                 {"/usr//lib//", "lib"},
                 {"name", "name"},
                 {"/", "/"},
                 {"///", "///"},
                 {"", ""},
                 {nullptr, ""}});
}

// The extension is cut only from the last component: in "a.d/b" the dot lies in the directory, so
// "b" stays whole. "x.y/" loses its slash first and then ".y".
TEST(StripPathExt, LastComponentWithoutExtension) {
    ExpectTable(StripPathExt, "StripPathExt",
                {{"dir/file.tar.gz", "file"},
                 {"dir/.profile", ".profile"},
                 {"a.d/b", "b"},
                 {"x.y/", "x"},
                 {"plain", "plain"},
                 {"//", "//"},
                 {"", ""},
                 {nullptr, ""}});
}

// Unlike StripPath, a trailing slash is not dropped first: "a/b/" gives "a/b". Any input without a
// slash, including "" and null, gives ".".
TEST(StripFn, DirectoryPart) {
    ExpectTable(StripFn, "StripFn",
                {{"/usr/lib/x", "/usr/lib"},
                 {"a/b/c", "a/b"},
                 {"a/b/", "a/b"},
                 {"/x", "/"},
                 {"/", "/"},
                 {"//x", "/"},
                 {"x", "."},
                 {"./x", "."},
                 {"", "."},
                 {nullptr, "."}});
}

// Input with no slash comes back as it is; "." and ".." give the empty string.
TEST(StripPathName, PieceBeforeTheFirstPathLikePiece) {
    ExpectTable(StripPathName, "StripPathName",
                {{"file.txt", "file.txt"},
                 {"dir/file.txt", "txt"},
                 {"./file", "file"},
                 {"a/b/c", "a"},
                 {"dir/a.b.c", "c"},
                 {".", ""},
                 {"..", ""},
                 {"", ""},
                 {nullptr, ""}});
}

// A result handed back to its own function is read before it is overwritten.
TEST(PathResults, CanBeFedBackToTheirOwnFunction) {
    // Each inner result becomes the outer call's input, for example "/a/b/c" gives "/a/b" and then
    // "/a". This holds only if the function reads all of its input before writing its result.
    EXPECT_STREQ(StripFn(StripFn("/a/b/c")), "/a");
    EXPECT_STREQ(StripPath(StripPath("a/b/")), "b");
    EXPECT_STREQ(StripExt(StripExt("x.y.z")), "x");
    EXPECT_STREQ(StripPathName(StripPathName("d/x.y")), "y");
}

// dir is checked only after StripPath has run, so StripPath must leave StripFn's result untouched.
TEST(PathResults, EachFunctionKeepsItsOwnBuffer) {
    const char* const dir = StripFn("/one/two");
    const char* const base = StripPath("/three/four");
    EXPECT_STREQ(dir, "/one");
    EXPECT_STREQ(base, "four");
}

// Paths beyond the old 128-byte results come back whole; a path too long for
// any result buffer gives the empty string rather than a cut path.
TEST(PathResults, LongPathsWholeAndTooLongPathsEmpty) {
    // dir has 1+300+1+300 = 602 characters, and fits has 602+1+200+7 = 810 characters.
    const std::string dir = "/" + std::string(300, 'd') + "/" + std::string(300, 'e');
    const std::string fits = dir + "/" + std::string(200, 'f') + ".tar.gz";
    EXPECT_EQ(StripFn(fits.c_str()), dir);
    EXPECT_EQ(StripPath(fits.c_str()), std::string(200, 'f') + ".tar.gz");
    EXPECT_EQ(StripPathExt(fits.c_str()), std::string(200, 'f'));
    EXPECT_EQ(StripExt((std::string(500, 'n') + ".x").c_str()), std::string(500, 'n'));

    // 1 + 4092 + 1 + 1 = 4095. StripFn must return the first 4093 characters, "/" plus the 4092
    // 'p's.
    const std::string longest = "/" + std::string(4092, 'p') + "/q"; // 4095 characters
    ASSERT_EQ(longest.size(), 4095u);
    EXPECT_EQ(StripFn(longest.c_str()), longest.substr(0, 4093));
    EXPECT_STREQ(StripPath(longest.c_str()), "q");

    const std::string tooLong = longest + "r"; // 4096 characters
    // Each of the five functions must return the empty string for the 4096-character path.
    for (PathFn fn : {StripExt, StripPath, StripPathExt, StripFn, StripPathName})
        EXPECT_STREQ(fn(tooLong.c_str()), "");
}

// The six characters " \t\n\v\f\r" are all skipped, so "word" starts at offset 6. An all-blank
// string stops on its terminator at offset 3, and null gives null back.
TEST(SkipSpace, FirstNonSpace) {
    char text[] = " \t\n\v\f\rword rest";
    EXPECT_EQ(SkipSpace(text), text + 6);
    char blank[] = "   ";
    EXPECT_EQ(SkipSpace(blank), blank + 3);
    char none[] = "x y";
    EXPECT_EQ(SkipSpace(none), none);
    char high[] = "\xe9t\xe9"; // a byte above 127 is not a space
    EXPECT_EQ(SkipSpace(high), high);
    EXPECT_EQ(SkipSpace(nullptr), nullptr);
}

} // namespace
