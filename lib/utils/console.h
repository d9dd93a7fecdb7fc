// The console: standard output and error, which usually show on one
// terminal. The runner's progress dots and every text written after them
// pass through here, so that a program (the installer) can have a report that
// begins with "ERROR" right after a dot start on a line of its own, and its
// last line start on a fresh line, whichever stream carries them.
#pragma once

#include "utils/attributes.h"
#include <zorvo/utils.h>

#include <cstdio>
#include <string_view>

namespace console {

// From now on a report that begins with "ERROR" right after a progress dot
// starts on a line of its own.
void StartReportsOnFreshLines();

// Writes text on stream (standard output or error), first a line feed when
// reports start on fresh lines, text begins with "ERROR" and the last byte
// written was a progress dot. Each stream keeps its own buffering.
void Write(std::FILE* stream, std::string_view text);

// As Write, with the text formatted.
void Printf(std::FILE* stream, const char* fmt, ...) ZV_PRINTF(2, 3);

// The progress dot of a command: "." on standard output, flushed.
void Dot();

// The last byte written through here; a line feed before the first.
char LastByte();

} // namespace console
