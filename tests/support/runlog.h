// The run log as the tests read it: the line the command runner logs for a
// command of its table.
#pragma once

#include <zorvo/SysCmd.h>

#include <string>

// The line the run log shows for entry n of the command table with the
// caller's text: the table's shell with -c, then the tool's path and flags
// and the text (the opening quote is never closed).
inline std::string LoggedCommand(int n, const std::string& args) {
    return std::string(ComList[CMD_SH].pPath) + "/sh -c \"" + ComList[n].pPath + "/" +
           ComList[n].pCommand + " " + ComList[n].pFlags + " " + args + "\n";
}
