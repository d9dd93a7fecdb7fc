// The texts of an install site the installer reads before it runs anything:
// the disks file's names for the copy and the joining, and the checksum file
// of the pieces. The first line of the input is the checksum file's first
// line, the whole input is also read as a disks file.
#include "setup.h"
#include "utils/shellword.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// A name of the disks file is never empty and never the stop word. It holds
// a delimiter only through the tokenizer's escapes ("\t", "\ "), and such a
// name is one the installer refuses before any command line carries it.
void CheckName(std::string_view name) {
    if (name.empty() || name == "end_of_list")
        __builtin_trap();
    if (name.find_first_of(SETUP_NAME_DELIMS) != name.npos && shellword::IsPlain(name))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The disks file reaches the installer as a C string.
    const std::string disks(text.substr(0, text.find('\0')));
    for (const std::string& name : DisksCopyNames(disks))
        CheckName(name);
    for (const std::string& piece : DisksPieceNames(disks)) {
        CheckName(piece);
        if (!piece.starts_with("pkg_tar.") && !piece.starts_with("PKG_TAR."))
            __builtin_trap();
    }

    const ChecksumList list = ParseChecksums(text);
    if (list.badLine != 0 && !list.sums.empty())
        __builtin_trap();
    for (const auto& [name, hex] : list.sums) {
        if (name.find('\n') != name.npos || hex.size() != 64 ||
            hex.find_first_not_of("0123456789abcdef") != hex.npos)
            __builtin_trap();
    }
    return 0;
}
