// The report of a run (--report FILE): one JSON object written through the
// library's safe replacement, so that a reader never sees half of it.
#include "report.h"
#include "globals.h"
#include "utils/safewrite.h"
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>
#include <unistd.h>

namespace {

std::string gReportFile;
RunChanges gChanges;

// The length of the UTF-8 sequence at text[i], or 0 when it is none.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = c >= 0xf0 && c <= 0xf4  ? 4
                          : c >= 0xe0             ? 3
                          : c >= 0xc2 && c < 0xe0 ? 2
                                                  : 0;
    if (n == 0 || i + n > text.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80)
            return 0;
    return n;
}

std::string JsonArray(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? ", " : "") + JsonString(items[i]);
    return out + "]";
}

std::string JsonOrNull(const char* text) {
    return text ? JsonString(text) : "null";
}

// The warning lines of this run: the run log is started afresh by every run.
std::vector<std::string> WarningLines() {
    std::vector<std::string> lines;
    std::ifstream in(RunLogPath(), std::ios::binary);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("WARNING_MSG:"))
            lines.push_back(line);
    return lines;
}

} // namespace

void SetReportFile(const char* path) {
    gReportFile = path ? path : "";
    // The run changes its directory before it ends: a relative name is taken
    // from where the installer was started.
    if (!gReportFile.empty() && gReportFile[0] != '/') {
        char here[4096];
        if (getcwd(here, sizeof here))
            gReportFile = std::string(here) + "/" + gReportFile;
    }
}

RunChanges& ChangesOfTheRun() {
    return gChanges;
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        char code[8];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            std::snprintf(code, sizeof code, "\\u%04x", c);
            out += code;
        } else if (c >= 0x80) {
            if (const std::size_t n = Utf8Length(text, i); n > 0) {
                out.append(text.substr(i, n));
                i += n;
                continue;
            }
            std::snprintf(code, sizeof code, "\\u%04x", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    return out + "\"";
}

void WriteReport(const char* outcome, int status, const std::string& target) {
    if (gReportFile.empty())
        return;
    const SysCmdRun& run = *GetSysCmdRun();
    const RunChanges& c = gChanges;
    const bool installs = std::strcmp(outcome, "installed") == 0 ||
                          std::strcmp(outcome, "upgraded") == 0 ||
                          std::strcmp(outcome, "unchanged") == 0;
    const std::string before = c.versionBefore.empty() ? "null" : JsonString(c.versionBefore);
    const std::string after = installs                               ? JsonString(SETUP_VERSION)
                              : std::strcmp(outcome, "removed") == 0 ? "null"
                                                                     : before;
    const std::string text =
        "{\n  \"outcome\": " + JsonString(outcome) + ",\n  \"status\": " + std::to_string(status) +
        ",\n  \"version_before\": " + before + ",\n  \"version_after\": " + after +
        ",\n  \"target\": " + (target.empty() ? "null" : JsonString(target)) +
        ",\n  \"created\": " + std::to_string(c.created) +
        ",\n  \"changed\": " + std::to_string(c.changed) +
        ",\n  \"removed\": " + std::to_string(c.removed) + ",\n  \"kept\": " + JsonArray(c.kept) +
        ",\n  \"warnings\": " + JsonArray(WarningLines()) +
        ",\n  \"failed_command\": " + JsonOrNull(run.pFailedCommand) +
        ",\n  \"failure\": " + JsonOrNull(run.pFailure) +
        ",\n  \"run_log\": " + JsonString(RunLogPath()) + "\n}\n";
    const std::string work = gReportFile + ".zv-work";
    if (!safewrite::Replace(gReportFile.c_str(), work.c_str(), text, 0644, true)) {
        const int err = errno;
        std::fprintf(stderr, "%s: cannot write the report %s: %s\n", my_name ? my_name : "setup",
                     gReportFile.c_str(), std::strerror(err));
    }
}
