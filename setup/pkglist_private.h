// The package list reader without the commands: for the fuzz target.
#pragma once

#include <cstdio>

// Reads the package list from in as the installer does (lines, their
// continuations and limits, the words a line would refuse) and returns how
// many lines it would carry out; nothing runs.
int ScanPkgList(FILE* in);
