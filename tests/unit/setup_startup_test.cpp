// Start-up steps of the installer that need no host: the shortening of a
// target to the directory under which the package's directories lie.
#include "setup.h"
#include <zorvo/MemMgr.h>
#include <zorvo/utils.h>

#include <gtest/gtest.h>

#include <string>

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

} // namespace
