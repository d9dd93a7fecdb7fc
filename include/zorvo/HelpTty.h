// The help menu: help files of the help viewer (html.h) shown as a menu of the
// menu framework (TextMenu.h). Its first item is the text of the current
// page, then one numbered item for each link of the page, then a bar with
// Exit Help, Contents and Back. A menu with MENUFLAG_HELP opens it on "h"
// with the help file that pTtyHtmlName, pTtyHtmlData and pTtyHtmlTitle name.
//
// A page that does not fit the terminal together with its title, link items and
// commands is shown a screenful at a time (when standard output is a terminal,
// or TtyHelpLines was set by the program): its first item holds the lines that
// fit with the links that start on them, a text item says which lines these
// are, the link items of the other links are hidden (each link keeps its number
// of the whole page), and a hidden item keyed by a blank shows the next
// screenful on Return. A link that leads nowhere adds a text item with a
// message until the next selection. The title is pTtyHtmlTitle, else the page's
// <title>, else the catalogue's, centred on a line of 80 columns (of the
// terminal's width when it is narrower). After the terminal is resized the
// screenful is laid out again at the new size and, when the wrap width came
// from the terminal (TtyHelpSetWidth), every page read is wrapped again to the
// new width.
//
// The labels of the commands and the title come from the message catalogue
// (sets 20 and 30 of pDrvCoreDB). The item array and the link labels come
// from the memory pool; the array grows with the largest page shown and stays
// for later help displays.
#pragma once

#include <zorvo/TextMenu.h>

// The library exports the names declared here, and only those (it is built
// with hidden visibility).
#pragma GCC visibility push(default)

// The help file of the program's menus: its path, its text in memory (null to
// read the file) and a title (help is shown only when it is set). Set by the
// program that uses the library.
extern char* pTtyHtmlName;
extern char* pTtyHtmlData;
extern char* pTtyHtmlTitle;

// The help menu (flags 0x01c1), its item array of HelpMenuItemCnt items, and
// the six items behind the links: two bars, Exit Help, Contents, Back and the
// terminator.
extern TextMenu HelpMenu;
extern TextMenuItem* HelpMenuItems;
extern int HelpMenuItemCnt;
extern TextMenuItem HelpCommonItems[6];

// Reads the help file (or content) and runs the help menu until the user
// leaves it; nothing happens when path or title is null or the file cannot
// be read (HtmlHelp says why).
void TtyHtmlHelp(const char* path, const char* content, const char* title);
// Pages laid out from now on wrap to the terminal's width (short of its last
// column), unless the program has set a width (HtmlWrapWidth). TtyHtmlHelp
// does this first; a program that reads a help file before (HtmlHelp) calls
// it before that.
void TtyHelpSetWidth();
// Rebuilds HelpMenuItems and the title for the current page, from the
// screenful that holds TargetPos.
void TtyHelpBuildMenuItems();
// Actions of the help menu's items: follow the item's link (to the target's
// screenful), go to the top of the first page, go back one step (to the
// screenful the jump was made from). Each rebuilds the items and returns 0.
int TtyHelpGotoLink(TextMenu* menu, TextMenuItem* item);
int TtyHelpContents(TextMenu* menu, TextMenuItem* item);
int TtyHelpBack(TextMenu* menu, TextMenuItem* item);

#pragma GCC visibility pop
