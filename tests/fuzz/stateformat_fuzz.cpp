// State formats and conditions on untrusted text, over a small menu table:
// the first line of the input is the state format of two pick items (each
// may re-evaluate the other), the second a condition; the first byte of the
// third line gives the value of the first pick item. Afterwards every mode
// is one of the three and every target keeps a value.
#include "fuzz_input.h"
#include <zorvo/TextMenu.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet =
        std::freopen("/dev/null", "r", stdin) && std::freopen("/dev/null", "w", stdout);
    if (!quiet)
        std::abort();
    const auto [format, rest] = fuzz::HeadAndRest(fuzz::Text(data, size));
    const auto [condition, tail] = fuzz::HeadAndRest(rest);
    const int value = tail.empty() ? 1 : static_cast<unsigned char>(tail[0]) % 4;

    char statesA[] = "_a,_b,_c";
    char statesB[] = "_x,_y";
    TextMenuItem items[] = {
        {"Pick", MENUITEM_PICKONE, 0, nullptr, statesA, nullptr, 0, value, 0, nullptr, 0,
         format.c_str()},
        {"Many", MENUITEM_PICKMANY, 0, nullptr, statesB, nullptr, 1, 1, 0, nullptr, 0,
         format.c_str()},
        {"I1", MENUITEM_INTEGER, 0, nullptr, nullptr, nullptr, 10, 10},
        {"I2", MENUITEM_INTEGER, MENUMODE_DIMMED, nullptr, nullptr, nullptr, 20, 20},
        {"F", MENUITEM_FLOAT, 0, nullptr, nullptr, nullptr, 1.5f, 1.5f},
        {"Sub", MENUITEM_SUBMENU, 0, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, 0,
         condition.c_str()},
        {nullptr},
    };
    TextMenu menu{"M", 0};
    menu.pItems = items;
    ProcessStateFormat(&menu, 0);
    ProcessStateFormat(&menu, 1);
    for (int i = 0; i < 6; ++i) {
        const int result = TestStateCondition(&menu, condition.c_str(), i);
        if (result != 0 && result != 1)
            __builtin_trap();
        (void)TestState(&menu, condition.c_str(), i);
    }
    (void)TestFormatState(format.c_str(), value);
    for (int i = 0; i < 6; ++i)
        if (items[i].Mode < MENUMODE_NORMAL || items[i].Mode > MENUMODE_HIDDEN)
            __builtin_trap();
    return 0;
}
