// The directories of an installation: the application directory with the
// link that keeps the package reachable as /usr/Zorvo/qvxx, the spool
// directories, and the move of a previous installation to a new target.
#include "directories.h"
#include "globals.h"
#include "journal.h"
#include "record.h"
#include <zorvo/MemMgr.h>
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

} // namespace

// The same name, or two names that resolve to the same place (a link, "..", a
// doubled slash). Moving a directory onto itself would first remove it.
bool SameDirectory(const char* target, const char* current) {
    if (std::strcmp(target, current) == 0)
        return true;
    const std::unique_ptr<char, FreeDeleter> a(realpath(target, nullptr));
    const std::unique_ptr<char, FreeDeleter> b(realpath(current, nullptr));
    return a && b && std::strcmp(a.get(), b.get()) == 0;
}

void MovePreviousInstallation() {
    const char* const target = pTargetInstallDir;
    const char* const current = pCurrentInstallDir;
    // The journal keeps the installation aside at its old place, and
    // whatever stands at the new one; the undo brings both back.
    const std::string usrApp = std::string("/usr/") + SETUP_MAKER + "/" + SETUP_PRODUCT;
    JournalKeep(std::string(current) + "/" + SETUP_MAKER + "/" + SETUP_PRODUCT);
    JournalKeepAttributes(std::string(target) + "/" + SETUP_MAKER);
    JournalKeep(pAppDir);
    JournalKeep(usrApp);
    SysCmd(CMD_RM_TREE, SYSCMD_WARN, " %s", pAppDir);
    char* const makerDir = SaveStr("%s/%s", target, SETUP_MAKER);
    const bool makerKept = StandsThere(makerDir);
    CreateFile(makerDir, nullptr, "755", nullptr, nullptr);
    SysCmd(CMD_MV, SYSCMD_FATAL, "-f %s/%s/%s %s/%s", current, SETUP_MAKER, SETUP_PRODUCT, target,
           SETUP_MAKER);
    // The record moved with the installation; the new maker directory joins it.
    RecordPath(makerDir, makerKept, true);
    PutMem(makerDir);

    // The package stays reachable as /usr/Zorvo/qvxx.
    char* const usrAppDir = SaveStr("%s/%s/%s", "/usr", SETUP_MAKER, SETUP_PRODUCT);
    if (std::strcmp(pAppDir, usrAppDir) != 0) {
        SysCmd(CMD_RM, SYSCMD_WARN, "%s", usrAppDir);
        SysCmd(CMD_LN, SYSCMD_FATAL, "-s %s/%s/%s %s", target, SETUP_MAKER, SETUP_PRODUCT,
               usrAppDir);
        RecordPath(usrAppDir, false, true);
    }
    PutMem(usrAppDir);
}

void createInstallationDirectories(const char* target) {
    // The maker's directory that holds the application directory, and (for
    // a target other than /usr) /usr's own with the link, join the record.
    const std::string maker = std::string(target) + "/" + SETUP_MAKER;
    const bool makerKept = StandsThere(maker);
    if (std::strcmp(target, "/usr") == 0) {
        CreateFile(pAppDir, nullptr, "755", nullptr, nullptr);
        RecordPath(maker, makerKept, true);
        return;
    }
    char* const app = SaveStr("%s/%s/%s", target, SETUP_MAKER, SETUP_PRODUCT);
    CreateFile(app, nullptr, "775", nullptr, nullptr);
    PutMem(app);
    RecordPath(maker, makerKept, true);
    char* const usrMaker = SaveStr("%s/%s", "/usr", SETUP_MAKER);
    const bool usrMakerKept = GetFileType(usrMaker) != FILETYPE_NONE;
    if (!usrMakerKept)
        CreateFile(usrMaker, nullptr, "775", nullptr, nullptr);
    RecordPath(usrMaker, usrMakerKept, true);
    PutMem(usrMaker);
    SysCmd(CMD_LN, SYSCMD_FATAL, "-s %s/%s/%s %s/%s/%s", target, SETUP_MAKER, SETUP_PRODUCT, "/usr",
           SETUP_MAKER, SETUP_PRODUCT);
    RecordPath(std::string("/usr/") + SETUP_MAKER + "/" + SETUP_PRODUCT, false, true);
}

void createSpoolDirectories(const char* spool) {
    const std::string queue = std::string(spool) + "/" + SETUP_PRODUCT;
    const std::string download = queue + "/__qva_download__";
    const bool kept[] = {StandsThere(spool), StandsThere(queue), StandsThere(download)};
    CreateFile(spool, nullptr, "775", nullptr, nullptr);
    CreateFile(download.c_str(), nullptr, "777", nullptr, nullptr);
    RecordPath(spool, kept[0], true);
    RecordPath(queue, kept[1], true);
    RecordPath(download, kept[2], true);
}
