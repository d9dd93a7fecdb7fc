// The tool directory of the project's programs: share/zorvo beside the
// directory that holds the running program (build/bin and build/share/zorvo
// in the build tree, bin and share/zorvo under an installation prefix). A
// program sets pToolPath to it before it opens the message catalogue.
#pragma once

#include <zorvo/MemMgr.h>
#include <zorvo/utils.h>

#include <climits>
#include <string>
#include <unistd.h>

// The directory of the running program is read from /proc/self/exe; where
// that cannot be read, it is looked up from argv0 (GetToolPath).
inline std::string ToolDir(const char* argv0) {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string bin;
    if (n > 0) {
        self[n] = '\0';
        bin = self;
        bin.erase(bin.rfind('/') == std::string::npos ? 0 : bin.rfind('/'));
    } else {
        char* const dir = GetToolPath(argv0);
        bin = dir;
        PutMem(dir);
    }
    return bin + "/../share/zorvo";
}
