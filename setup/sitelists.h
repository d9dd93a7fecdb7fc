// The texts of an install site the installer reads before it runs anything:
// the names of the disks file and the checksum file of the archive's pieces.
// Pure functions of the text; nothing is run.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The disks file's names are split at blanks, tabs and line feeds, for the
// copy and the joining alike; a name the shell would interpret ends the run
// with status 1 before anything is copied or joined.
inline constexpr const char* SETUP_NAME_DELIMS = " \t\n";
// The disks file's names, split at SETUP_NAME_DELIMS up to the stop word
// "end_of_list": for the copy from the site (a line that is exactly the stop
// word ends the list, the stop word inside a line ends only that line) and
// for the joining (the archive's pieces, "pkg_tar." or "PKG_TAR." names).
std::vector<std::string> DisksCopyNames(std::string_view text);
std::vector<std::string> DisksPieceNames(std::string_view text);
// The checksum file's lines ("HEX  NAME" or "HEX *NAME", 64 hex digits, as
// sha256sum writes them; empty lines skipped): piece name -> lower-case hex.
// badLine is the number of the first line that is no checksum line (the
// list is then empty), 0 when every line is one.
struct ChecksumList {
    std::map<std::string, std::string> sums;
    int badLine = 0;
};
ChecksumList ParseChecksums(std::string_view text);
// The same line by line: take(name, lower-case hex) for each checksum line
// up to the first that is none, whose number it returns (0 when all are);
// hex is valid during the call only.
int ForEachChecksum(std::string_view text,
                    const std::function<void(std::string_view name, std::string_view hex)>& take);
