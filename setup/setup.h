// The installer: its globals and its steps.
#pragma once

#include <zorvo/version.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// Built-in message tables: six parallel tables of 84 texts, one per
// language, chosen from LANG at the first call of nlsSetupStrCvt. Texts 71
// and on tell how a run ended, the usage and the answers of the yes/no
// question.
inline constexpr int NLS_SETUP_TEXTS = 84;
inline constexpr int SETUP_TEXT_FAILED_COMMAND = 71; // command line, run log
inline constexpr int SETUP_TEXT_FAILED = 72;         // run log
inline constexpr int SETUP_TEXT_SUMMARY = 73;        // where, warnings, run log
inline constexpr int SETUP_TEXT_REFUSED_SPACE = 74;  // run log
inline constexpr int SETUP_TEXT_REFUSED_SIZE_FILE = 75;
inline constexpr int SETUP_TEXT_REFUSED_NOT_CONFIRMED = 76;
inline constexpr int SETUP_TEXT_REFUSED_PROGRAMS = 77;
inline constexpr int SETUP_TEXT_REFUSED_NOT_ROOT = 78;
inline constexpr int SETUP_TEXT_STOPPED_PROGRAMS = 79;
inline constexpr int SETUP_TEXT_ENDED_EARLY = 80;
inline constexpr int SETUP_TEXT_USAGE = 81;       // program name, version
inline constexpr int SETUP_TEXT_YES_ANSWERS = 82; // keyword list: the prompt's own yes
inline constexpr int SETUP_TEXT_NO_ANSWERS = 83;  // keyword list: the prompt's own no
extern const char* const NLS_ENGLISH[NLS_SETUP_TEXTS];
extern const char* const NLS_SPANISH[NLS_SETUP_TEXTS];
extern const char* const NLS_ITALIAN[NLS_SETUP_TEXTS];
extern const char* const NLS_FRENCH[NLS_SETUP_TEXTS];
extern const char* const NLS_GERMAN[NLS_SETUP_TEXTS];
extern const char* const NLS_PORTUGUESE[NLS_SETUP_TEXTS];

// Entry n (0..83) of the selected table; the text belongs to the table. The
// first call also fixes whether the terminal takes UTF-8 (LANG's codeset),
// before LANG loses its codeset.
const char* nlsSetupStrCvt(int n);
// Writes text n formatted with the arguments to standard output, converted
// for the terminal (NlsPutTerminal).
void SetupSay(int n, ...);

// ---------------------------------------------------------------------------
// How the run ends. StartSetupOutput makes standard output put a report that
// begins with "ERROR" after the progress dots on a line of its own, and has
// the end of the process print its last line from the outcome: the summary,
// the reason of a refusal, or the failing command with the run log.
enum class SetupOutcome {
    Running,        // not at its end: an early end is told as such
    Installed,      // the installation ran to its end
    NotEnoughSpace, // refusals: nothing was installed
    NoSizeFile,
    NotConfirmed,
    ProgramsRunning,
    NotRoot,
    StoppedForPrograms, // a checkps line of the package list stopped it
    Quiet,              // version or usage shown: no last line
};
void StartSetupOutput();
// Records why the run ends; the first reason holds.
void SetSetupOutcome(SetupOutcome outcome);
// A fatal command that runs unlogged: named should it fail.
void NoteUnloggedCommand(const std::string& line);
// Ends the run with status 1 on a failure found outside the command runner:
// "ERROR: " and the formatted text go to standard output and the run log.
[[noreturn]] void SetupFatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// ---------------------------------------------------------------------------
// Globals of the installer. Every string is a saved string or a constant and
// lives for the whole run.
extern char* pZorvoInstallDir;   // the work area
extern char* pPathToSetup;       // the install site: the directory of the program
extern char* pCmdLineInstallDir; // target directory from the command line, or null
extern char* pCurrentInstallDir; // target directory of a previous installation, or null
extern char* pTargetInstallDir;  // the target directory used
extern char* pAppDir;            // target/Zorvo/qvxx
extern char flCreatedTmpDir;     // 1: the program made the directory of the work area
extern const char* const pBinaryInstanceCheckList;
extern const char* InstallInfo[6];
extern const char* InstallSiteInfo[5];

inline constexpr const char* SETUP_VERSION = ZORVO_VERSION;
inline constexpr const char* SETUP_MAKER = "Zorvo";
inline constexpr const char* SETUP_PRODUCT = "qvxx";

// Start-up and command line.
void parseCommandLineOptions(int argc, char** argv);
char* locatePreviousInstallation();
char* StripToBaseName(char* path);
// main's start-up up to the application directory.
void SetupStartUp(int argc, char** argv);

// ---------------------------------------------------------------------------
// Free-space check: returns when there is room; otherwise says where and
// how much and ends the process with status 0.
void FreeSpaceForInstall(const char* work, const char* target, const char* maker);

// ---------------------------------------------------------------------------
// Running programs of the package and the clean-up.
// 0 when none of the listed programs runs (any longer), 1 when the user quits.
int QuitForRunningProcesses(const char* list);
void ZorvoClean(const char* work);

// ---------------------------------------------------------------------------
// Readiness, print-subsystem detection and generated scripts.
extern const char ScriptShShell[];        // "#!/bin/sh"
extern const char ScriptCopyRight[];      // the banner; one %d for the year
extern const char SimpleScript[];         // the launcher template: three %s
extern const char ZorvoPrintqvxxScript[]; // the print queue template: six %s
extern const char ZorvoQVSFScript[];      // the spool filter queue template: two %s

// 1 when the installation may go on, 0 when the user is not root (text 35 is
// shown and flExitTextMenu set). When the application directory holds
// OmbrinD or OmbrinDStop, an older print daemon of the package is installed:
// text 62 is shown and text 63 asks whether to go on, until the first word
// of the answer line is one of "y", "yes", "n" or "no", in small letters
// (blanks and tabs before it are skipped; of a line longer than 511
// characters the rest is passed over). Any other answer, or none, asks
// text 63 again. "y" and "yes" go on. "n" and "no" end the installer at once
// with status 0, before anything is installed or removed; so does the end of
// standard input, after a line feed.
int readyForInstallation();
void createInstallationDirectories(const char* target);
void createPrintingSubsystemFile(const char* appDir);
void createQueueScripts(const char* spool);
int generateZorvoPrintqvxxScript(const char* path, const char* shell, const char* tmpl);
int generateZorvoQVSFScript(const char* path, const char* shell, const char* tmpl,
                            const char* spoolQueueDir);
void GenSimpleScript(const char* path, const char* shell, const char* tmpl, const char* a,
                     const char* b, const char* c);

// ---------------------------------------------------------------------------
#include "pkglist.h"

// ---------------------------------------------------------------------------
// The install site, the disks file and the archive.
inline constexpr const char* SETUP_ARCHIVE = "LinuxppcQvxx";
inline constexpr const char* SETUP_SPOOL_DIR = "/var/spool/Zorvo";
// The disks file's names are split at blanks, tabs and line feeds, for the
// copy and the joining alike; a name the shell would interpret ends the run
// with status 1 before anything is copied or joined.
inline constexpr const char* SETUP_NAME_DELIMS = " \t\n";
// The site's checksum file (sha256sum's format) of the archive's pieces.
inline constexpr const char* SETUP_SUMS = "sha256sums";
inline constexpr const char* SETUP_SUMS_UPPER = "SHA256SUMS";
// The disks file's names, split at SETUP_NAME_DELIMS up to the stop word
// "end_of_list": for the copy from the site (a line that is exactly the stop
// word ends the list, the stop word inside a line ends only that line) and
// for the joining (the archive's pieces, "pkg_tar." or "PKG_TAR." names).
std::vector<std::string> DisksCopyNames(std::string_view text);
std::vector<std::string> DisksPieceNames(std::string_view text);
// The checksum file's lines ("HEX  NAME" or "HEX *NAME", 64 hex digits, as
// sha256sum writes them; empty lines skipped): piece name -> lower-case hex.
// badLine is the number of the first line that is no checksum line (the
// list is then empty), 0 when every line is one.
struct ChecksumList {
    std::map<std::string, std::string> sums;
    int badLine = 0;
};
ChecksumList ParseChecksums(std::string_view text);
int installFromSite(const char* work);
void GetDisksData(const char* dir);
// Checks the pieces the joining uses against the checksum file in the work
// area, when there is one: a missing, unlisted or changed piece ends the run
// with status 1, naming it.
void CheckPieces(const std::vector<std::string>& pieces);
void genZFile();
int Install();

// ---------------------------------------------------------------------------
// The installation run after the start-up (main's steps 11 to 15), the move
// of a previous installation to a new target, and the path check.
[[noreturn]] void RunInstallation();
void MovePreviousInstallation();

// ---------------------------------------------------------------------------
// Solaris package upgrade; returns 1.
int upgradeSolarisPackage(const char* pkgName, const char* pkgDir);
