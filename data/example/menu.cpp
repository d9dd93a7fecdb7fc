// A program with a small menu of the menu framework: a queue name and a
// number of copies, each checked by its entry format, an apply item, and
// help on "h" from a help file. The menu reads its selections from standard
// input, a terminal or a pipe:
//
//   printf 'h\n1\ne\n1 lp7\n2 3\n3\n' | menu SHARE menu.html
//     ->  (the menu, its help, the menu again) and at the end
//         queue lp7: 3 copies
//
// SHARE is the installed share/zorvo: the catalogue's stores (the framework's
// own texts); without them the built-in English texts are used.
//
// Exit status: 0, 1 when standard input ends at the menu's prompt, 2 for a
// wrong command line.
#include <zorvo/Dbm.h>
#include <zorvo/HelpTty.h>
#include <zorvo/MemMgr.h>
#include <zorvo/NlsUtils.h>
#include <zorvo/TextMenu.h>
#include <zorvo/utils.h>

#include <cstdio>
#include <cstdlib>

namespace {

enum Item { QUEUE, COPIES, APPLY, QUIT };

int Apply(TextMenu*, TextMenuItem*);
int Quit(TextMenu*, TextMenuItem*);

TextMenuItem QueueItems[] = {
    {.pText = "Queue name",
     .Type = MENUITEM_NAME,
     .pPrompt = "Queue name (letters, digits, - and _)",
     .Default = "lp0",
     .pFormat = "A(1,14)+-+_"}, // 1 to 14 letters or digits, "-" and "_" too
    {.pText = "Copies",
     .Type = MENUITEM_INTEGER,
     .pPrompt = "Copies, 1 to 99",
     .Default = 1,
     .pFormat = "d(1,99)"}, // a decimal number from 1 to 99
    {.pText = "Apply", .Type = MENUITEM_APPLY, .Action = Apply},
    {.pText = "~q Quit without applying", .Type = MENUITEM_LEAVE, .Action = Quit},
    {}, // the end of the items: a null pText
};
TextMenu QueueMenu = {"Queue settings", 0,       nullptr,    nullptr,      nullptr,
                      nullptr,          nullptr, QueueItems, MENUFLAG_HELP};

int Apply(TextMenu*, TextMenuItem*) {
    std::printf("queue %s: %d copies\n", QueueItems[QUEUE].Value.Text(),
                QueueItems[COPIES].Value.Int());
    std::fflush(stdout);
    return 0; // success: the menu is left
}

int Quit(TextMenu*, TextMenuItem*) {
    std::printf("nothing applied\n");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: menu SHARE HELPFILE\n", stderr);
        return 2;
    }
    my_name = SaveStr_(StripPath(argv[0]));
    pToolPath = argv[1];
    pDrvCoreDB = NlsOpenDB("CoreString", 0); // the framework's texts
    pTtyHtmlName = argv[2];                  // "h" shows this file
    pTtyHtmlTitle = SaveStr_("Queue settings help");

    RunMenu(&QueueMenu, nullptr, 1); // the dialogue, until the user leaves
    FreeMenu(&QueueMenu);            // the text buffers of the name item
    DbTClose(pDrvCoreDB);
    return 0;
}
