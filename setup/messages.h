// The installer's built-in message tables and the names of their entries.
#pragma once

// Built-in message tables: six parallel tables of 104 texts, one per
// language, chosen from LANG at the first call of nlsSetupStrCvt. Texts 71
// and on tell how a run ended, the usage and the answers of the yes/no
// question; 84 to 91 the removal of the package, 92 to 96 foreign files
// and kept files, 97 and 98 the dry run, 99 to 103 the undo of a run.
inline constexpr int NLS_SETUP_TEXTS = 104;
// Entries the installer shows by themselves.
inline constexpr int SETUP_TEXT_CANNOT_OPEN = 3;   // the work area's directory
inline constexpr int SETUP_TEXT_INSTALL_INFO = 10; // 10 to 14: the target directory
inline constexpr int SETUP_TEXT_SITE_INFO_3 = 17;  // with 10 and 11: the install site
inline constexpr int SETUP_TEXT_SITE_INFO_4 = 18;
inline constexpr int SETUP_TEXT_NO_DISKS_FILE = 21;  // maker
inline constexpr int SETUP_TEXT_NOT_ROOT = 35;       // user, program
inline constexpr int SETUP_TEXT_NO_ROOM_WORK = 49;   // work area, bytes
inline constexpr int SETUP_TEXT_NO_ROOM_TARGET = 55; // target, bytes
inline constexpr int SETUP_TEXT_NO_ROOM_SHARED = 56; // work area, target, bytes
inline constexpr int SETUP_TEXT_NO_RELEASE = 60;     // the host's release is unknown
inline constexpr int SETUP_TEXT_OLDER_DAEMON = 62;   // maker x3, product
inline constexpr int SETUP_TEXT_CONTINUE_QUESTION = 63;
inline constexpr int SETUP_TEXT_NO_ISIZE = 65;
inline constexpr int SETUP_TEXT_PROGRAMS_RUNNING = 66; // 66 to 70: the question about them
inline constexpr int SETUP_TEXT_FAILED_COMMAND = 71;   // command line, run log
inline constexpr int SETUP_TEXT_FAILED = 72;           // run log
inline constexpr int SETUP_TEXT_SUMMARY = 73;          // where, warnings, run log
inline constexpr int SETUP_TEXT_REFUSED_SPACE = 74;    // run log
inline constexpr int SETUP_TEXT_REFUSED_SIZE_FILE = 75;
inline constexpr int SETUP_TEXT_REFUSED_NOT_CONFIRMED = 76;
inline constexpr int SETUP_TEXT_REFUSED_PROGRAMS = 77;
inline constexpr int SETUP_TEXT_REFUSED_NOT_ROOT = 78;
inline constexpr int SETUP_TEXT_STOPPED_PROGRAMS = 79;
inline constexpr int SETUP_TEXT_ENDED_EARLY = 80;
inline constexpr int SETUP_TEXT_USAGE = 81;              // program name, version
inline constexpr int SETUP_TEXT_YES_ANSWERS = 82;        // keyword list: the prompt's own yes
inline constexpr int SETUP_TEXT_NO_ANSWERS = 83;         // keyword list: the prompt's own no
inline constexpr int SETUP_TEXT_UNINSTALL_WHAT = 84;     // application directory, entries
inline constexpr int SETUP_TEXT_UNINSTALL_QUESTION = 85; // ends "[<yes><no>] " as text 63
inline constexpr int SETUP_TEXT_UNINSTALL_NOT_CONFIRMED = 86;
inline constexpr int SETUP_TEXT_UNINSTALL_PROGRAMS = 87;
inline constexpr int SETUP_TEXT_UNINSTALL_NOT_ROOT = 88;
inline constexpr int SETUP_TEXT_UNINSTALL_LEFT = 89;     // directory
inline constexpr int SETUP_TEXT_UNINSTALL_SAVED = 90;    // file, its new name
inline constexpr int SETUP_TEXT_UNINSTALLED = 91;        // application directory, entries, run log
inline constexpr int SETUP_TEXT_FOREIGN_PATH = 92;       // path
inline constexpr int SETUP_TEXT_REFUSED_FOREIGN = 93;    // count, run log
inline constexpr int SETUP_TEXT_KEPT_CHANGED = 96;       // file, its new version
inline constexpr int SETUP_TEXT_SUMMARY_UNCHANGED = 95;  // where, warnings, run log
inline constexpr int SETUP_TEXT_SUMMARY_TAKEN_OVER = 94; // where, warnings, taken over, run log
inline constexpr int SETUP_TEXT_DRY_RUN_PLAN = 97;       // created, changed, removed
inline constexpr int SETUP_TEXT_DRY_RUN_NO_COPY = 98;    // program, step, reason
inline constexpr int SETUP_TEXT_UNDONE_COMMAND = 99;     // command line, run log
inline constexpr int SETUP_TEXT_UNDONE = 100;            // run log
inline constexpr int SETUP_TEXT_JOURNAL_UNDONE = 101;    // journal
inline constexpr int SETUP_TEXT_JOURNAL_COMMITTED = 102; // journal
inline constexpr int SETUP_TEXT_UNDO_FAILED = 103;       // path, reason, journal
extern const char* const NLS_ENGLISH[NLS_SETUP_TEXTS];
extern const char* const NLS_SPANISH[NLS_SETUP_TEXTS];
extern const char* const NLS_ITALIAN[NLS_SETUP_TEXTS];
extern const char* const NLS_FRENCH[NLS_SETUP_TEXTS];
extern const char* const NLS_GERMAN[NLS_SETUP_TEXTS];
extern const char* const NLS_PORTUGUESE[NLS_SETUP_TEXTS];

// Entry n (0..103) of the selected table; the text belongs to the table. The
// first call also fixes whether the terminal takes UTF-8 (LANG's codeset),
// before LANG loses its codeset.
const char* nlsSetupStrCvt(int n);
// Writes text n formatted with the arguments to standard output, converted
// for the terminal (NlsPutTerminal).
void SetupSay(int n, ...);
