// Shared steps of the record store: the record buffer and the low-level
// routines of the plain record files, file names under the tool directory,
// the host's byte order, 16-bit fields and the checks of a record's size.
#pragma once

#include <zorvo/Dbm.h>
#include <zorvo/utils.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------------------
// Record files: the routines the plain and the typed store share.

inline constexpr int DBM_REC_BUF_SIZE = 65536; // body bytes of a RecBuf

// The in-memory form of a plain record: its length and its body, coded or
// decoded in place. RecLen and the body are adjacent, so that the record is
// written as one item of RecLen + 2 bytes.
struct RecBuf {
    std::uint16_t RecLen;
    unsigned char Body[DBM_REC_BUF_SIZE];
};

// Chain coding of a run of n bytes in place (n < 1 does nothing).
void DbmChainCode(unsigned char* p, int n);
void DbmChainDecode(unsigned char* p, int n);

// The files of a store: a name that holds a "/" or begins with "." is a path
// (".xdb" added when it holds no "."), its work file beside it ({path}_new);
// any other name is {tool}/db/{name}.xdb with the work file
// {tool}/db/{name}.xdb_new.

// Opens the store's file (ext "xdb") or work file (ext "xdb_new") in the
// stdio mode; null at once when the file does not exist or fails to open for
// a reason other than its replacement (WhileReplaced), else after 10 failed
// tries 1 second apart (each failure reported with "ERROR: can't open file,
// %s\n" when report is 1).
FILE* OpenDataBase(const char* name, const char* ext, const char* mode, char report);
// Creates the store's empty work file and opens it "wb": 0666 less the umask
// for a new store, the store file's mode, owner and group for an existing
// one. For a store named without a path, {tool}/db is made first when it is
// missing (mkdir, 0777 less the umask; the tool directory itself never).
// Null with errno on failure (a directory that cannot be made included),
// reported with common_114.
FILE* OpenNewDataBase(const char* name);
// Moves the store's file of extension from over that of extension to
// (nothing when the source is missing).
void RenameDataBase(const char* name, const char* from, const char* to);
// Codes the body in place and writes the record; 1 when written. The body
// stays coded.
int PutData(FILE* fp, RecBuf* rec);
// Reads and decodes one record; 0 at the end of the file or on an error.
int GetData(FILE* fp, RecBuf* rec);
// Copies the records of in to out, leaving out those whose key matches key:
// the whole key (keylen 0) or its first keylen bytes (a prefix). 1 when the
// input was copied to its end, 0 on a write error ("ERROR: Can't write to %s"
// with the name on standard error).
int PurgeRecord(const char* name, FILE* in, FILE* out, const char* key, int keylen);

// The position (0-based) of the record that the next DbmGetNextRecord reads,
// for all databases at once; it never goes back.
extern int Ent2Get;

// ---------------------------------------------------------------------------
// Names, byte order and sizes.

namespace dbm {

inline constexpr std::size_t kPathSize = 4096;

// The store's file for ext "xdb", its work file for "xdb_new" (see above);
// false when a name without a path has no tool directory or the path does
// not fit (the database is then treated as missing).
bool DbPath(char* buf, std::size_t size, const char* name, const char* ext);

// True on a host that stores 32-bit integers with the most significant byte
// first.
bool HostIsBigEndian();
// Whether a store file that failed to open (errno err) may open in a moment:
// it is being replaced (gone between the removal and the rename) or busy.
// Opening retries only then; any other error (no permission, a directory,
// a loop of links) fails at once.
bool WhileReplaced(int err);

inline std::uint16_t Read16(const void* p, bool swap) {
    std::uint16_t v;
    SetVarContent(&v, p, 2, swap ? 1 : 0);
    return v;
}

inline void Write16(void* p, std::uint16_t v, bool swap) {
    SetVarContent(p, &v, 2, swap ? 1 : 0);
}

// Size of the body (key length field, key, NUL, data) of a record; 0 when the
// record would be refused: no data, or a body the readers cannot read back.
inline int BodySize(std::size_t keyLen, int dataLen) {
    if (dataLen <= 0)
        return 0;
    const std::size_t body = 2 + keyLen + static_cast<std::size_t>(dataLen);
    return body > static_cast<std::size_t>(DBM_MAX_REC_LEN) ? 0 : static_cast<int>(body);
}

// The key length field of a decoded plain body.
inline std::uint16_t PlainKeyLen(const RecBuf& rec) {
    return Read16(rec.Body, false);
}

// Whether a record's key (keyLen bytes, NUL included) is the key, or begins
// with the prefix of prefixLen bytes when prefixLen is not 0. A key is only
// read within its own length and the record's.
inline bool KeyMatches(const char* recKey, std::size_t recKeyLen, const char* key,
                       std::size_t prefixLen) {
    if (prefixLen == 0) {
        const std::size_t k = std::strlen(key) + 1;
        return recKeyLen == k && std::memcmp(recKey, key, k) == 0;
    }
    return recKeyLen >= prefixLen && std::memcmp(recKey, key, prefixLen) == 0;
}

// Reports a failed write of a database: "ERROR: Can't write to %s".
void ReportWriteError(const char* name);

// Closes a stream that was written; false when buffered data could not be
// written or the close failed.
bool CloseWritten(FILE* fp);

// Gives the handle's image a new change stamp, unique in the run, so that
// whoever keeps results drawn from an image can tell it is no longer the
// same.
void StampChange(DbTHandle* h);

} // namespace dbm
