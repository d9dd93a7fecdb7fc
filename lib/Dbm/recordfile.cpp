// Record files: names under the tool directory, chain coding, opening with
// retries, the new file of a rewrite and its move over the database, and the
// record routines of plain files.
#include "Dbm/dbm_private.h"
#include "utils/pathbuf.h"
#include "utils/safewrite.h"
#include <zorvo/MemMgr.h>
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

char* pToolPath = nullptr;

namespace {

constexpr int kOpenTries = 10;

// The four bytes 01 02 03 04 read as one 32-bit integer tell the byte order.
char TLBuf[5] = {1, 2, 3, 4, 0};

// The directory of the new file and its name in it: {tool}/db and
// {name}.xdb_new, with any directory part of the name moved into the
// directory, so that a store kept in a subdirectory of "db" gets it made too.
struct NewFilePlace {
    std::string dir;
    std::string file;
};

bool PlaceOfNewFile(const char* name, NewFilePlace& place) {
    if (!pToolPath || !name || !*name)
        return false;
    const std::string_view n(name);
    const std::size_t slash = n.rfind('/');
    place.dir = std::string(pToolPath) + "/db";
    if (slash != std::string_view::npos) {
        place.dir += '/';
        place.dir.append(n.substr(0, slash));
    }
    place.file = std::string(slash == std::string_view::npos ? n : n.substr(slash + 1));
    place.file += ".xdb_new";
    return place.dir.size() + place.file.size() + 1 < dbm::kPathSize;
}

} // namespace

namespace dbm {

bool DbPath(char* buf, std::size_t size, const char* name, const char* ext) {
    if (!pToolPath || !name || !ext) {
        if (size > 0)
            buf[0] = '\0';
        return false;
    }
    return FormatPath(buf, size, "%s/db/%s.%s", pToolPath, name, ext);
}

void EnsureLocalDbDir() {
    if (!FindFile(".", "db"))
        (void)CreateFileMode(SYSCMD_WARN, "./db", nullptr, "777", nullptr, nullptr);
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
    NewFilePlace place;
    char path[dbm::kPathSize];
    char work[dbm::kPathSize];
    if (!PlaceOfNewFile(name, place) || !dbm::DbPath(path, sizeof path, name, "xdb") ||
        !dbm::DbPath(work, sizeof work, name, "xdb_new"))
        return nullptr;
    // The store's directory is made when missing; when it cannot be, the
    // change fails (the runner's warning in the log says why).
    FILE* fp = nullptr;
    if (CreateFileMode(SYSCMD_WARN, place.dir.c_str(), nullptr, nullptr, nullptr, nullptr) == 0) {
        // A new store is made readable and writable by everybody, as the
        // stores are shared; a rewritten one keeps its database's mode, owner
        // and group.
        fp = safewrite::OpenWork(path, work, "wb", 0666, true);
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
