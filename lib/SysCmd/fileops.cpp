// File creation and removal through the command table, the writer of a
// one-text file and the direct shell runner.
#include "SysCmd/runner_private.h"
#include "utils/console.h"
#include "utils/openmode.h"
#include <zorvo/SysCmd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

constexpr std::size_t kPathSize = 512;
constexpr std::size_t kCommandSize = 512;

bool ExistsAsPath(const char* path) {
    const std::string dir = StripFn(path);
    return FindFile(dir.c_str(), StripPath(path)) != 0;
}

void RemoveTree(const char* dir, const char* name) {
    SysCmd(CMD_RM_TREE, SYSCMD_WARN, "%s%s%s", dir, name ? "/" : "", name ? name : "");
}

} // namespace

int CreateTextFile(const char* path, const char* mode, int perm, const char* fmt, ...) {
    FILE* const fp = std::fopen(path, CloseOnExec(mode).c_str());
    if (!fp) {
        console::Printf(stderr, common_007, path);
        return 0;
    }
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(fp, fmt, ap);
    va_end(ap);
    if (perm != 0)
        (void)fchmod(fileno(fp), static_cast<mode_t>(perm));
    std::fclose(fp);
    return 1;
}

namespace {

// The result of one step of CreateFileMode: true when it succeeded; false with
// errno (EIO when the command ran and failed) when not.
bool Succeeded(int result) {
    if (result == 0)
        return true;
    if (result > 0)
        errno = EIO;
    return false;
}

} // namespace

// A null dir gives nothing to do. A path of dir and name that does not fit in
// 512 bytes is a failure: nothing more is run.
int CreateFileMode(int sysmode, const char* dir, const char* name, const char* mode,
                   const char* owner, const char* group) {
    if (!dir)
        return 0;
    if (!ExistsAsPath(dir) && !Succeeded(SysCmd(CMD_MKDIR, sysmode, "%s", dir)))
        return -1;
    char path[kPathSize];
    const int len =
        std::snprintf(path, sizeof path, "%s%s%s", dir, name ? "/" : "", name ? name : "");
    if (len < 0 || static_cast<std::size_t>(len) >= sizeof path) {
        char text[96];
        std::snprintf(text, sizeof text, "path too long (%d bytes, at most %zu)", len,
                      sizeof path - 1);
        syscmd::ReportFailure(sysmode, {-1, text});
        errno = ENAMETOOLONG;
        return -1;
    }
    if (name && !Succeeded(SysCmd(CMD_TOUCH, sysmode, "%s", path)))
        return -1;
    if (mode && !Succeeded(SysCmd(CMD_CHMOD, sysmode, "%s %s", mode, path)))
        return -1;
    if (owner && !Succeeded(SysCmd(CMD_CHOWN, sysmode, "%s %s", owner, path)))
        return -1;
    if (group && !Succeeded(SysCmd(CMD_CHGRP, sysmode, "%s %s", group, path)))
        return -1;
    return 0;
}

void CreateFile(const char* dir, const char* name, const char* mode, const char* owner,
                const char* group) {
    (void)CreateFileMode(SYSCMD_FATAL, dir, name, mode, owner, group);
}

void DeleteFile(const char* dir, const char* name) {
    if (!dir) {
        dir = name;
        name = nullptr;
    }
    if (!dir)
        return;
    if (FindFile(dir, name))
        RemoveTree(dir, name);
}

// A null dir is refused: nothing is run.
void DeleteFile_(const char* dir, const char* name) {
    if (!dir)
        return;
    const bool exists = name ? FindFile(dir, name) != 0 : ExistsAsPath(dir);
    if (exists)
        RemoveTree(dir, name);
}

void RenameFile(const char* dir, const char* oldName, const char* newName) {
    if (!oldName || !newName)
        return;
    if (dir) {
        if (FindFile(dir, oldName))
            SysCmd(-CMD_MV, SYSCMD_WARN, "%s/%s %s/%s", dir, oldName, dir, newName);
    } else if (FindFile(nullptr, oldName)) {
        SysCmd(-CMD_MV, SYSCMD_WARN, "%s %s", oldName, newName);
    }
}

// Level 2 reports with the text of common_034 filled with the first word of
// the command line, its line feed left out.
int SysCmdP(int level, const char* fmt, ...) {
    const bool report = level == 1 || level == 2;
    char line[kCommandSize];
    va_list ap;
    va_start(ap, fmt);
    const int len = std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);

    syscmd::Outcome outcome;
    if (len < 0 || static_cast<std::size_t>(len) >= sizeof line) {
        outcome = syscmd::TooLong(len < 0 ? 0 : static_cast<std::size_t>(len), sizeof line);
    } else {
        if (report)
            console::Printf(stdout, "%s\n", line);
        std::fflush(stdout);
        outcome = syscmd::JudgeStatus(std::system(line));
    }
    if (report && outcome.code != 0) {
        std::string prefix = common_035;
        if (level == 2) {
            const std::string tool(line, std::strcspn(line, " \t"));
            char text[kCommandSize + 64];
            std::snprintf(text, sizeof text, common_034, tool.c_str());
            prefix = text;
            if (!prefix.empty() && prefix.back() == '\n')
                prefix.pop_back();
        }
        console::Printf(stderr, "%s: %s\n", prefix.c_str(), outcome.text.c_str());
        if (level == 2)
            std::exit(1);
    }
    (void)std::system("/usr/bin/sleep 1");
    return outcome.code;
}
