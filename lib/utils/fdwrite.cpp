// Writing a run of bytes to a descriptor whole (fdwrite.h).
#include "utils/fdwrite.h"

#include <cerrno>
#include <sys/types.h>
#include <unistd.h>

namespace fdwrite {

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace fdwrite
