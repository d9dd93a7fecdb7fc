// What stands behind a store that lacks a message: the same store in English,
// then the built-in English texts. A message that the chosen language's store
// lacks, or a language without a store, thus still reads in English.
#include "NlsUtils/nls_private.h"
#include <zorvo/MemMgr.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kEnglish[] = "en_US";
constexpr char kCoreStore[] = "CoreString";

// A store that NlsOpenDB opened, known by its handle and its path; the
// English store of the same name (none for an English one), opened on
// first use.
struct Opened {
    const DbTHandle* handle;
    std::string path;
    std::string englishPath; // empty: the store is English itself
    DbTHandle* english = nullptr;
};

std::vector<Opened> opened;
DbTHandle* coreEnglish = nullptr; // the English core store of the tool directory

bool IsEnglish(const char* lang) {
    return std::strncmp(lang, kEnglish, sizeof kEnglish - 1) == 0;
}

// The handle of the store at path, opened once (again when the path changed,
// as it does when the program moves its tool directory).
DbTHandle* OpenOnce(DbTHandle*& h, const std::string& path) {
    if (h && h->pName && path == h->pName)
        return h;
    DbTClose(h);
    h = DbTOpen(path.c_str(), 0);
    return h;
}

} // namespace

namespace nls {

const char* BuiltinText(const char* key) {
    if (!key)
        return nullptr;
    int low = 0;
    int high = BuiltinMessageCount;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        const int order = std::strcmp(BuiltinMessages[mid].key, key);
        if (order == 0)
            return BuiltinMessages[mid].text;
        if (order < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return nullptr;
}

void NoteOpenedStore(const DbTHandle* h, const char* lang, const char* name) {
    if (!h || !h->pName)
        return;
    Opened note{h, h->pName, "", nullptr};
    if (!IsEnglish(lang)) {
        char* const path = StorePath(kEnglish, name);
        note.englishPath = path;
        PutMem(path);
    }
    for (Opened& o : opened)
        if (o.handle == h) {
            DbTClose(o.english);
            o = note;
            return;
        }
    opened.push_back(note);
}

DbTHandle* EnglishStoreOf(const DbTHandle* store) {
    // A handle is known by its address and its path, so that a handle
    // released and made again at the same address is not taken for it.
    for (Opened& o : opened)
        if (store && o.handle == store && store->pName && o.path == store->pName)
            return o.englishPath.empty() ? nullptr : OpenOnce(o.english, o.englishPath);
    char* const path = StorePath(kEnglish, kCoreStore);
    const std::string core = path;
    PutMem(path);
    if (store && (store == coreEnglish || (store->pName && core == store->pName)))
        return nullptr;
    return OpenOnce(coreEnglish, core);
}

} // namespace nls
