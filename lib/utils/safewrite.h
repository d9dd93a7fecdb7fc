// The library's one way to replace a file's content: a work file beside the
// file, made exclusively (never through a planted link), given the file's
// permission bits, owner and group, written, flushed and synced, and then
// renamed over the file in one step. Until the rename the old file stands as
// it was; every failure leaves it so and says why through errno.
#pragma once

#include <cstdio>
#include <string_view>
#include <sys/types.h>

namespace safewrite {

// Creates the work file `work` for a later replacement of `target`. Whatever
// stands at `work` that is not a directory is removed first (a work file left
// behind by an earlier run); the file is then made with
// O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC. When `target` exists it takes the
// target's owner, group and permission bits (set-id bits included); otherwise
// it gets newMode less the umask, or newMode exactly when exactMode is set.
// Returns the descriptor, or -1 with errno set (nothing is left at `work`).
int CreateWork(const char* target, const char* work, mode_t newMode = 0666, bool exactMode = false);

// The same, as a stdio stream opened with `mode` ("w", "wb", "wt").
std::FILE* OpenWork(const char* target, const char* work, const char* mode = "w",
                    mode_t newMode = 0666, bool exactMode = false);

// Flushes, syncs and closes a work stream or descriptor. Returns false, with
// errno set, when anything of it failed; the stream or descriptor is closed
// in every case.
bool Finish(std::FILE* out);
bool Finish(int fd);

// Moves the completed work file over the target (rename). Returns false with
// errno set when it did not happen; the target is then unchanged.
bool Commit(const char* work, const char* target);

// Removes the work file of a replacement that is abandoned (errno is kept).
void Abandon(const char* work);

// The whole replacement of target by text in one call (CreateWork, the text
// written whole, Finish, Commit). Returns false with errno set when a step
// failed; the work file is then gone and the target as it was.
bool Replace(const char* target, const char* work, std::string_view text, mode_t newMode = 0666,
             bool exactMode = false);

} // namespace safewrite
