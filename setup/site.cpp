// The install site: the disks file, and the copy of the files it lists into
// a fresh work area.
#include "site.h"
#include "ending.h"
#include "globals.h"
#include "messages.h"
#include "sitelists.h"
#include "utils/shellword.h"
#include <zorvo/MemMgr.h>
#include <zorvo/NlsUtils.h>
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kEndOfList = "end_of_list";

// Lower-case letters become upper-case ones, from the start of text up to the
// first place where the stop word begins.
void UpperCaseUpToEndOfList(char* text) {
    for (char* p = text; *p; ++p) {
        if (std::strncmp(p, kEndOfList.data(), kEndOfList.size()) == 0)
            break;
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - 'a' + 'A');
    }
}

// The work area without trailing slashes: a symbolic link planted at its name
// is then removed as a link by rm, not followed into what it points at.
std::string WithoutTrailingSlash(const char* path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

// Makes the work area afresh. Whatever is at its name is removed first; the
// directory is then made exclusively, so that nothing that appeared there in
// between (a link planted by someone else) is ever written through.
void MakeFreshWorkArea(const char* work) {
    DeleteFile(work, nullptr);
    // Never writable by group or others, whatever the umask.
    if (mkdir(work, 0755) != 0)
        SysError("can't make the work area %s afresh", work);
}

} // namespace

const char* DisksFileName(const char* dir) {
    return FindFile(dir, "disks") ? "disks" : "DISKS";
}

void RefuseUnsafeName(const char* name, const char* dir) {
    if (shellword::IsPlain(name))
        return;
    SetupFatal("the entry '%s' of the disks file %s/%s holds characters the installer cannot "
               "pass to the shell",
               name, dir, DisksFileName(dir));
}

void ChangeToWorkArea() {
    if (chdir(pZorvoInstallDir) != 0)
        SysError("can't change to the work area %s", pZorvoInstallDir);
}

void GetDisksData(const char* dir) {
    if (GetFileContent(dir, "disks"))
        return;
    if (!GetFileContent(dir, "DISKS")) {
        char* const text = NlsTerminalText(nlsSetupStrCvt(SETUP_TEXT_NO_DISKS_FILE));
        ErrorMsg(2, 1, text, SETUP_MAKER);
    }
    UpperCaseUpToEndOfList(LineBuf);
}

void CopySiteToWorkArea(const char* work) {
    const std::string area = WithoutTrailingSlash(work);
    GetDisksData(pPathToSetup);
    const std::vector<std::string> names = DisksCopyNames(LineBuf);
    for (const std::string& name : names)
        RefuseUnsafeName(name.c_str(), pPathToSetup);
    MakeFreshWorkArea(area.c_str());
    for (const std::string& name : names)
        SysCmd(CMD_CP, SYSCMD_FATAL, "%s/%s %s", pPathToSetup, name.c_str(), area.c_str());
}
