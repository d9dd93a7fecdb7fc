// Internals of the menu framework shared by its files, and the hooks that the
// tests use.
#pragma once

#include <zorvo/TextMenu.h>

#include <string>

namespace textmenu {

// Message sets of the catalogue.
inline constexpr int MENU_SET = 25;
inline constexpr int VALID_SET = 30;

// The time allowed for typing a whole pass phrase, in milliseconds (60
// seconds; the tests shorten it).
extern long PassPhraseAllowanceMs;
// The number of the last signal caught while a pass phrase was read, 0 none.
extern volatile int signo;
// The signal catcher of GetPassPhrase.
void handler(int s);

// Items of the menu's array (up to the null label).
int CountItems(const TextMenu* menu);
// Item index of the menu, or null when index lies outside the array.
TextMenuItem* ItemAt(TextMenu* menu, int index);
// The label as shown: a letter item's label starts at its fourth character.
const char* ShownLabel(const TextMenuItem* item);
bool IsLetterItem(const TextMenuItem* item);

// State k (0-based) of a pick item through the shared tokenizer (GetTokenBuf),
// or null.
char* FetchState(const TextMenuItem* item, int k);
// Whether state k of a pick-many value is set; states past the 32nd never are.
bool PickBit(unsigned value, int k);

// Message set/number of the core store as a std::string ("Error" or its key
// when missing).
std::string Message(int set, int number);
// Writes text as a format without arguments: "%%" is one "%", any other
// directive is written as it stands.
void PutPlainFormat(const char* text);

} // namespace textmenu
