// Global state of the menu framework.
#include <zorvo/TextMenu.h>

char flExitTextMenu = 0;
