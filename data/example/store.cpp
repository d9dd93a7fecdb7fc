// A program that keeps keyed records in a store of its own: the typed store
// settings, which lies at {tool directory}/db/settings.xdb. It writes one
// record, then reads it back through a second handle, as another program
// would, and lists the keys the store holds.
//
//   store DIR queue lp0   ->  queue = "lp0" (4 bytes) in DIR/db/settings.xdb
//                             keys: queue
//
// Exit status: 0 stored and read back, 1 the store could not be written or
// read, 2 a wrong command line.
#include <zorvo/Dbm.h>
#include <zorvo/MemMgr.h>
#include <zorvo/utils.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: store DIR KEY VALUE\n", stderr);
        return 2;
    }
    my_name = SaveStr_(StripPath(argv[0]));
    pToolPath = argv[1]; // the store lies in its db directory, made when missing
    const char* const key = argv[2];
    const char* const value = argv[3];

    // A name without "/" is a store of the tool directory; the handle holds
    // the file's image and writes it back whole on every change.
    DbTHandle* const writer = DbTOpen("settings", 0);
    if (!writer || !DbmTPutRecord(writer, key, value, StrLen(value) + 1)) {
        std::fprintf(stderr, "store: cannot write %s/db/settings.xdb: %s\n", pToolPath,
                     std::strerror(errno));
        return 1;
    }
    DbTClose(writer);

    DbTHandle* const reader = DbTOpen("settings", 0);
    const int size = reader ? DbmTGetRecordSize(reader, key) : 0;
    if (size == 0) {
        std::fprintf(stderr, "store: \"%s\" is not in %s/db/settings.xdb\n", key, pToolPath);
        return 1;
    }
    char* const data = static_cast<char*>(GetMem(size)); // pool memory, ours to release
    DbmTGetRecord(reader, key, data);
    std::printf("%s = \"%s\" (%d bytes) in %s/db/settings.xdb\n", key, data, size, pToolPath);
    PutMem(data);

    char* const keys = DbmTGetRecordList(reader, " ", ""); // null for an empty store
    std::printf("keys:%s\n", keys ? keys : "");
    PutMem(keys);
    DbTClose(reader);
    return 0;
}
