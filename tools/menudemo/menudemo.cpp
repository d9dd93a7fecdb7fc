// menudemo: the printer-settings menu of the menu framework's example. It is
// written as a program of the maker's would be, and is the example to copy:
// a menu table with a name, a number, a pick-one of many states, a pick-many,
// a toggle, a submenu chosen by a condition, state formats that hide and dim
// items, an apply item, help on "h" and settings files stored on "s".
//
//   menudemo            the menu
//   menudemo -l FILE    the menu, with the values of the settings file FILE
//   menudemo -n FILE    the values of FILE applied without a dialogue
//
// The library is used through its public headers <zorvo/...> only;
// "common/tooldir.h" is the project's own lookup of share/zorvo beside the
// program (a program of the maker's sets pToolPath to the installed share/zorvo).
#include "common/tooldir.h"
#include <zorvo/Dbm.h>
#include <zorvo/HelpTty.h>
#include <zorvo/MemMgr.h>
#include <zorvo/NlsUtils.h>
#include <zorvo/TextMenu.h>
#include <zorvo/utils.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Exit statuses (the end of input at the menu's prompt ends with 1).
constexpr int kOk = 0;
constexpr int kUsage = 2; // a wrong command line, or a settings file that cannot be used

const char kUsageText[] = "usage: menudemo [-l FILE | -n FILE]\n"
                          "       menudemo --help\n"
                          "  (none)    the printer-settings menu\n"
                          "  -l FILE   the menu, starting from the settings stored in FILE\n"
                          "  -n FILE   apply the settings of FILE without a dialogue: print the\n"
                          "            values that would be applied\n"
                          "exit status: 0 done, 1 end of input at the menu's prompt, 2 a wrong\n"
                          "command line, a settings file that cannot be read, or with -n a\n"
                          "settings file with lines that are refused\n";

// --- The texts of the menus in the user's language: messages of set 25 of
// the core store (data/msg), which the library holds in English as well. The
// tables below carry the same English texts; Translate puts the catalogue's
// in their place before the menu starts.
constexpr int kSet = 25;
constexpr int kPrinterTitle = 2000; // the titles of the three menus
constexpr int kEnvelopeTitle = 2001;
constexpr int kTraysTitle = 2002;
constexpr int kApplyQuestion = 2003; // the question before applying
constexpr int kPrinterLabels = 2010; // the labels of the printer menu's items, in order
constexpr int kQueuePrompt = 2020;
constexpr int kCopiesPrompt = 2021;
constexpr int kEnvelopeLabels = 2030; // feed, weight and the weight's prompt
constexpr int kTrayLabels = 2035;     // source, weight and the weight's prompt
constexpr int kPaperStates = 2040;
constexpr int kFinishingStates = 2041;
constexpr int kDuplexStates = 2042;
constexpr int kFeedStates = 2043;
constexpr int kTrayStates = 2044;
constexpr int kSettingsFor = 2050; // the applied settings, line by line
constexpr int kCopiesLine = 2051;
constexpr int kPaperLine = 2052;
constexpr int kFinishingLine = 2053;
constexpr int kDuplexLine = 2054;
constexpr int kEnvelopesLine = 2055;
constexpr int kTraysLine = 2056;
constexpr int kNoFinishing = 2057;
constexpr int kNothingApplied = 2058;

// --- The item indexes of the menus (state formats and conditions name them).
enum Printer { QUEUE, COPIES, PAPER, FINISHING, DUPLEX, SOURCE, APPLY, QUIT };
enum Envelope { ENV_FEED, ENV_WEIGHT };
enum Trays { TRAY, TRAY_WEIGHT };

// The paper sizes; the last four are envelopes (states 39 to 42, values 38
// to 41), which the envelope feeder takes.
char paperSizes[] = "_ISO A0 (841 x 1189 mm),_ISO A1 (594 x 841 mm),_ISO A2 (420 x 594 mm),"
                    "_ISO A3 (297 x 420 mm),_ISO A4 (210 x 297 mm),_ISO A5 (148 x 210 mm),"
                    "_ISO A6 (105 x 148 mm),_ISO B4 (250 x 353 mm),_ISO B5 (176 x 250 mm),"
                    "_ISO B6 (125 x 176 mm),_JIS B4 (257 x 364 mm),_JIS B5 (182 x 257 mm),"
                    "_US Letter (8.5 x 11 in),_US Legal (8.5 x 14 in),_Tabloid (11 x 17 in),"
                    "_Ledger (17 x 11 in),_Executive (7.25 x 10.5 in),"
                    "_Statement (5.5 x 8.5 in),_Folio (8.5 x 13 in),"
                    "_Gov. Letter (8 x 10.5 in),_Quarto (8.5 x 10.83 in),"
                    "_Oficio (8.5 x 13.4 in),_Index card (3 x 5 in),_Index card (4 x 6 in),"
                    "_Index card (5 x 8 in),_Postcard (100 x 148 mm),"
                    "_Double postcard (148 x 200 mm),_SRA3 (320 x 450 mm),_SRA4 (225 x 320 mm),"
                    "_RA4 (215 x 305 mm),_Super B (13 x 19 in),_Arch A (9 x 12 in),"
                    "_Arch B (12 x 18 in),_16K (195 x 270 mm),_8K (270 x 390 mm),"
                    "_Photo (10 x 15 cm),_Photo (13 x 18 cm),_Photo (20 x 25 cm),"
                    "_Envelope DL (110 x 220 mm),_Envelope C5 (162 x 229 mm),"
                    "_Envelope C6 (114 x 162 mm),_Envelope Monarch (3.875 x 7.5 in)";
constexpr int kA4 = 4;
// Envelopes hide Duplex and dim Finishing.
constexpr char kPaperFormat[] = "H38;39;40;41{4} N38;39;40;41{3}";
// Envelopes go through the envelope feeder, all other sizes through the trays.
constexpr char kSourceConditions[] = "2.38|2.39|2.40|2.41 !(2.38|2.39|2.40|2.41)";

char finishing[] = "_None,_Staple,_Punch,_Fold,_Booklet,_Trim";
char duplex[] = "_Off,_On";
char feedEdge[] = "_Short edge first,_Long edge first";
char trays[] = "_Automatic,_Tray 1,_Tray 2,_Tray 3,_Manual feed";

void ApplySettings(TextMenu* menu);
int Apply(TextMenu* menu, TextMenuItem*);
int Quit(TextMenu*, TextMenuItem*);
int FinishingChanged(TextMenu*, TextMenuItem* item);

extern TextMenu PrinterMenu;

TextMenuItem EnvelopeItems[] = {
    {.pText = "Feed", .Type = MENUITEM_PICKONE, .pStates = feedEdge},
    {.pText = "Envelope weight (g/m2)",
     .Type = MENUITEM_INTEGER,
     .pPrompt = "Envelope weight, 60 to 120 g/m2",
     .Default = 90,
     .pFormat = "d(60,120)"},
    {},
};
TextMenu EnvelopeMenu = {"Envelope feeder", 0,       nullptr,       nullptr,      nullptr,
                         &PrinterMenu,      nullptr, EnvelopeItems, MENUFLAG_HELP};

TextMenuItem TrayItems[] = {
    {.pText = "Paper source", .Type = MENUITEM_PICKONE, .pStates = trays},
    {.pText = "Paper weight (g/m2)",
     .Type = MENUITEM_FLOAT,
     .pPrompt = "Paper weight, 60 to 300 g/m2",
     .Default = 80.0f,
     .pFormat = "f(60,300)"},
    {},
};
TextMenu TrayMenu = {"Paper trays", 0,       nullptr,   nullptr,      nullptr,
                     &PrinterMenu,  nullptr, TrayItems, MENUFLAG_HELP};

// The submenu of the Source item, chosen by kSourceConditions in this order.
TextMenu* sourceMenus[] = {&EnvelopeMenu, &TrayMenu};

TextMenuItem PrinterItems[] = {
    {.pText = "Queue name",
     .Type = MENUITEM_NAME,
     .pPrompt = "Queue name (letters, digits, - and _)",
     .Default = "lp0",
     .pFormat = "A(1,14)+-+_"},
    {.pText = "Copies",
     .Type = MENUITEM_INTEGER,
     .pPrompt = "Copies, 1 to 999",
     .Default = 1,
     .pFormat = "d(1,999)"},
    {.pText = "Paper size",
     .Type = MENUITEM_PICKONE,
     .pStates = paperSizes,
     .Default = kA4,
     .pFormat = kPaperFormat},
    {.pText = "Finishing",
     .Type = MENUITEM_PICKMANY,
     .pStates = finishing,
     .Default = 1,
     .Action = FinishingChanged},
    {.pText = "Duplex", .Type = MENUITEM_PICKONE, .pStates = duplex},
    {.pText = "Envelope or tray",
     .Type = MENUITEM_SUBMENU,
     .Value = sourceMenus,
     .pFormat = kSourceConditions},
    {.pText = "Apply", .Type = MENUITEM_APPLY, .Action = Apply},
    {.pText = "~q Quit without applying", .Type = MENUITEM_LEAVE, .Action = Quit},
    {},
};
TextMenu PrinterMenu = {"Printer settings",
                        0,
                        "Apply the changed settings",
                        ApplySettings,
                        nullptr,
                        nullptr,
                        nullptr,
                        PrinterItems,
                        MENUFLAG_HELP | MENUFLAG_STORE};

// The label of state value of a pick item, without its marker.
std::string StateLabel(const TextMenuItem& item, int value) {
    const char* const state = GetTokenN(item.pStates, ",", value + 1);
    if (!state)
        return "?";
    return state[0] == '_' || state[0] == ' ' ? state + 1 : state;
}

std::string FinishingText(const TextMenuItem& item) {
    const auto value = static_cast<unsigned>(item.Value.Int());
    std::string text;
    for (int k = 1; k < 32; ++k) {
        if ((value >> k & 1u) == 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += StateLabel(item, k);
    }
    if (text.empty()) {
        char* const none = NlsFetchString(pDrvCoreDB, nullptr, 0, kSet, kNoFinishing);
        text = none;
        PutMem(none);
    }
    return text;
}

// What the settings would do: here they are printed, in the user's language.
void ApplySettings(TextMenu*) {
    const TextMenuItem* const p = PrinterItems;
    const char* const queue = p[QUEUE].Value.Text() ? p[QUEUE].Value.Text() : "";
    Nlsfprintf(stdout, pDrvCoreDB, kSet, kSettingsFor, queue);
    Nlsfprintf(stdout, pDrvCoreDB, kSet, kCopiesLine, p[COPIES].Value.Int());
    Nlsfprintf(stdout, pDrvCoreDB, kSet, kPaperLine,
               StateLabel(p[PAPER], p[PAPER].Value.Int()).c_str());
    // A dimmed or hidden setting does not apply to the paper chosen.
    if (p[FINISHING].Mode == MENUMODE_NORMAL)
        Nlsfprintf(stdout, pDrvCoreDB, kSet, kFinishingLine, FinishingText(p[FINISHING]).c_str());
    if (p[DUPLEX].Mode == MENUMODE_NORMAL)
        Nlsfprintf(stdout, pDrvCoreDB, kSet, kDuplexLine,
                   StateLabel(p[DUPLEX], p[DUPLEX].Value.Int()).c_str());
    TextMenu* const source = ValidateMenu(&PrinterMenu, SOURCE).Menu();
    if (source == &EnvelopeMenu)
        Nlsfprintf(stdout, pDrvCoreDB, kSet, kEnvelopesLine,
                   StateLabel(EnvelopeItems[ENV_FEED], EnvelopeItems[ENV_FEED].Value.Int()).c_str(),
                   EnvelopeItems[ENV_WEIGHT].Value.Int());
    else if (source == &TrayMenu)
        Nlsfprintf(stdout, pDrvCoreDB, kSet, kTraysLine,
                   StateLabel(TrayItems[TRAY], TrayItems[TRAY].Value.Int()).c_str(),
                   static_cast<double>(TrayItems[TRAY_WEIGHT].Value.Float()));
    std::fflush(stdout);
}

int Apply(TextMenu* menu, TextMenuItem*) {
    ApplySettings(menu);
    return 0;
}

int Quit(TextMenu*, TextMenuItem*) {
    Nlsfprintf(stdout, pDrvCoreDB, kSet, kNothingApplied);
    std::fflush(stdout);
    return 0;
}

// State 1 of Finishing is None: it goes when an option is chosen, and comes
// back when the last one is cleared.
int FinishingChanged(TextMenu*, TextMenuItem* item) {
    auto value = static_cast<unsigned>(item->Value.Int());
    if (value & ~1u)
        value &= ~1u;
    if (value == 0)
        value = 1;
    item->Value.SetInt(static_cast<int>(value));
    return 0;
}

// A saved copy of message number of set 25, for a menu's title.
const char* MenuText(int number) {
    char* text = nullptr;
    NlsTtyMenuCvt(&text, number);
    return text;
}

// The menus' texts in the user's language. The library's item fetches take
// labels and prompts (shorter than 128 characters); the paper sizes are
// fetched whole. The texts are kept for the program's life.
void Translate() {
    PrinterMenu.pTitle = MenuText(kPrinterTitle);
    PrinterMenu.pSavePrompt = MenuText(kApplyQuestion);
    EnvelopeMenu.pTitle = MenuText(kEnvelopeTitle);
    TrayMenu.pTitle = MenuText(kTraysTitle);
    NlsTtyMenuItemCvt(PrinterItems, kPrinterLabels, QUIT + 1);
    NlsTtyMenuItemPromptCvt(&PrinterItems[QUEUE], kQueuePrompt, 1);
    NlsTtyMenuItemPromptCvt(&PrinterItems[COPIES], kCopiesPrompt, 1);
    PrinterItems[PAPER].pStates = NlsFetchString(pDrvCoreDB, nullptr, 3, kSet, kPaperStates);
    NlsTtyMenuItemStateCvt(&PrinterItems[FINISHING], kFinishingStates, 1);
    NlsTtyMenuItemStateCvt(&PrinterItems[DUPLEX], kDuplexStates, 1);
    NlsTtyMenuItemCvt(EnvelopeItems, kEnvelopeLabels, ENV_WEIGHT + 1);
    NlsTtyMenuItemPromptCvt(&EnvelopeItems[ENV_WEIGHT], kEnvelopeLabels + 2, 1);
    NlsTtyMenuItemStateCvt(&EnvelopeItems[ENV_FEED], kFeedStates, 1);
    NlsTtyMenuItemCvt(TrayItems, kTrayLabels, TRAY_WEIGHT + 1);
    NlsTtyMenuItemPromptCvt(&TrayItems[TRAY_WEIGHT], kTrayLabels + 2, 1);
    NlsTtyMenuItemStateCvt(&TrayItems[TRAY], kTrayStates, 1);
}

void CloseCatalogue() {
    DbTClose(pDrvCoreDB);
    pDrvCoreDB = nullptr;
}

} // namespace

int main(int argc, char** argv) {
    static char name[] = "menudemo";
    my_name = name;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsageText, stdout);
        return kOk;
    }
    const bool load = argc == 3 && std::strcmp(argv[1], "-l") == 0;
    const bool apply = argc == 3 && std::strcmp(argv[1], "-n") == 0;
    if (argc != 1 && !load && !apply) {
        std::fputs(kUsageText, stderr);
        return kUsage;
    }

    // The message catalogue and the help file of the menus.
    static std::string tool = ToolDir(argv[0]);
    pToolPath = tool.data();
    pDrvCoreDB = NlsOpenDB("CoreString", 0);
    std::atexit(CloseCatalogue); // however the program ends
    Translate();
    static std::string help = tool + "/help/menudemo.html";
    static char title[] = "menudemo";
    pTtyHtmlName = help.data();
    pTtyHtmlTitle = title;

    // The menu and its submenus start from their defaults (and the values
    // of the settings file); the values stay in the items until FreeMenu.
    const char* const settings = argc == 3 ? argv[2] : nullptr;
    RunMenu(&PrinterMenu, settings, apply ? 0 : 1);
    FreeMenu(&PrinterMenu);
    // A file that cannot be read, or with -n a file with refused lines (they
    // are not applied).
    if (settings && flLoadedSettings && apply && nSettingsErrors > 0)
        Quit(&PrinterMenu, nullptr);
    if (settings && (!flLoadedSettings || (apply && nSettingsErrors > 0)))
        return kUsage;
    return kOk;
}
