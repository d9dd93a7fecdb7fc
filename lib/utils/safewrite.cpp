// The safe replacement of a file's content (see safewrite.h).
#include "utils/safewrite.h"
#include "utils/fdwrite.h"
#include "utils/steps.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace safewrite {

namespace {

// Removes a stale work file (or a link or anything else planted at the
// name); a directory stays, and the exclusive create then fails on it.
// Returns false, with errno set, when something stands there that cannot be
// removed.
bool ClearWorkName(const char* work) {
    struct stat st;
    if (lstat(work, &st) != 0 || S_ISDIR(st.st_mode))
        return true;
    return unlink(work) == 0 || errno == ENOENT;
}

// Gives the work file the target's owner, group and permission bits. The
// bits come after the owner: a change of owner clears the set-id bits.
bool TakeAttributes(int fd, const struct stat& target) {
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    if ((st.st_uid != target.st_uid || st.st_gid != target.st_gid) &&
        fchown(fd, target.st_uid, target.st_gid) != 0)
        return false;
    return fchmod(fd, target.st_mode & 07777) == 0;
}

} // namespace

int CreateWork(const char* target, const char* work, mode_t newMode, bool exactMode) {
    if (!target || !work || !*target || !*work) {
        errno = ENOENT;
        return -1;
    }
    if (const int refused = steps::Before((std::string("replace ") + target).c_str())) {
        errno = refused;
        return -1;
    }
    if (!ClearWorkName(work))
        return -1;
    const int fd = open(work, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, newMode);
    if (fd < 0)
        return -1;
    struct stat st;
    bool ok = true;
    if (stat(target, &st) == 0)
        ok = S_ISREG(st.st_mode) ? TakeAttributes(fd, st) : true;
    else if (exactMode)
        ok = fchmod(fd, newMode & 07777) == 0;
    if (!ok) {
        const int err = errno;
        close(fd);
        unlink(work);
        errno = err;
        return -1;
    }
    return fd;
}

std::FILE* OpenWork(const char* target, const char* work, const char* mode, mode_t newMode,
                    bool exactMode) {
    const int fd = CreateWork(target, work, newMode, exactMode);
    if (fd < 0)
        return nullptr;
    std::FILE* const f = fdopen(fd, mode ? mode : "w");
    if (!f) {
        const int err = errno;
        close(fd);
        unlink(work);
        errno = err;
    }
    return f;
}

bool Finish(std::FILE* out) {
    if (!out) {
        errno = EBADF;
        return false;
    }
    errno = 0;
    bool ok = std::fflush(out) == 0 && !std::ferror(out);
    int err = ok ? 0 : (errno != 0 ? errno : EIO);
    if (ok && fsync(fileno(out)) != 0) {
        ok = false;
        err = errno;
    }
    if (std::fclose(out) != 0 && ok) {
        ok = false;
        err = errno != 0 ? errno : EIO;
    }
    if (!ok)
        errno = err;
    return ok;
}

bool Finish(int fd) {
    if (fd < 0) {
        errno = EBADF;
        return false;
    }
    bool ok = fsync(fd) == 0;
    int err = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok)
        errno = err;
    return ok;
}

bool Commit(const char* work, const char* target) {
    return std::rename(work, target) == 0;
}

void Abandon(const char* work) {
    const int err = errno;
    if (work)
        (void)unlink(work);
    errno = err;
}

bool Replace(const char* target, const char* work, std::string_view text, mode_t newMode,
             bool exactMode) {
    const int fd = CreateWork(target, work, newMode, exactMode);
    if (fd < 0)
        return false;
    if (!fdwrite::WriteAll(fd, text.data(), text.size())) {
        const int err = errno;
        close(fd);
        errno = err;
        Abandon(work);
        return false;
    }
    if (!Finish(fd) || !Commit(work, target)) {
        Abandon(work);
        return false;
    }
    return true;
}

} // namespace safewrite
