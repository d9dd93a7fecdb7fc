// The print-subsystem file (the spooler the host runs) and the generated
// scripts: the two queue interface scripts and the launchers. Each script is
// the shell line, the banner with the current year and a filled template; a
// script that was written whole is made executable (755).
#include "scripts.h"
#include "globals.h"
#include "journal.h"
#include "record.h"
#include "utils/attributes.h"
#include "utils/steps.h"
#include <zorvo/MemMgr.h>
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr const char* kProduct = "qvxx";
constexpr const char* kBsdLog = "ombrinqvxx";
constexpr const char* kPrintconfUtil = "/usr/share/printconf/util";
constexpr const char* kPrintScript = "ZorvoPrintqvxx";

int CurrentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return 1970;
    return local.tm_year + 1900;
}

// Writes path afresh (opened at reporting level `level`). Returns 1 when the
// script was written whole; 0 when it could not be opened, or could not be
// written, which is reported on standard error and leaves it not executable.
int WriteScript(const char* path, int level, const char* shell, const char* tmpl, ...)
    ZV_PRINTF(4, 5);
int WriteScript(const char* path, int level, const char* shell, const char* tmpl, ...) {
    // A script that is not written leaves a warning in the run log too.
    const auto notWritten = [path](int err) {
        PutLogMsg("%s: cannot write the script %s: %s\n", common_036, path, std::strerror(err));
        return 0;
    };
    if (const int refused = steps::Before((std::string("write ") + path).c_str())) {
        if (level == 1)
            std::fprintf(stderr, common_114, path);
        return notWritten(refused);
    }
    FILE* const fp = OpenFile(nullptr, path, "w+", level);
    if (!fp)
        return notWritten(errno);
    std::fprintf(fp, "%s\n", shell);
    std::fprintf(fp, ScriptCopyRight, CurrentYear());
    va_list ap;
    va_start(ap, tmpl);
    std::vfprintf(fp, tmpl, ap);
    va_end(ap);
    int error = std::ferror(fp) ? errno : 0;
    if (std::fclose(fp) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        const std::string text = std::string(path) + ": " + std::strerror(error);
        std::fprintf(stderr, common_116, text.c_str());
        return notWritten(error);
    }
    // A script left without its execute permission cannot serve: the run
    // log says so (a warning) rather than nothing.
    if (SysCmd(CMD_CHMOD, SYSCMD_QUIET, "755 %s", path) != 0) {
        PutLogMsg("%s: %s is not executable: its chmod failed\n", common_036, path);
        return 0;
    }
    return 1;
}

} // namespace

int generateZorvoPrintqvxxScript(const char* path, const char* shell, const char* tmpl) {
    NoteBase(path);
    return WriteScript(path, 1, shell, tmpl, pAppDir, kProduct, kBsdLog, kBsdLog, kProduct,
                       kProduct);
}

int generateZorvoQVSFScript(const char* path, const char* shell, const char* tmpl,
                            const char* spoolQueueDir) {
    NoteBase(path);
    return WriteScript(path, 1, shell, tmpl, pAppDir, spoolQueueDir);
}

// A launcher that cannot be opened is left out without a message.
void GenSimpleScript(const char* path, const char* shell, const char* tmpl, const char* a,
                     const char* b, const char* c) {
    WriteScript(path, 0, shell, tmpl, a, b, c);
}

void createPrintingSubsystemFile(const char* appDir) {
    const char* content = " BSD ";
    if (SniffLprng())
        content = " LPRng ";
    if (SniffCUPS())
        content = " CUPS "; // CUPS wins over LPRng
    char* const path = SaveStr("%s/.qv_cfg", appDir);
    CreateTextFile(path, "wt", 0644, "%s", content);
    NoteBase(path);
    PutMem(path);
}

void createQueueScripts(const char* spool) {
    char* const printScript = SaveStr("%s/%s", pAppDir, kPrintScript);
    generateZorvoPrintqvxxScript(printScript, ScriptShShell, ZorvoPrintqvxxScript);
    PutMem(printScript);

    char* const filterScript = SaveStr("%s/%s%s", pAppDir, SETUP_MAKER, "QVSF");
    char* const queueDir = SaveStr("%s/%s", spool, SETUP_PRODUCT);
    generateZorvoQVSFScript(filterScript, ScriptShShell, ZorvoQVSFScript, queueDir);
    PutMem(queueDir);
    PutMem(filterScript);

    // Red Hat's printconf offers the interface scripts of its util directory.
    if (SniffLprng() && FindFile(kPrintconfUtil, "") && !FindFile(kPrintconfUtil, kPrintScript)) {
        JournalKeep(std::string(kPrintconfUtil) + "/" + kPrintScript);
        SysCmd(CMD_LN, SYSCMD_WARN, "-s %s/%s/%s/%s %s/%s", pTargetInstallDir, SETUP_MAKER,
               SETUP_PRODUCT, kPrintScript, kPrintconfUtil, kPrintScript);
        RecordPath(std::string(kPrintconfUtil) + "/" + kPrintScript, false, true);
    }
}
