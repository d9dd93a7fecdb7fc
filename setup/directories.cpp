// The directories of an installation: the application directory with the
// link that keeps the package reachable as /usr/Zorvo/qvxx, the spool
// directories, and the move of a previous installation to a new target.
#include "directories.h"
#include "globals.h"
#include <zorvo/MemMgr.h>
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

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
    SysCmd(CMD_RM_TREE, SYSCMD_WARN, " %s", pAppDir);
    char* const makerDir = SaveStr("%s/%s", target, SETUP_MAKER);
    CreateFile(makerDir, nullptr, "755", nullptr, nullptr);
    PutMem(makerDir);
    SysCmd(CMD_MV, SYSCMD_FATAL, "-f %s/%s/%s %s/%s", current, SETUP_MAKER, SETUP_PRODUCT, target,
           SETUP_MAKER);

    // The package stays reachable as /usr/Zorvo/qvxx.
    char* const usrAppDir = SaveStr("%s/%s/%s", "/usr", SETUP_MAKER, SETUP_PRODUCT);
    if (std::strcmp(pAppDir, usrAppDir) != 0) {
        SysCmd(CMD_RM, SYSCMD_WARN, "%s", usrAppDir);
        SysCmd(CMD_LN, SYSCMD_FATAL, "-s %s/%s/%s %s", target, SETUP_MAKER, SETUP_PRODUCT,
               usrAppDir);
    }
    PutMem(usrAppDir);
}

void createInstallationDirectories(const char* target) {
    if (std::strcmp(target, "/usr") == 0) {
        CreateFile(pAppDir, nullptr, "755", nullptr, nullptr);
        return;
    }
    char* const app = SaveStr("%s/%s/%s", target, SETUP_MAKER, SETUP_PRODUCT);
    CreateFile(app, nullptr, "775", nullptr, nullptr);
    PutMem(app);
    char* const usrMaker = SaveStr("%s/%s", "/usr", SETUP_MAKER);
    if (GetFileType(usrMaker) == FILETYPE_NONE)
        CreateFile(usrMaker, nullptr, "775", nullptr, nullptr);
    PutMem(usrMaker);
    SysCmd(CMD_LN, SYSCMD_FATAL, "-s %s/%s/%s %s/%s/%s", target, SETUP_MAKER, SETUP_PRODUCT, "/usr",
           SETUP_MAKER, SETUP_PRODUCT);
}

void createSpoolDirectories(const char* spool) {
    CreateFile(spool, nullptr, "775", nullptr, nullptr);
    char* const download = SaveStr("%s/%s/__qva_download__", spool, SETUP_PRODUCT);
    CreateFile(download, nullptr, "777", nullptr, nullptr);
    PutMem(download);
}
