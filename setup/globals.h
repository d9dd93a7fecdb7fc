// The installer's globals: where it runs from, its work area, the target and
// the application directory, and the names of the maker and the product.
#pragma once

#include <zorvo/version.h>

// Globals of the installer. Every string is a saved string or a constant and
// lives for the whole run.
extern char* pZorvoInstallDir;   // the work area
extern char* pPathToSetup;       // the install site: the directory of the program
extern char* pCmdLineInstallDir; // target directory from the command line, or null
extern char* pCurrentInstallDir; // target directory of a previous installation, or null
extern char* pTargetInstallDir;  // the target directory used
extern char* pAppDir;            // target/Zorvo/qvxx
extern char flCreatedTmpDir;     // 1: the program made the directory of the work area
// Answers given on the command line instead of on standard input.
extern char flAssumeYes;    // --yes: every question whether to go on is answered "y"
extern int nProgramsAnswer; // at running programs: 0 ask, 1 wait (--wait), 2 stop (--no-wait)
extern const char* const pBinaryInstanceCheckList;
extern const char* InstallInfo[6];
extern const char* InstallSiteInfo[5];

inline constexpr const char* SETUP_VERSION = ZORVO_VERSION;
inline constexpr const char* SETUP_MAKER = "Zorvo";
inline constexpr const char* SETUP_PRODUCT = "qvxx";
