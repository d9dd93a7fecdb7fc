// Record files: names under the tool directory, chain coding, opening with
// retries, the new file of a rewrite and its move over the database, and the
// record routines of plain files.
#include "Dbm/dbm_private.h"
#include "utils/pathbuf.h"
#include "utils/safewrite.h"
#include <zorvo/MemMgr.h>
#include <zorvo/utils.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

char* pToolPath = nullptr;

namespace {

constexpr int kOpenTries = 10;

// The four bytes 01 02 03 04 read as one 32-bit integer tell the byte order.
char TLBuf[5] = {1, 2, 3, 4, 0};

// Whether the name of a store is a path: it holds a "/" or begins with ".".
bool IsPathName(const char* name) {
    return name[0] == '.' || std::strchr(name, '/') != nullptr;
}

// Makes the directory {tool}/db of the stores named without a path, when it
// is missing: one mkdir, with 0777 less the umask. The tool directory itself
// is the using program's: when it is missing, nothing is made and errno says
// why. True when the directory exists afterwards.
bool MakeStoreDir() {
    char dir[dbm::kPathSize];
    if (!pToolPath || !*pToolPath) {
        errno = ENOENT;
        return false;
    }
    if (!FormatPath(dir, sizeof dir, "%s/db", pToolPath)) {
        errno = ENAMETOOLONG;
        return false;
    }
    if (mkdir(dir, 0777) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    struct stat st;
    if (stat(dir, &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

} // namespace

namespace dbm {

bool DbPath(char* buf, std::size_t size, const char* name, const char* ext) {
    if (size > 0)
        buf[0] = '\0';
    if (!name || !*name || !ext)
        return false;
    if (IsPathName(name)) {
        // The store's file is the path, ".xdb" added when the name holds no
        // "."; its work file lies beside it, the file's name and "_new".
        const char* const suffix = std::strchr(name, '.') ? "" : ".xdb";
        if (std::strcmp(ext, "xdb") == 0)
            return FormatPath(buf, size, "%s%s", name, suffix);
        if (std::strcmp(ext, "xdb_new") == 0)
            return FormatPath(buf, size, "%s%s_new", name, suffix);
        return FormatPath(buf, size, "%s%s.%s", name, suffix, ext);
    }
    if (!pToolPath)
        return false;
    return FormatPath(buf, size, "%s/db/%s.%s", pToolPath, name, ext);
}

bool WhileReplaced(int err) {
    return err == ENOENT || err == EBUSY || err == EAGAIN || err == EINTR;
}

bool HostIsBigEndian() {
    std::uint32_t v;
    std::memcpy(&v, TLBuf, sizeof v);
    return v == 0x01020304u;
}

void ReportWriteError(const char* name) {
    std::fprintf(stderr, "ERROR: Can't write to %s", name ? name : "");
}

bool CloseWritten(FILE* fp) {
    return safewrite::Finish(fp);
}

} // namespace dbm

void DbmChainCode(unsigned char* p, int n) {
    for (int i = 0; i + 1 < n; ++i)
        p[i] = static_cast<unsigned char>(p[i] ^ p[i + 1]);
}

void DbmChainDecode(unsigned char* p, int n) {
    for (int i = n - 2; i >= 0; --i)
        p[i] = static_cast<unsigned char>(p[i] ^ p[i + 1]);
}

FILE* OpenDataBase(const char* name, const char* ext, const char* mode, char report) {
    char path[dbm::kPathSize];
    if (!mode || !dbm::DbPath(path, sizeof path, name, ext))
        return nullptr;
    if (!FindFile(nullptr, path))
        return nullptr;
    for (int attempt = 1;; ++attempt) {
        if (FILE* const fp = OpenFile(nullptr, path, mode, report == 1 ? 1 : 0))
            return fp;
        const int err = errno;
        if (attempt == kOpenTries || !dbm::WhileReplaced(err)) {
            errno = err;
            return nullptr;
        }
        sleep(1);
    }
}

FILE* OpenNewDataBase(const char* name) {
    char path[dbm::kPathSize];
    char work[dbm::kPathSize];
    if (!dbm::DbPath(path, sizeof path, name, "xdb") ||
        !dbm::DbPath(work, sizeof work, name, "xdb_new"))
        return nullptr;
    // A store named without a path lies in {tool}/db, made here when
    // missing; a store given by its path needs its directory to be there.
    FILE* fp = nullptr;
    if (IsPathName(name) || MakeStoreDir()) {
        // A new store gets 0666 less the umask; a rewritten one keeps its
        // file's mode, owner and group.
        fp = safewrite::OpenWork(path, work, "wb", 0666, false);
    }
    if (!fp) {
        const int err = errno;
        std::fprintf(stderr, common_114, work);
        errno = err;
    }
    return fp;
}

void RenameDataBase(const char* name, const char* from, const char* to) {
    char oldPath[dbm::kPathSize];
    char newPath[dbm::kPathSize];
    if (!dbm::DbPath(oldPath, sizeof oldPath, name, from) ||
        !dbm::DbPath(newPath, sizeof newPath, name, to))
        return;
    if (!safewrite::Commit(oldPath, newPath))
        std::fprintf(stderr, "ERROR: can't replace %s by %s: %s\n", newPath, oldPath,
                     std::strerror(errno));
}

int PutData(FILE* fp, RecBuf* rec) {
    if (!fp || !rec)
        return 0;
    DbmChainCode(rec->Body, rec->RecLen);
    const std::size_t size = static_cast<std::size_t>(rec->RecLen) + 2;
    return std::fwrite(rec, size, 1, fp) == 1 ? 1 : 0;
}

// The whole body is read, whatever its length, so that the reader stays in
// step with the file. A body too short for its key length field, or whose key
// runs past its end, ends the file like a short read.
int GetData(FILE* fp, RecBuf* rec) {
    if (!fp || !rec)
        return 0;
    if (std::fread(&rec->RecLen, 2, 1, fp) != 1)
        return 0;
    const std::size_t n = rec->RecLen;
    if (n == 0 || std::fread(rec->Body, n, 1, fp) != 1)
        return 0;
    DbmChainDecode(rec->Body, static_cast<int>(n));
    if (n < 2)
        return 0;
    const std::size_t keyLen = dbm::PlainKeyLen(*rec);
    return keyLen >= 1 && keyLen <= n - 2 ? 1 : 0;
}

int PurgeRecord(const char* name, FILE* in, FILE* out, const char* key, int keylen) {
    if (!in || !out || !key)
        return 0;
    // The record buffer is large: one per process, not on the stack.
    static RecBuf rec;
    const std::size_t prefix = keylen > 0 ? static_cast<std::size_t>(keylen) : 0;
    while (GetData(in, &rec)) {
        const char* const recKey = reinterpret_cast<const char*>(rec.Body + 2);
        if (dbm::KeyMatches(recKey, dbm::PlainKeyLen(rec), key, prefix))
            continue;
        if (!PutData(out, &rec)) {
            dbm::ReportWriteError(name);
            return 0;
        }
    }
    return 1;
}
