// What the typed store keeps in a handle beside the fields programs see.
// Every handle DbTOpen makes is a DbTState; the extra fields are cleared with
// the image.
#pragma once

#include <zorvo/Dbm.h>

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
