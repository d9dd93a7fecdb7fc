// Start-up steps of the installer that need no host: the shortening of a
// target to the directory under which the package's directories lie, and
// --dry-run taken out of the command line.
#include "setup.h"
#include <zorvo/MemMgr.h>
#include <zorvo/utils.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(StripToBaseName, CutsAtTheFirstComponentNamedLikeTheMakerOrTheProduct) {
    struct Case {
        const char* path;
        const char* base;
    } cases[] = {
        {"/opt/Zorvo/qvxx/", "/opt"},
        {"/opt/Zorvo/qvxx", "/opt"},
        {"/opt/Zorvo", "/opt"},
        {"/opt/", "/opt"},
        {"/opt", "/opt"},
        {"/", "/"},
        {"/a/qvxxb/Zorvo", "/a/qvxxb"},
        // Names that only contain the maker's or the product's name stay.
        {"/opt/myqvxxtools", "/opt/myqvxxtools"},
        {"/opt/myZorvo/Zorvo/qvxx", "/opt/myZorvo"},
        {"/opt/Zorvoqvxx/", "/opt/Zorvoqvxx"},
        {"/opt/tools///", "/opt/tools"},
        {"/srv/Zorvo/x/qvxx", "/srv"},
        {"", ""},
        {"Zorvo", ""},
        {"//", "/"},
    };
    for (const Case& c : cases) {
        char* p = SaveStr_(c.path);
        EXPECT_EQ(StripToBaseName(p), p) << "shortened in place";
        EXPECT_STREQ(p, c.base) << c.path;
        PutMem(p);
    }
    EXPECT_EQ(StripToBaseName(nullptr), nullptr);
}

// --dry-run is taken out wherever it stands, except as the value of an
// option that takes one.
TEST(TakeDryRunOption, TakesTheOptionOutOfTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        bool found;
        std::vector<std::string> left;
    } cases[] = {
        {{"setup"}, false, {"setup"}},
        {{"setup", "--dry-run"}, true, {"setup"}},
        {{"setup", "--uninstall", "--dry-run", "--yes"}, true, {"setup", "--uninstall", "--yes"}},
        {{"setup", "--dry-run", "/var/tmp", "--dry-run"}, true, {"setup", "/var/tmp"}},
        {{"setup", "--target", "/opt", "--dry-run"}, true, {"setup", "--target", "/opt"}},
        {{"setup", "--report", "--dry-run"}, false, {"setup", "--report", "--dry-run"}},
        {{"setup", "install", "--dry-run", "--dry-run"}, true, {"setup", "install", "--dry-run"}},
        {{"setup", "--report"}, false, {"setup", "--report"}},
    };
    for (Case& c : cases) {
        std::vector<char*> argv;
        for (std::string& a : c.args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(c.args.size());
        EXPECT_EQ(TakeDryRunOption(argc, argv.data()), c.found) << c.args.size();
        EXPECT_EQ(std::vector<std::string>(argv.data(), argv.data() + argc), c.left);
        EXPECT_EQ(argv[static_cast<std::size_t>(argc)], nullptr);
    }
}

} // namespace
