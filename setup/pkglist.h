// The package list: the package's own command file, carried out line by line.
#pragma once

// The package list: 0 when carried out to its end, 1 when a checkps line
// ended it because the user chose to quit.
int ProcessPkgList(const char* pkg);
