// Global state of the menu framework.
#include <zorvo/TextMenu.h>

char flExitTextMenu = 0;
char flLoadedSettings = 0;
char* pOption = nullptr;
