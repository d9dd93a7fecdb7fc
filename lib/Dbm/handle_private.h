// What the typed store keeps in a handle beside the fields programs see, and
// its steps over a handle's records. Every handle DbTOpen makes is a
// DbTState; the extra fields are cleared with the image. The store's own
// files and its keepers' tool (xdb) work through this header.
#pragma once

#include <zorvo/Dbm.h>

#include <cstdint>

struct DbTIndex; // lookup by key of a loaded image (typedindex.cpp)

struct DbTState : DbTHandle {
    DbTIndex* pIndex;          // lookup by key, built on demand, dropped when the image changes
    long FileTimeNs;           // nanoseconds of the modification time of the loaded file
    int ImageRoom;             // bytes of the image's pool area (at least ImageSize)
    char flUnread;             // 1: the file exists but could not be read; nothing is written
    unsigned long ChangeStamp; // new, unique in the run, at every load or change of the image
};

inline DbTState* StateOf(DbTHandle* h) {
    return static_cast<DbTState*>(h);
}
inline const DbTState* StateOf(const DbTHandle* h) {
    return static_cast<const DbTState*>(h);
}

// The head of a record filled by a walk step. After the step, Pos is at the
// coded key (typed image) or past the body (plain image, pKey set).
struct DbTRecord {
    std::uint16_t RecLen;
    std::uint16_t KeyLen;
    char* pKey;
};

// Steps of the typed store over a handle's image.
// The next record head of a walk (cont 0 starts it), or null at its end; a
// record that runs past the image cuts the image before it.
DbTRecord* WalkDbTRecords(DbTHandle* h, DbTRecord* rec, int cont);
// 1 when a record with the key is found, rec filled in; else 0.
int FindTRecord(DbTHandle* h, const char* key, DbTRecord* rec);
// Removes from the image (after the reload) the records with the key
// (prefixlen 0) or whose key begins with its first prefixlen bytes; 1 when
// any was removed. Nothing is written to the file.
int PurgeTRecord(DbTHandle* h, const char* key, int prefixlen);
// 1 when the key begins with an element of prefixes (",a,b,"), else 0.
int TestKeyName(const char* key, const char* prefixes);
