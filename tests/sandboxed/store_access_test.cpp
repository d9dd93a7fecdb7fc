// A store file its user may not read, inside the sandbox: the plain and the
// typed store fail at once with errno saying why, instead of trying ten
// times a second apart (a file that is being replaced is the only one worth
// waiting for).
#include "child.h"
#include <zorvo/Dbm.h>
#include <zorvo/utils.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string kTool = "/srv/store-tool";

TEST(StoreAccess, AnUnreadableStoreFailsAtOnce) {
    ASSERT_EQ(getuid(), 0u) << "runs as root inside the sandbox";
    fs::remove_all(kTool);
    fs::create_directories(kTool + "/db");
    ASSERT_EQ(chmod(kTool.c_str(), 0755), 0);
    ASSERT_EQ(chmod((kTool + "/db").c_str(), 0755), 0);
    for (const char* name : {"plain", "typed"}) {
        const std::string file = kTool + "/db/" + name + ".xdb";
        WriteFileText(file, "TXDBAA 1\n");
        ASSERT_EQ(chmod(file.c_str(), 0), 0);
    }
    const ChildResult r = RunInChild([] {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            std::_Exit(90);
        static std::string tool = kTool;
        pToolPath = tool.data();
        const auto start = std::chrono::steady_clock::now();
        char buf[64];
        errno = 0;
        const int got = DbmGetRecord("plain", "k", buf);
        const int plainErr = errno;
        DbTHandle* const h = DbTOpen("typed", 0);
        errno = 0;
        const int typed = DbmTGetRecord(h, "k", buf);
        const int typedErr = errno;
        const auto seconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count() /
                             1000.0;
        std::printf("plain %d %s|typed %d %s|%s", got, std::strerror(plainErr), typed,
                    std::strerror(typedErr), seconds < 2 ? "at once" : "after waiting");
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "plain 0 Permission denied|typed 0 Permission denied|at once");
    fs::remove_all(kTool);
}

} // namespace
