// Settings files on untrusted bytes: the input is read as the settings of a
// printer menu with a submenu (LoadMenu over the current input file), then
// stored again; values of the wrong type, numbers out of range, long lines
// and unbalanced blocks are read without harm.
#include <zorvo/TextMenu.h>
#include <zorvo/utils.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int NoAction(TextMenu*, TextMenuItem*) {
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet =
        std::freopen("/dev/null", "r", stdin) && std::freopen("/dev/null", "w", stdout);
    if (!quiet || size == 0)
        return 0;
    char toggle[32] = "_Off,_On";
    char trays[64] = "_Auto,_Tray 1,_Tray 2";
    TextMenuItem subItems[] = {
        {.pText = "Note", .Type = MENUITEM_TEXTENTRY, .pPrompt = "Note"},
        {.pText = "Count", .Type = MENUITEM_INTEGER, .Default = 2},
        {},
    };
    TextMenu sub{"Trays", 0};
    TextMenuItem items[] = {
        {.pText = "Name", .Type = MENUITEM_NAME, .pPrompt = "Queue", .pFormat = "A(1,8)"},
        {.pText = "Copies", .Type = MENUITEM_INTEGER, .Default = 1, .pFormat = "d(1,9)"},
        {.pText = "Duplex", .Type = MENUITEM_PICKONE, .pStates = toggle, .Action = NoAction},
        {.pText = "Tray", .Type = MENUITEM_PICKMANY, .pStates = trays, .pFormat = "H0{1}"},
        {.pText = "Sub", .Type = MENUITEM_SUBMENU, .Value = &sub},
        {.pText = "Scale", .Type = MENUITEM_FLOAT, .Default = 1.5f},
        {.pText = "~q Quit", .Type = MENUITEM_EXIT},
        {},
    };
    TextMenu menu{"Printer", 0};
    sub.pItems = subItems;
    sub.pParent = &menu;
    menu.pItems = items;
    InitMenu(&menu);
    InitMenu(&sub);

    FILE* const in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (in) {
        FILE* const savedIn = pIn;
        pIn = in;
        LoadMenu(&menu);
        if (pIn == in) // left open by a closing "}"; the end of the file closes it
            CloseInputFile();
        pIn = savedIn;
    }
    for (const TextMenuItem& item : items)
        if (item.pText && (item.Type == MENUITEM_NAME || item.Type == MENUITEM_TEXTENTRY) &&
            std::strlen(item.Value.Text()) >= static_cast<std::size_t>(MENU_TEXT_SIZE))
            __builtin_trap();
    if (std::strlen(subItems[0].Value.Text()) >= static_cast<std::size_t>(MENU_TEXT_SIZE))
        __builtin_trap();

    FILE* const savedOut = pOut;
    pOut = stdout;
    StoreMenu(&menu);
    pOut = savedOut;
    FreeMenu(&sub);
    FreeMenu(&menu);
    return 0;
}
