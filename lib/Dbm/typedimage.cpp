// The image of a typed-store handle: its header, the coding of runs at the
// handle's position, the walk over its records, and the finding and removal
// of records by key.
#include "Dbm/typed_private.h"
#include "Dbm/wholestore.h"
#include <zorvo/MemMgr.h>
#include <zorvo/utils.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace dbt {

unsigned char* PlainScratch() {
    // Taken once and kept for the life of the process.
    static unsigned char* pMem = nullptr;
    if (!pMem)
        pMem = static_cast<unsigned char*>(GetMem(kScratchSize));
    return pMem;
}

// Undoes the coding of DbmTPutData. The last byte is stored as it is, and each earlier byte was
// XORed with the plain byte after it, so decoding has to run backwards. For example, plain 0x41
// 0x42 is stored as 0x03 0x42; decoding gives dst[1]=0x42, then dst[0]=0x03^0x42=0x41.
void DecodeRun(const unsigned char* src, unsigned char* dst, int n) {
    if (n <= 0)
        return;
    dst[n - 1] = src[n - 1];
    for (int i = n - 1; i >= 1; --i)
        dst[i - 1] = static_cast<unsigned char>(src[i - 1] ^ dst[i]);
}

// A head is a 2-byte RecLen (swapped when flSwap is set). For a typed image a 2-byte KeyLen
// follows in the same order. For a plain image the whole body is coded, and KeyLen is read
// unswapped from its first two decoded bytes. RecLen must be at least 2 so that the body can hold
// KeyLen. For example, RecLen 10 at offset 100 needs ImageSize of at least 112.
bool ReadHead(const DbTHandle* h, int offset, unsigned char* body, Head& head) {
    const auto* const image = reinterpret_cast<const unsigned char*>(h->pImage);
    if (offset < 0 || offset + 2 > h->ImageSize)
        return false;
    head.RecLen = dbm::Read16(image + offset, h->flSwap != 0);
    if (offset + 2 + head.RecLen > h->ImageSize || head.RecLen < 2)
        return false;
    // body needs room for RecLen bytes, at most 65535, which is kScratchSize.
    if (IsPlain(h)) {
        DecodeRun(image + offset + 2, body, head.RecLen);
        head.KeyLen = dbm::Read16(body, false);
    } else {
        head.KeyLen = dbm::Read16(image + offset + 2, h->flSwap != 0);
    }
    return head.KeyLen >= 1 && head.KeyLen <= head.RecLen - 2;
}

// For a typed image pKey is null, so the key is decoded from Pos, where the walk step left it, and
// Pos moves past it to the data. buf needs KeyLen bytes. strnlen drops the NUL and anything after
// it.
std::string_view WalkKey(DbTHandle* h, const DbTRecord& rec, char* buf) {
    const char* key = rec.pKey;
    if (!IsPlain(h)) {
        DbmTGetData(h, buf, rec.KeyLen);
        key = buf;
    }
    return {key, strnlen(key, rec.KeyLen)};
}

// Returns 1 when any record was removed. With prefixlen 0 the key must match exactly, NUL
// included. With prefixlen above 0, keys whose first prefixlen bytes match are removed.
int RemoveRecords(DbTHandle* h, const char* key, int prefixlen) {
    if (!h || !h->pImage || !key || !*key)
        return 0;
    const std::size_t prefix = prefixlen > 0 ? static_cast<std::size_t>(prefixlen) : 0;
    const std::size_t k = std::strlen(key) + 1;
    if (prefix == 0) {
        // Most stores replace a key they do not hold yet: the index tells.
        int cutAt = -1;
        // If the key is absent, the image is still cut at the damaged record that a walk would
        // have stopped at, just as the walk below would do.
        if (IndexLookup(h, std::string_view(key, k), &cutAt) < 0) {
            if (cutAt >= 0) {
                h->ImageSize = cutAt;
                IndexCut(h);
            }
            return 0;
        }
    }
    std::vector<char> buf;
    DbTRecord rec{};
    int removed = 0;
    // After a removal the tail is moved down and NextRec is set back to start, so the next step
    // reads the record that followed. For example, a record at 16 with RecLen 10 is removed and
    // the record at 28 moves to 16.
    for (DbTRecord* r = WalkDbTRecords(h, &rec, 0); r; r = WalkDbTRecords(h, &rec, 1)) {
        const bool qualifies = prefix == 0 ? rec.KeyLen == k : rec.KeyLen >= prefix;
        if (!qualifies)
            continue;
        const char* recKey = rec.pKey;
        if (!IsPlain(h)) {
            buf.resize(rec.KeyLen);
            DbmTGetData(h, buf.data(), rec.KeyLen);
            recKey = buf.data();
        }
        if (!dbm::KeyMatches(recKey, rec.KeyLen, key, prefix))
            continue;
        // After a step, NextRec is start+2+RecLen, so this gives the start of the record just
        // read.
        const int start = h->NextRec - 2 - rec.RecLen;
        std::memmove(h->pImage + start, h->pImage + h->NextRec,
                     static_cast<std::size_t>(h->ImageSize - h->NextRec));
        h->ImageSize -= 2 + rec.RecLen;
        if (h->RecCount > 0)
            --h->RecCount;
        h->NextRec = start;
        ++removed;
    }
    // The offsets of later records have moved, so the index is dropped; the next lookup rebuilds
    // it.
    if (removed) {
        IndexDrop(h);
        h->flChanged = 1;
        dbm::StampChange(h);
    }
    return removed ? 1 : 0;
}

} // namespace dbt

// DbTUpDate reads the count with atoi from offset 6. The count is cut to 9 characters, and the NUL
// after it stays in place, so the random bytes that fill the rest are never read as digits.
void UpdateHeader(DbTHandle* h) {
    if (!h || !h->pImage)
        return;
    char count[32];
    std::snprintf(count, sizeof count, "%li", h->RecCount);
    count[9] = '\0';
    const int len = std::snprintf(h->pImage, DBT_HEADER_SIZE, "TXDBAA%s", count);
    for (int i = len + 1; i < DBT_HEADER_SIZE; ++i)
        h->pImage[i] = static_cast<char>(std::rand() & 0xff);
}

// The room at Pos must already be reserved; DbmTPutRecord does this through ReserveImage.
void DbmTPutData(DbTHandle* h, const void* src, int n) {
    if (!h || !h->pImage || !src || n < 1)
        return;
    const auto* const s = static_cast<const unsigned char*>(src);
    auto* const d = reinterpret_cast<unsigned char*>(h->pImage) + h->Pos;
    for (int i = 0; i + 1 < n; ++i)
        d[i] = static_cast<unsigned char>(s[i] ^ s[i + 1]);
    d[n - 1] = s[n - 1];
    h->Pos += n;
}

void DbmTGetData(DbTHandle* h, void* dst, int n) {
    if (!h || !h->pImage || !dst || n <= 0)
        return;
    dbt::DecodeRun(reinterpret_cast<const unsigned char*>(h->pImage) + h->Pos,
                   static_cast<unsigned char*>(dst), n);
    h->Pos += n;
}

// cont 0 starts again at the first record, after the header for a typed image. A damaged record
// shortens ImageSize to its offset, so later appends go there.
DbTRecord* WalkDbTRecords(DbTHandle* h, DbTRecord* rec, int cont) {
    if (!h || !h->pImage || !rec)
        return nullptr;
    const bool plain = dbt::IsPlain(h);
    unsigned char* const scratch = plain ? dbt::PlainScratch() : nullptr;
    if (plain && !scratch)
        return nullptr;
    if (!cont)
        h->NextRec = dbt::FirstRecord(h);
    if (h->NextRec >= h->ImageSize)
        return nullptr;
    const int start = h->NextRec;
    dbt::Head head{};
    if (!dbt::ReadHead(h, start, scratch, head)) {
        // A damaged record: the image ends before it.
        h->Pos = start;
        h->ImageSize = start;
        dbt::IndexCut(h);
        return nullptr;
    }
    rec->RecLen = head.RecLen;
    rec->KeyLen = head.KeyLen;
    rec->pKey = plain ? reinterpret_cast<char*>(scratch + 2) : nullptr;
    // A plain record is decoded whole into scratch, and Pos skips it. For a typed record, Pos
    // stops after the KeyLen field, at the coded key. For example, a record at 16 with RecLen 20
    // gives Pos 20 and NextRec 38.
    h->Pos = start + 2 + (plain ? head.RecLen : 2);
    h->NextRec = start + 2 + head.RecLen;
    return rec;
}

// The index finds the offset, and one continued walk step reads the head there. On absence NextRec
// is set to the end, so a continued walk stops at once.
int FindTRecord(DbTHandle* h, const char* key, DbTRecord* rec) {
    if (!h || !h->pImage || !key || !*key || !rec)
        return 0;
    const std::size_t k = std::strlen(key) + 1;
    int cutAt = -1;
    const int offset = dbt::IndexLookup(h, std::string_view(key, k), &cutAt);
    if (offset < 0) {
        if (cutAt >= 0) {
            h->ImageSize = cutAt;
            dbt::IndexCut(h);
        }
        h->NextRec = h->ImageSize;
        return 0;
    }
    h->NextRec = offset;
    if (!WalkDbTRecords(h, rec, 1))
        return 0;
    // The key has been read: the position is at the coded data.
    if (!dbt::IsPlain(h))
        h->Pos += rec->KeyLen;
    return 1;
}

// After a removal the area is shrunk to ImageSize, or freed when nothing is left. RemoveRecords
// has already dropped the index.
int PurgeTRecord(DbTHandle* h, const char* key, int prefixlen) {
    if (!h || !h->pImage || !key || !*key)
        return 0;
    dbt::Reload(h);
    const int removed = dbt::RemoveRecords(h, key, prefixlen);
    if (removed && h->ImageSize <= 0) {
        PutMem(h->pImage);
        h->pImage = nullptr;
        h->ImageSize = 0;
        StateOf(h)->ImageRoom = 0;
    } else if (removed) {
        // A failed shrink keeps the larger area.
        if (void* const p = AdjustMem(h->pImage, h->ImageSize)) {
            h->pImage = static_cast<char*>(p);
            StateOf(h)->ImageRoom = h->ImageSize;
        }
    }
    return removed;
}

namespace dbt {

bool ImageUnread(const DbTHandle* h) {
    return StateOf(h)->flUnread != 0;
}

void DropImage(DbTHandle* h) {
    PutMem(h->pImage);
    h->pImage = nullptr;
    h->ImageSize = 0;
    StateOf(h)->ImageRoom = 0;
}

bool NewHeaderImage(DbTHandle* h) {
    h->pImage = static_cast<char*>(GetMem(DBT_HEADER_SIZE));
    if (!h->pImage)
        return false;
    h->ImageSize = StateOf(h)->ImageRoom = DBT_HEADER_SIZE;
    return true;
}

// This goes through PurgeTRecord, so it reloads first unless DBT_KEEPIMAGE is set. A length of 0
// or less removes only the exact key.
int RemoveWithPrefix(DbTHandle* h, const char* prefix, int length) {
    return PurgeTRecord(h, prefix, length);
}

} // namespace dbt
