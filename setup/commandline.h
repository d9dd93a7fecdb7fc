// The command line, the previous installation and the target directory.
#pragma once

// setup --list, --verify or --uninstall [TARGET]: whether argv names one,
// and the run of it (its exit status).
bool IsRecordOption(int argc, char** argv);
int RunRecordOption(int argc, char** argv);

void parseCommandLineOptions(int argc, char** argv);
// The target directory of an installation at /usr/Zorvo/qvxx (a directory or
// a symbolic link), or null when there is none.
char* locatePreviousInstallation();
char* StripToBaseName(char* path);
// Refusals of the start-up: a path the command lines could not carry, a run
// log that cannot be written. Each ends the run with status 1.
void RefuseShellPath(const char* path);
void RefuseUnwritableLog();
