// Fetching messages by set and number or by key text, and printing or
// formatting them with arguments.
#include "NlsUtils/nls_private.h"
#include "utils/format.h"
#include <zorvo/MemMgr.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

DbTHandle* pDrvCoreDB = nullptr;
DbTHandle* pPrtHelpDB = nullptr;
char NlsBuf[NLS_BUF_SIZE];

namespace {

char* AppendInt(char* p, int value) {
    unsigned int u = static_cast<unsigned int>(value);
    if (value < 0) {
        *p++ = '-';
        u = 0u - u;
    }
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    while (n > 0)
        *p++ = digits[--n];
    return p;
}

} // namespace

namespace nls {

char ErrorText[] = "Error";
char Scratch[NLS_FETCH_SIZE + 1];

void FormatKey(char* key, int set, int number) {
    char* p = AppendInt(key, set);
    *p++ = '_';
    p = AppendInt(p, number);
    *p = '\0';
}

void CopyText(char* dst, std::size_t size, const char* src, std::size_t n) {
    if (size == 0)
        return;
    const void* const nul = std::memchr(src, '\0', n);
    if (nul)
        n = static_cast<std::size_t>(static_cast<const char*>(nul) - src);
    if (n > size - 1)
        n = size - 1;
    std::memmove(dst, src, n);
    dst[n] = '\0';
}

void CopyBytes(char* dst, std::size_t size, const char* src, std::size_t n) {
    if (size == 0)
        return;
    if (n > size - 1)
        n = size - 1;
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

namespace {

// The text (n bytes before its NUL) of a found message: buffer filled (cut to
// size - 1 characters) and returned, or a saved copy.
char* Hand(char* buffer, std::size_t size, const char* text, std::size_t n) {
    if (!buffer)
        return SaveStr_(text);
    CopyBytes(buffer, size, text, n);
    return buffer;
}

// The record keyed key of store (not null) into buffer or a saved string;
// null when the store lacks it.
char* FromStore(DbTHandle* store, char* buffer, std::size_t size, const char* key) {
    char* data = Scratch;
    const int found = DbmTGetRecordV(store, key, &data, NLS_FETCH_SIZE);
    if (found <= 0)
        return nullptr;
    const auto n = static_cast<std::size_t>(found);
    char* result;
    if (buffer) {
        CopyText(buffer, size, data, n);
        result = buffer;
    } else if (data == Scratch) {
        Scratch[n] = '\0';
        result = SaveStr_(Scratch);
    } else {
        // The pool area of a large record holds a NUL behind its data.
        result = SaveStr_(data);
    }
    if (data != Scratch)
        PutMem(data);
    return result;
}

// Message set/number of store (not null), through the catalogue's cache;
// null when the store lacks it.
char* NumberedFromStore(DbTHandle* store, char* buffer, std::size_t size, int set, int number) {
    const char* text = nullptr;
    std::size_t length = 0;
    switch (CachedMessage(store, set, number, &text, &length)) {
    case Cached::Found:
        return Hand(buffer, size, text, length);
    case Cached::Missing:
        return nullptr;
    case Cached::Unavailable:
        break;
    }
    char key[kKeySize];
    FormatKey(key, set, number);
    return FromStore(store, buffer, size, key);
}

// The built-in English text of key into buffer or a saved string; null when
// there is none.
char* FromBuiltin(char* buffer, std::size_t size, const char* key) {
    const char* const text = BuiltinText(key);
    return text ? Hand(buffer, size, text, std::strlen(text)) : nullptr;
}

// The key itself, for a message that no store and no built-in text holds.
char* Missing(char* buffer, std::size_t size, const char* key, bool numbered) {
    if (buffer)
        CopyText(buffer, size, key, std::strlen(key) + 1);
    return numbered ? SaveStr_(key) : const_cast<char*>(key);
}

} // namespace

char* FetchKey(DbTHandle* store, char* buffer, std::size_t size, const char* key, bool numbered) {
    if (store)
        if (char* const text = FromStore(store, buffer, size, key))
            return text;
    if (DbTHandle* const english = EnglishStoreOf(store))
        if (char* const text = FromStore(english, buffer, size, key))
            return text;
    if (char* const text = FromBuiltin(buffer, size, key))
        return text;
    return Missing(buffer, size, key, numbered);
}

char* FetchNumbered(DbTHandle* store, char* buffer, std::size_t size, int set, int number) {
    if (store)
        if (char* const text = NumberedFromStore(store, buffer, size, set, number))
            return text;
    if (DbTHandle* const english = EnglishStoreOf(store))
        if (char* const text = NumberedFromStore(english, buffer, size, set, number))
            return text;
    char key[kKeySize];
    FormatKey(key, set, number);
    if (char* const text = FromBuiltin(buffer, size, key))
        return text;
    return Missing(buffer, size, key, true);
}

void ReleaseText(char* text, const char* key) {
    if (text && text != ErrorText && text != key)
        PutMem(text);
}

} // namespace nls

char* NlsFetchString(DbTHandle* store, char* buffer, int mode, ...) {
    std::va_list ap;
    va_start(ap, mode);
    if (mode == 0 || mode == 3) {
        const int set = va_arg(ap, int);
        const int number = va_arg(ap, int);
        va_end(ap);
        // Set 0 has no keys; without a store only a key with a non-zero set
        // and number is looked up (and not found).
        if (set == 0 || (!store && number == 0))
            return nls::ErrorText;
        // Mode 3 gives a saved text of any size; its buffer is not used.
        return mode == 3 ? nls::FetchNumbered(store, nullptr, 0, set, number)
                         : nls::FetchNumbered(store, buffer, NLS_FETCH_SIZE, set, number);
    }
    const char* const key = mode == 1 || mode == 2 ? va_arg(ap, const char*) : nullptr;
    va_end(ap);
    if (!key)
        return nls::ErrorText;
    if (store)
        return nls::FetchKey(store, buffer, NLS_FETCH_SIZE, key, false);
    // Without a store the English core store and the built-in texts are
    // asked; the shared "Error" when neither has the message.
    char* const text = nls::FetchKey(nullptr, nullptr, 0, key, false);
    if (text == key)
        return nls::ErrorText;
    if (!buffer)
        return text;
    nls::CopyText(buffer, NLS_FETCH_SIZE, text, std::strlen(text) + 1);
    PutMem(text);
    return buffer;
}

void Nlsfprintf(FILE* stream, DbTHandle* store, int set, int number, ...) {
    if (!stream)
        return;
    char key[nls::kKeySize];
    nls::FormatKey(key, set, number);
    char* const text = NlsFetchString(store, nullptr, 1, key);
    // A message that no store and no built-in text holds writes nothing.
    if (text == key)
        return;
    std::va_list ap;
    va_start(ap, number);
    if (stream == stdout || stream == stderr) {
        // The terminal may want the text in UTF-8.
        std::string formatted;
        AppendFormatV(formatted, text, ap);
        NlsPutTerminal(stream, formatted.c_str());
    } else {
        std::vfprintf(stream, text, ap);
    }
    va_end(ap);
    nls::ReleaseText(text, key);
}

void Nlssprintf(char* buffer, DbTHandle* store, int set, int number, ...) {
    if (!buffer)
        return;
    char key[nls::kKeySize];
    nls::FormatKey(key, set, number);
    char* const text = NlsFetchString(store, nullptr, 0, set, number);
    if (text == nls::ErrorText || std::strcmp(text, key) == 0) {
        buffer[0] = '\0'; // no store and no built-in text holds the message
    } else {
        std::va_list ap;
        va_start(ap, number);
        std::vsnprintf(buffer, NLS_BUF_SIZE, text, ap);
        va_end(ap);
    }
    nls::ReleaseText(text, key);
}
