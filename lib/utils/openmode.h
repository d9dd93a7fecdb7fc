// The stdio mode of every stream the library opens: the caller's mode with
// "e", so that no descriptor of the library passes to the commands it starts.
#pragma once

#include <string>

inline std::string CloseOnExec(const char* mode) {
    std::string m = mode ? mode : "r";
    if (m.find('e') == std::string::npos)
        m += 'e';
    return m;
}
