// The message catalogue: the library's menu, prompt and help texts, kept in
// typed record stores (Dbm.h) per language under {pToolPath}/db/{language}/.
//
// A message is found by its key, "set_number" (25_1003 is message 1003 of
// set 25), or by any key text. Sets: 25 menu framework, 30 entry validation
// and help title, 20 help menu, 999 the translation table (message 1).
//
// A message that a store lacks, or a language that has no store, reads in
// English: a fetch asks the store, then the same store in English (for a
// store NlsOpenDB opened in another language; the English core store
// en_US/CoreString for no store or a store opened otherwise), then the
// library's built-in English texts, which hold every message of sets 20, 25,
// 30 and 999. Only a message that none of them holds gives the key text (or
// the shared "Error" where the fetch has no key or no store); the printing
// functions then write nothing.
//
// The language is chosen once per run from LANG and the translation table
// "trans.conf" of the tool directory (or message 999/1 of the English core
// store when that file is missing); see GetDesiredNLSLang.
//
// Texts returned are saved strings (MemMgr.h) owned by the caller, except
// where stated: the shared "Error" text (releasing it does nothing), the
// caller's own key text or buffer, and the static results of NlsCalcStrVal
// and CheckForRedirect.
//
// The catalogue keeps the messages fetched by set and number per store
// handle, for as long as the handle holds the same image: a store that
// reloads (opened without DBT_KEEPIMAGE) still looks at its file before every
// fetch, and any change of the image is seen. The catalogue clears the
// handle's flChanged when it starts keeping the messages of an image.
#pragma once

#include <zorvo/Dbm.h>
#include <zorvo/utils.h>

#include <cstdio>

// The library exports the names declared here, and only those (it is built
// with hidden visibility).
#pragma GCC visibility push(default)

// The tool directory under which "db" and "trans.conf" lie; set by the using
// program (defined by the record store). While it is null the current
// directory stands for it.
extern char* pToolPath;
// The core message store: the menu framework's and the help menu's texts.
extern DbTHandle* pDrvCoreDB;
// The help store in which redirections are looked up.
extern DbTHandle* pPrtHelpDB;
// The chosen language code, fixed by the first GetDesiredNLSLang.
extern char* pNLSLang;

inline constexpr int NLS_BUF_SIZE = 65535;
// Shared buffer into which callers format messages with Nlssprintf.
extern char NlsBuf[NLS_BUF_SIZE];

// The scratch of one fetched record: a caller's buffer of NlsFetchString
// (and the text of CheckForRedirect) receives at most this many bytes, a
// longer message cut to NLS_FETCH_SIZE - 1 characters.
inline constexpr int NLS_FETCH_SIZE = 2048;
// Targets of redirections are shorter than this.
inline constexpr int NLS_REDIRECT_SIZE = 64;
// The normalised translation table holds at most NLS_TABLE_SIZE - 1
// characters: the whole lines that fit.
inline constexpr int NLS_TABLE_SIZE = 8192;
// Messages that NlsGuiStrCvt inserts are cut to NLS_CVT_SCRATCH_SIZE - 1
// characters.
inline constexpr int NLS_CVT_SCRATCH_SIZE = 1024;

// ---------------------------------------------------------------------------
// Fetching.

// The message text, from the store or what stands behind it (see above).
// Modes 0 and 3 take two ints (set, number; set 0 gives no key), modes 1 and
// 2 a key text, other modes nothing (no key). Without a key, with a null store
// and a numbered key whose number is 0, or with a null store and a key text
// that nothing behind it holds: the shared "Error". A message that nothing
// holds: the key text (copied into buffer when given), a saved string for a
// numbered key, the caller's key text otherwise. A found one: buffer filled
// and returned, or a saved copy without buffer. Mode 3 ignores buffer and
// always returns a saved text of any size.
char* NlsFetchString(DbTHandle* store, char* buffer, int mode, ...);
// Writes message set/number formatted with the arguments to stream; nothing
// when no store and no built-in text holds the message.
void Nlsfprintf(FILE* stream, DbTHandle* store, int set, int number, ...);
// Formats message set/number with the arguments into buffer (at most
// NLS_BUF_SIZE bytes, cut beyond); the empty text when no store and no
// built-in text holds the message.
void Nlssprintf(char* buffer, DbTHandle* store, int set, int number, ...);
// src with its k-th "%s" replaced by message set/k of pDrvCoreDB (or what
// stands behind it; nothing for a message that nothing holds), in dest of
// destSize bytes (cut to destSize - 1 characters when longer); returns dest.
char* NlsGuiStrCvt(const char* src, int set, char* dest, int destSize);
// "%08X%08X" of Q = sum of c(i) * i * i and S = sum of c(i) over the bytes of
// text (from 1, 32-bit wrapping), in a static buffer that the next call
// overwrites. A null text counts as empty.
char* NlsCalcStrVal(const char* text);

// ---------------------------------------------------------------------------
// Language and stores.

// The language code (pNLSLang), chosen on the first call: LANG (up to its
// first ".") looked up among the aliases of the translation table, the
// table's Default when no alias line lists it, en_US without a Default or
// without a table.
char* GetDesiredNLSLang();
// The normalised table of the file name in the tool directory, a saved
// string; null when the file cannot be read.
char* ParseTransFile(const char* name);
// Opens {tool}/db/{language}/{name}.xdb with DbTOpen. A missing English store
// is reported ("ERROR:  Could not open English database:  %s\n" on standard
// error) and gives null (fetches from a null store still find the built-in
// English texts); for other languages an empty handle, whose fetches find
// the English store of the same name or the built-in texts.
DbTHandle* NlsOpenDB(const char* name, int mode);

// ---------------------------------------------------------------------------
// Texts for the terminal. The texts are ISO 8859-1; a terminal whose LANG
// names the UTF-8 codeset gets them converted to UTF-8.

// 1 when the codeset after the '.' of lang is UTF-8 (any case, "UTF-8" or
// "utf8", a modifier "@..." behind it allowed), else 0; a null lang gives 0.
int NlsIsUtf8Lang(const char* lang);
// NlsIsUtf8Lang of LANG as it was at the first call; the answer holds for the
// rest of the run (a program that shortens LANG asks before it does).
int NlsTerminalIsUtf8();
// text as the terminal wants it: a saved string, converted to UTF-8 when
// NlsTerminalIsUtf8(), a copy otherwise.
char* NlsTerminalText(const char* text);
// Writes text to stream, converted to UTF-8 when NlsTerminalIsUtf8().
void NlsPutTerminal(FILE* stream, const char* text);

// ---------------------------------------------------------------------------
// Redirections: "$$target.redirect" in a help text names the help record to
// show instead.

// The target of a redirection in text (text is cut in place at the '.' after
// the target), or null.
char* FindRedirect(char* text);
// Overwrites text with the target's help text from pPrtHelpDB (or with the
// target name when the store lacks it; at most NLS_FETCH_SIZE bytes) and
// returns the target in a static buffer; without a help store text stays as
// FindRedirect left it. Null, text unchanged, when text holds no redirection
// or its target has NLS_REDIRECT_SIZE characters or more.
char* CheckForRedirect(char* text);

#pragma GCC visibility pop
