// System services: the table of host tools, the command runner and its run
// log, process-id lists, and host queries (processes, disk space, user,
// print spooler).
//
// Every action on the host is a tool of ComList, addressed by its entry
// number. The runner composes a shell command line from the tool's
// directory, name and flags, the caller's printf-style arguments and a
// redirection chosen by the mode, logs it and runs it.
#pragma once

#include <zorvo/utils.h>

// The compiler checks the printf formats of the functions below; the macro
// is this header's own and undefined at its end.
#define ZORVO_PRINTF_(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))

// The library exports the names declared here, and only those (it is built
// with hidden visibility).
#pragma GCC visibility push(default)

// Modes of SysCmd.
inline constexpr int SYSCMD_QUIET = 0; // output to /dev/null, no report
inline constexpr int SYSCMD_WARN = 1;  // logged; a failure is a warning line in the log
inline constexpr int SYSCMD_FATAL = 2; // logged; a failure ends the process with status 1

inline constexpr int SYSCMD_ENTRIES = 83;
inline constexpr int SYSCMD_LINE_SIZE = 8192;     // a SysCmd command line
inline constexpr int SYSCMD_RESPONSE_SIZE = 4096; // a GetCmdResponse command line

// Entry numbers of ComList. Entry 0 runs the caller's text unlogged, entry 1
// logged; the others are the table's tools (variants of one tool are named
// after their flags). Entry 82 ends the table.
enum SysCmdNumber : int {
    CMD_RAW = 0,
    CMD_RAW_LOGGED = 1,
    CMD_CANCEL = 2,
    CMD_CAT = 3,
    CMD_CHGRP = 4,
    CMD_CHMOD = 5,
    CMD_CHOWN = 6,
    CMD_CLEAR = 7,
    CMD_COMPRESS = 8,
    CMD_CP = 9,
    CMD_CP_TREE = 10,
    CMD_CUPSD = 11,
    CMD_ID = 12,
    CMD_ECHO = 13,
    CMD_EJECT_F = 14,
    CMD_EJECT_Q = 15,
    CMD_FILE = 16,
    CMD_LN = 17,
    CMD_LP = 18,
    CMD_LPC = 19,
    CMD_LPR = 20,
    CMD_LPRM = 21,
    CMD_LPSTAT = 22,
    CMD_LS = 23,
    CMD_KILL = 24,
    CMD_MV = 25,
    CMD_MKDIR = 26,
    CMD_MORE = 27,
    CMD_PING = 28,
    CMD_RM = 29,
    CMD_RM_TREE = 30,
    CMD_SH = 31,
    CMD_SLEEP = 32,
    CMD_TAR_C = 33,
    CMD_TAR_X = 34,
    CMD_TOUCH = 35,
    CMD_UNCOMPRESS = 36,
    CMD_WHOAMI = 37,
    CMD_ZCAT = 38,
    CMD_UNAME = 39,
    CMD_SED = 40,
    CMD_DU = 41,
    CMD_CHECKPC = 42,
    CMD_LPD = 43,
    CMD_PKGADD = 44,
    CMD_PKGINFO = 45,
    CMD_PKGRM = 46,
    CMD_ACCEPT = 47,
    CMD_DISABLE = 48,
    CMD_ENABLE = 49,
    CMD_LPADMIN = 50,
    CMD_LPFILTER = 51,
    CMD_LPSCHED = 52,
    CMD_LPSHUT = 53,
    CMD_LPSYSTEM = 54,
    CMD_PS = 55, // "ps -ace": pid, class, priority, terminal, time, command
    CMD_BAR = 56,
    CMD_DF = 57,
    CMD_LPQ = 58,
    CMD_YPCAT = 59,
    CMD_REJECT = 60,
    CMD_PMADM = 61,
    CMD_SACADM = 62,
    CMD_VOLCHECK = 63,
    CMD_CAPTURE = 64,
    CMD_LPSET = 65,
    CMD_INSTNETPR = 66,
    CMD_PIOMKPQ = 67,
    CMD_PIOMISC_EXT = 68,
    CMD_PIOMISC_BASE = 69,
    CMD_LSALLQ = 70,
    CMD_MKQUE = 71,
    CMD_MKQUEDEV = 72,
    CMD_RMQUE = 73,
    CMD_RMQUEDEV = 74,
    CMD_PIOCHDFQ = 75,
    CMD_ENQ = 76,
    CMD_LSQUEDEV = 77,
    CMD_LSQUE = 78,
    CMD_STARTSRC = 79,
    CMD_STOPSRC = 80,
    CMD_LSSRC = 81,
};

struct SysCmdEntry {
    const char* pCommand; // the tool's file name; "" for entries 0 and 1, null ends the table
    const char* pFlags;   // default flags
    const char* pPath;    // directory the tool was found in, null until found
    int Wait;             // 0 nothing; N > 0 sleep N seconds; -1 wait for the process
};

extern SysCmdEntry ComList[SYSCMD_ENTRIES];
extern char SearchPaths[44]; // "/usr/sbin:/usr/bin:/bin:/sbin:/etc:/usr/etc"
extern char* FullSearchPath;
extern char flInitSysCmd; // 1: tools without a directory are looked up on use

// The run log: the file "<pLogPath>/<program>.log", where <program> is the
// base name of my_name (a program may set my_name to argv[0]). The first text
// of a run starts it afresh (mode 666), later ones are appended.
//
// flUseLog is the switch of the run log (0 at load): set it to 1, before
// InitSysCmdList when the program calls that, and PutLogMsg writes to the log
// and SysCmd logs every logged command (modes SYSCMD_WARN and SYSCMD_FATAL,
// entry number neither 0 nor negative): its command line, then its output and
// its failure line. With flUseLog 0 nothing is written and the output of
// logged commands goes to /dev/null.
extern char flUseLog;
// The log directory, "/tmp" at load (null or empty stands for "/tmp"); the
// program may point it at a directory of its own before the first text.
extern const char* pLogPath;
extern FILE* pLog;
// 0 at load: with 1 a tool of the table whose directory is not known ends
// the process where it is needed (SysCmd, GetCmdResponse, GetCmdResponseStr):
// common_034 on standard error and status 0, the installer's refusal.
extern char flMissingToolEnds;
// 1 at load: with 0 the command lines stay out of the log (the commands'
// output still goes there).
extern char flSysCmdLog;
// 0 at load: with 1 SysCmd writes a "." to standard output (and flushes it)
// for every logged command, the progress display of a long run. Independent
// of flUseLog.
extern char flSysCmdDots;

// The run log's path, "<pLogPath>/<program>.log": the one place that names it
// (the string is the library's, and stays valid until the next call).
const char* RunLogPath();

// What the runner has seen of the run so far, for a program's last words on
// it. The record and its strings are the library's.
struct SysCmdRun {
    int Warnings;               // "WARNING_MSG:" lines written to the run log
    int LogErrno;               // 0 when the last text for the log was written, else why not
    const char* pFailedCommand; // the command whose failure in mode 2 ended the run, as the
                                // log shows it (one run unlogged as "tool flags text"); null
                                // when no command failed so or an error was logged after it
    const char* pFailure;       // its failure text ("exit status 1"), null likewise
};
const SysCmdRun* GetSysCmdRun();

struct ResponseLine {
    ResponseLine* pNext;
    char* pText; // the line with its line feed, in the same allocation as the record
};

// Finds the directory of every tool of the table (the standard directories
// first, then PATH); from then on no tool is looked up again. With flUseLog
// set, starts the run log with "initializing system". The environment
// (SHELL included) is left as it is.
void InitSysCmdList();
int FillCmdPaths(char* dir);
int FillCmdPath(int n);
int TestCmd(int n);
// Runs entry n (negative: entry -n, unlogged) in a mode. A command is judged
// by what the shell reports, and SysCmd returns:
//   0         it ran and ended with status 0;
//   1 to 255  its exit status;
//   128 + N   it was killed by signal N;
//   -1        it was not run: no such entry (errno EINVAL), the tool (or the
//             table's shell) was not found on this host (errno ENOENT), a
//             command line that does not fit in SYSCMD_LINE_SIZE bytes
//             (errno E2BIG), or the shell could not be started (errno as
//             system() left it).
// A failure in mode 1 appends "WARNING_MSG: <text>\n" to the log and goes on;
// in mode 2 "ERROR: <text>\n" goes to the log and to standard output and the
// process ends with status 1. <text> is "exit status N", "killed by signal N",
// "cannot run the command: <strerror>", "command line too long (L bytes, at
// most 8191), not run", "no such command table entry: N" or "unable to locate
// system command '<tool>'" (unless flMissingToolEnds is set, see there).
// A table command line "<shell> -c \"<command>\"" is run as system() would run
// it. When every word of <command> is plain (the runner's own redirections
// aside, and the caller's own "> file" or ">> file" at its end where the
// runner adds none), the tool is started without a shell, its redirections
// carried out as the shell would; otherwise, when <command> holds none of
// $ ` \ " (which the outer shell would change inside the double quotes), the
// table's shell is started with <command> directly. Either way the logged
// line, output, status and judgement stay the shell's.
// GetCmdResponse and GetCmdResponseStr return null when the tool was not
// found on this host (errno ENOENT; see flMissingToolEnds), the entry does
// not exist (errno EINVAL), the command printed no line that was kept, or it
// could not be started; they refuse a command line that does not fit in
// SYSCMD_RESPONSE_SIZE bytes: "ERROR: command line too long (L bytes, at most
// 4095), not run\n" on standard error, null returned (errno E2BIG).
int SysCmd(int n, int mode, const char* fmt, ...) ZORVO_PRINTF_(3, 4);
char* GetCmd(int n);
char* GetCmdNoFlags(int n); // null also when the tool was never found
ResponseLine* GetCmdResponse(int n, const char* filter, const char* fmt, ...) ZORVO_PRINTF_(3, 4);
char* GetCmdResponseStr(int n, const char* filter, const char* fmt, ...) ZORVO_PRINTF_(3, 4);
void FreeResponseList(ResponseLine* head);
// Appends the formatted text to the run log: 0 when it was written (or the
// log is not in use), -1 with errno when the log could not be opened or
// written (common_007 with its path then goes to standard error).
int PutLogMsg(const char* fmt, ...) ZORVO_PRINTF_(1, 2);
char* GetSysPsIdList(const char* name);

// Host queries.
inline constexpr int DF_LINE_SIZE = 512;
struct DiskSpaceInfo {
    char DfLine[DF_LINE_SIZE]; // the data line of the disk-free report
    double Avail;              // its "avail" column, in the report's unit
};

char* CheckProcTableForExecs(const char* list);
void KillProcessByName(const char* name);
int GetDiskSpace(const char* path, DiskSpaceInfo* info);
double DUPath(const char* path);
int AvailSpace(const char* dir, const char* file, double need);
char* GetUserName();
int SniffLprng();
int SniffCUPS();
void SysGetSubnetMask(void* a, void* b, void* c);

#pragma GCC visibility pop

#undef ZORVO_PRINTF_
