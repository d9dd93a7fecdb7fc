// Writing a run of bytes to a descriptor whole: again after an interruption
// by a signal, and on after a short write, until every byte is written or a
// write fails.
#pragma once

#include <cstddef>

namespace fdwrite {

// Writes the size bytes of data to fd. Returns true when all were written;
// false when a write failed (errno says why) or wrote nothing, and the rest
// is then left unwritten.
bool WriteAll(int fd, const char* data, std::size_t size);

} // namespace fdwrite
