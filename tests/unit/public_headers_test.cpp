// What a program sees of the library's headers: every public header
// together, and no helper macro of the library's own (a program's own
// ZV_PRINTF or the like must not clash with ours).
#include <zorvo/Dbm.h>
#include <zorvo/HelpTty.h>
#include <zorvo/List.h>
#include <zorvo/MemMgr.h>
#include <zorvo/NlsUtils.h>
#include <zorvo/SysCmd.h>
#include <zorvo/TextMenu.h>
#include <zorvo/html.h>
#include <zorvo/utils.h>
#include <zorvo/version.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> LeakedMacros() {
    std::vector<std::string> leaked;
#ifdef ZV_PRINTF
    leaked.push_back("ZV_PRINTF");
#endif
#ifdef ZORVO_PRINTF_
    leaked.push_back("ZORVO_PRINTF_");
#endif
    return leaked;
}

TEST(PublicHeaders, LeaveNoHelperMacroBehind) {
    EXPECT_EQ(LeakedMacros(), std::vector<std::string>{});
}

} // namespace
