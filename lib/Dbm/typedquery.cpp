// Reading the typed store: records by key, lists of keys and of records, and
// the test of a key against a list of prefixes.
#include "Dbm/typed_private.h"
#include <zorvo/MemMgr.h>
#include <zorvo/utils.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Holds any record's data, since data is RecLen-KeyLen-2 bytes, at most 65533.
constexpr int kCopyBufSize = 65536;

// Finds the record with the key after the reload; its data size, or -1 when
// it is absent.
int FindData(DbTHandle* h, const char* key, DbTRecord& rec) {
    // RecLen counts the 2-byte KeyLen field, the key with its NUL, and the data. For example, key
    // "ab" (KeyLen 3) with 5 data bytes gives RecLen 10 and a size of 5.
    dbt::Reload(h);
    if (!FindTRecord(h, key, &rec))
        return -1;
    return rec.RecLen - rec.KeyLen - 2;
}

// Copies the data of the record that FindData found.
void CopyData(DbTHandle* h, const DbTRecord& rec, void* buffer, int size) {
    // For a plain image the decoded body is in the shared scratch, with the data right after the
    // key. For a typed image FindTRecord left Pos at the data. Either way, no other walk may come
    // between FindData and this call.
    if (size <= 0)
        return;
    if (dbt::IsPlain(h))
        std::memcpy(buffer, rec.pKey + rec.KeyLen, static_cast<std::size_t>(size));
    else
        DbmTGetData(h, buffer, size);
}

// Calls visit with every record and its key, in image order, after the
// reload.
template <typename Visit> void ForEachKey(DbTHandle* h, Visit visit) {
    // For a typed image, WalkKey leaves Pos at the data, so visit can read it with DbmTGetData
    // before the next step.
    dbt::Reload(h);
    std::vector<char> buf(dbt::kKeyBufSize);
    DbTRecord rec{};
    for (DbTRecord* r = WalkDbTRecords(h, &rec, 0); r; r = WalkDbTRecords(h, &rec, 1))
        visit(rec, dbt::WalkKey(h, rec, buf.data()), buf.data());
}

// Each key is preceded by sep, and term is added once. For example, keys a and b with sep "," and
// term ";" give ",a,b;". The result is null when no key passes.
char* KeyList(DbTHandle* h, const char* prefixes, const char* sep, const char* term) {
    std::string list;
    bool any = false;
    ForEachKey(h, [&](const DbTRecord&, std::string_view key, const char*) {
        if (prefixes && !TestKeyName(std::string(key).c_str(), prefixes))
            return;
        list += sep;
        list += key;
        any = true;
    });
    if (!any)
        return nullptr;
    list += term;
    return SaveStr_(list.c_str());
}

} // namespace

int DbmTGetRecord(DbTHandle* h, const char* key, void* buffer) {
    if (!h || !key || !buffer)
        return 0;
    DbTRecord rec{};
    const int size = FindData(h, key, rec);
    if (size < 0)
        return 0;
    CopyData(h, rec, buffer, size);
    return size;
}

// The caller's buffer is used when it holds size bytes; otherwise *pbuf points to a new area of
// exactly size bytes.
int DbmTGetRecordV(DbTHandle* h, const char* key, char** pbuf, int bufsize) {
    if (!h || !key || !pbuf)
        return 0;
    DbTRecord rec{};
    const int size = FindData(h, key, rec);
    if (size < 0)
        return 0;
    if (bufsize < size || !*pbuf) {
        char* const area = static_cast<char*>(GetMem(size));
        if (!area)
            return 0;
        *pbuf = area;
    }
    CopyData(h, rec, *pbuf, size);
    return size;
}

// Returns 0 both for an absent key and for empty data.
int DbmTGetRecordSize(DbTHandle* h, const char* key) {
    if (!h || !key)
        return 0;
    DbTRecord rec{};
    const int size = FindData(h, key, rec);
    return size < 0 ? 0 : size;
}

// A source that is absent or has no data gives 0. DbmTPutRecord writes the file unless writes are
// deferred.
char DbmTCopyRecord(DbTHandle* h, const char* from, const char* to) {
    if (!h || !from || !to)
        return 0;
    dbt::Reload(h);
    std::vector<char> buf(kCopyBufSize);
    const int size = DbmTGetRecord(h, from, buf.data());
    return size > 0 ? DbmTPutRecord(h, to, buf.data(), size) : 0;
}

char* DbmTGetRecordList(DbTHandle* h, const char* sep, const char* term) {
    if (!h || !sep || !term)
        return nullptr;
    return KeyList(h, nullptr, sep, term);
}

char* DbmTGetRecordListS(DbTHandle* h, const char* prefixes, const char* sep, const char* term) {
    if (!h || !prefixes || !*prefixes || !sep || !term)
        return nullptr;
    return KeyList(h, prefixes, sep, term);
}

// Each node has one area that holds the key and then its data. Keys match when substring appears
// anywhere in them. A record whose allocation fails is skipped, and the others keep image order
// through tail.
DbLink* DbmTGetDbLinkList(DbTHandle* h, const char* substring) {
    if (!h || !substring)
        return nullptr;
    DbLink* first = nullptr;
    DbLink** tail = &first;
    ForEachKey(h, [&](const DbTRecord& rec, std::string_view key, const char* decoded) {
        if (!std::strstr(std::string(key).c_str(), substring))
            return;
        auto* const node = static_cast<DbLink*>(GetMem(sizeof(DbLink)));
        auto* const area = static_cast<char*>(GetMem(rec.RecLen));
        if (!node || !area) {
            PutMem(node);
            PutMem(area);
            return;
        }
        const int size = rec.RecLen - rec.KeyLen - 2;
        if (dbt::IsPlain(h)) {
            std::memcpy(area, rec.pKey, static_cast<std::size_t>(rec.RecLen) - 2);
        } else {
            std::memcpy(area, decoded, rec.KeyLen);
            DbmTGetData(h, area + rec.KeyLen, size);
        }
        node->pKey = area;
        node->pData = area + rec.KeyLen;
        node->DataSize = size;
        *tail = node;
        tail = &node->pNext;
    });
    return first;
}

// Returns 1 when key begins with any non-empty prefix in the comma-separated list. For example,
// "ab,cd" matches "cdx".
int TestKeyName(const char* key, const char* prefixes) {
    if (!key || !prefixes)
        return 0;
    // The shared tokenizer is used and given back its scan afterwards.
    char* const savedIn = szIn;
    char* const savedTokenIn = szTokenIn;
    int found = 0;
    SetTokenBuf(const_cast<char*>(prefixes));
    for (const char* p = GetToken(nullptr, ","); p && !found; p = GetToken(nullptr, ",")) {
        const std::size_t n = std::strlen(p);
        found = n > 0 && std::strncmp(key, p, n) == 0 ? 1 : 0;
    }
    szIn = savedIn;
    szTokenIn = savedTokenIn;
    return found;
}
