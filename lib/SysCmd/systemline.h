// A command line run as system() runs it, for the library's other units and
// the installer; the rest of the runner's steps stay inside the runner.
#pragma once

#include <string>

namespace syscmd {

// Runs a command line as system() does; a line of plain words whose first
// is an absolute path is started without the shell (the shell when the tool
// cannot be started, so that it reports why).
int SystemLine(const std::string& line);

} // namespace syscmd
