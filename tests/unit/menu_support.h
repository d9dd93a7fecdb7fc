// Helpers of the menu framework's tests: a child process with the English
// message catalogue of the build open, as a program using the framework has.
#pragma once

#include "TextMenu/menu_private.h"
#include "child.h"
#include <zorvo/NlsUtils.h>
#include <zorvo/TextMenu.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <unistd.h>

inline void OpenEnglishCatalogue(const std::string& toolDir = BinaryDir() + "/share/zorvo") {
    static std::string tool;
    tool = toolDir;
    pToolPath = tool.data();
    setenv("LANG", "en_US", 1);
    unsetenv("LINES");
    unsetenv("COLUMNS");
    // The screens as a vt100 terminal gets them, though the test reads them
    // through a pipe (a test that sets TERM itself decides otherwise).
    setenv("TERM", "vt100", 1);
    textmenu::assumeTerminal = true;
    pDrvCoreDB = NlsOpenDB("CoreString", 0);
    if (!pDrvCoreDB)
        _exit(90);
}

// Runs fn in a child process whose standard input holds input, with the
// English catalogue open; its output, error output and status.
inline ChildResult InMenuChild(const std::function<void()>& fn, std::string_view input = {}) {
    return RunInChild(
        [&fn] {
            OpenEnglishCatalogue();
            fn();
        },
        input);
}
