// The record store: keyed records in ".xdb" files under {pToolPath}/db.
//
// Two file formats. A plain file is a run of records, each a 16-bit length
// (host byte order) and a chain-coded body holding the key length (16-bit,
// host order), the key with its NUL and the data. A typed file starts with a
// 16-byte header ("TXDBAA", the record count in decimal, a NUL, random filler)
// followed by records of a big-endian record length, a big-endian key length,
// the chain-coded key with its NUL and the chain-coded data. Chain coding:
// e[i] = p[i] ^ p[i+1], the last byte unchanged.
//
// Files are never changed in place: a changed database is written whole to
// {name}.xdb_new, which is then moved over {name}.xdb.
//
// A database's name: a name that holds a "/" or begins with "." is a path,
// relative to the current directory unless it begins with "/"; ".xdb" is
// added when the name holds no "." at all. The database is read from and
// written to that file, its work file {path}_new beside it; its directory
// must exist. Any other name is the file {pToolPath}/db/{name}.xdb; the
// directory {pToolPath}/db is made (0777 less the umask) by the first change
// when it is missing, the tool directory itself never. A new database file
// gets 0666 less the umask; a rewritten one keeps its mode, owner and group.
//
// Two interfaces: the Dbm... operations work on a plain file by name, opening
// and scanning it on each call; the DbT.../DbmT... operations keep the whole
// file as an image in a DbTHandle, reload it when the file changes and write
// it back whole. Strings and lists returned are pool memory (MemMgr.h), owned
// by the caller: strings are released with PutMem, lists with
// DbmFreeDbLinkList.
#pragma once

#include <cstdint>
#include <cstdio>

// The library exports the names declared here, and only those (it is built
// with hidden visibility).
#pragma GCC visibility push(default)

// The tool directory under which "db" lies; set by the using program.
extern char* pToolPath;

// ---------------------------------------------------------------------------
// Limits of the record files.

inline constexpr int DBM_MAX_REC_LEN = 65527; // largest body the readers read back
inline constexpr int DBT_MAX_KEY_LEN = 4096;  // largest typed key, its NUL included

// ---------------------------------------------------------------------------
// Keyed records in plain files.

// A node of a record list: pKey holds the key with its NUL followed by the
// data, pData points just after the key's NUL.
struct DbLink {
    DbLink* pNext;
    char* pKey;
    char* pData;
    std::int32_t DataSize;
};

// 1 when the record was stored (replacing a record with the same key), else
// 0. A record whose body (2 + key + NUL + data) exceeds 65527 bytes is
// refused, and so is a store into a database that exists but cannot be read.
// A store directory {tool}/db that cannot be made, or a work file that cannot
// be written, gives 0 too (reported on standard error, the runner's warning
// in the run log): no store operation ends the process.
char DbmPutRecord(const char* name, const char* key, const void* data, int length);
// 1 when the file was rewritten without the record (also when it was absent).
char DbmDeleteRecord(const char* name, const char* key);
// Drops every record whose key begins with prefix; 1 once the old and the new
// file were open.
int DbmDeleteRecords(const char* name, const char* prefix);
// Copies the data of the record into buffer (which must be large enough:
// DbmGetRecordSize); returns its size, 0 when absent.
int DbmGetRecord(const char* name, const char* key, void* buffer);
// The data of the next record of a walk through the database, one record a
// call, in file order; 0 at the end. The position is one for all databases
// and never goes back, so the walk is made once per process.
int DbmGetNextRecord(const char* name, void* buffer);
int DbmGetRecordSize(const char* name, const char* key);
// sep before every key, term at the end; null when there is no record.
char* DbmGetRecordList(const char* name, const char* sep, const char* term);
// The database names of ./db: "a,b,c" with flag 0, " a b c" otherwise.
char* DbmGetDbList(int flag);
char DbmCopyRecord(const char* name, const char* from, const char* to);
// The records whose key contains substring, in file order.
DbLink* DbmGetDbLinkList(const char* name, const char* substring);
void DbmFreeDbLinkList(DbLink* first);
// Prints the records of ./{name}.db to standard output.
void DumpDbm(const char* name);
void DbmCreate(const char* name, const char* arg);
void DbmDelete(const char* name, const char* arg);

// ---------------------------------------------------------------------------
// Typed record store.

// Image formats (DbType).
inline constexpr int DBT_NEW = 0;   // no file loaded: no image or a fresh header
inline constexpr int DBT_PLAIN = 1; // a plain file
inline constexpr int DBT_TYPED = 2; // a typed file, or a new image with a record

// Mode flags of DbTOpen.
inline constexpr int DBT_KEEPIMAGE = 2;  // never look for a newer file
inline constexpr int DBT_DEFERWRITE = 4; // changes are written by DbmTArchiveDb only

inline constexpr int DBT_HEADER_SIZE = 16;

struct DbTHandle {
    char* pName;    // name or path, a saved string
    char flSwap;    // 1: the 16-bit fields of the image are byte-swapped
    int Mode;       // DBT_KEEPIMAGE, DBT_DEFERWRITE
    char* pImage;   // the file's bytes, or null
    int ImageSize;  // bytes of the image
    long FileTime;  // modification time of the loaded file, 0 if none
    int Pos;        // position of DbmTPutData and DbmTGetData
    int NextRec;    // offset of the record of the next walk step
    long RecCount;  // records of a typed image
    char flChanged; // 1 whenever the image was loaded or changed
    int DbType;     // DBT_NEW, DBT_PLAIN or DBT_TYPED
};

// The handle of the database name (a path or a name under {tool}/db, as
// above); it is returned also when there is no file (DbType DBT_NEW), null
// only for a null name or without pool memory.
DbTHandle* DbTOpen(const char* name, int mode);
// Loads the file when it is newer than the image.
void DbTUpDate(DbTHandle* h);
void DbTClose(DbTHandle* h);
DbTHandle* DbTSetDbType(DbTHandle* h, int type);
// Writes the image to the handle's file (the one it reads) through its work
// file; 1 when written, 0 when not (the store directory or the work file
// could not be made, or the write failed; reported on standard error).
char DbmTArchiveDb(DbTHandle* h);
// 1 when stored (and written, unless DBT_DEFERWRITE). Refuses a key of more
// than 4096 bytes with its NUL and a record body of more than 65527 bytes.
char DbmTPutRecord(DbTHandle* h, const char* key, const void* data, int length);
char DbmTDeleteRecord(DbTHandle* h, const char* key);
int DbmTDeleteRecords(DbTHandle* h, const char* prefix);
// Copies the data of the first record with the key into buffer (large
// enough: DbmTGetRecordSize); returns its size, 0 when absent.
int DbmTGetRecord(DbTHandle* h, const char* key, void* buffer);
// As DbmTGetRecord; when bufsize is smaller than the data, *pbuf is first set
// to a new pool area of the data's size, owned by the caller.
int DbmTGetRecordV(DbTHandle* h, const char* key, char** pbuf, int bufsize);
int DbmTGetRecordSize(DbTHandle* h, const char* key);
char DbmTCopyRecord(DbTHandle* h, const char* from, const char* to);
char* DbmTGetRecordList(DbTHandle* h, const char* sep, const char* term);
// Only the keys that begin with an element of prefixes (",a,b,").
char* DbmTGetRecordListS(DbTHandle* h, const char* prefixes, const char* sep, const char* term);
DbLink* DbmTGetDbLinkList(DbTHandle* h, const char* substring);
// Writes the 16-byte header of a typed image (RecCount, fresh filler) at its
// start.
void UpdateHeader(DbTHandle* h);
// Code n bytes into, or decode n bytes out of, the image at Pos, which then
// moves on by n.
void DbmTPutData(DbTHandle* h, const void* src, int n);
void DbmTGetData(DbTHandle* h, void* dst, int n);

#pragma GCC visibility pop
