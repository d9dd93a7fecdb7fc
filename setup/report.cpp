// The report of a run (--report FILE): one JSON object written through the
// library's safe replacement, so that a reader never sees half of it.
#include "report.h"
#include "dryrun.h"
#include "globals.h"
#include "messages.h"
#include "utils/console.h"
#include "utils/fdwrite.h"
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

// The report's path, made absolute by SetReportFile; empty means no report file is written outside
// a dry run.
std::string gReportFile;
// Filled through ChangesOfTheRun by the record's finish and by removal; ReportText and PrintPlan
// only read it.
RunChanges gChanges;
bool gPlanMade = false; // a dry run's report was written: PrintPlan shows it

// The length of the UTF-8 sequence at text[i], or 0 when it is none.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte fixes the length: 0xc2–0xdf gives 2, 0xe0–0xef gives 3, 0xf0–0xf4 gives 4;
    // continuation bytes 0x80–0xbf, 0xc0, 0xc1 and 0xf5 and above give 0. For example "é" as c3 a9
    // gives 2.
    const std::size_t n = c >= 0xf0 && c <= 0xf4  ? 4
                          : c >= 0xe0             ? 3
                          : c >= 0xc2 && c < 0xe0 ? 2
                                                  : 0;
    // A sequence cut off by the end of the text counts as none, so JsonString escapes its lead
    // byte alone.
    if (n == 0 || i + n > text.size())
        return 0;
    // Every following byte must have the form 10xxxxxx; "c3 41" gives 0.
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
    // A null pointer becomes the JSON literal null, not an empty string.
    return text ? JsonString(text) : "null";
}

// The warning lines of this run: the run log is started afresh by every run.
std::vector<std::string> WarningLines() {
    std::vector<std::string> lines;
    // When the log cannot be opened the loop reads nothing and the warnings are an empty array.
    std::ifstream in(RunLogPath(), std::ios::binary);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("WARNING_MSG:"))
            lines.push_back(line);
    return lines;
}

} // namespace

void SetReportFile(const char* path) {
    // A null path clears any earlier report file.
    gReportFile = path ? path : "";
    // The run changes its directory before it ends: a relative name is taken
    // from where the installer was started.
    if (!gReportFile.empty() && gReportFile[0] != '/') {
        // When getcwd fails, for instance on a directory name longer than the buffer, the name
        // stays relative.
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
        // Taken as unsigned so that bytes from 0x80 up compare as such and snprintf prints two hex
        // digits.
        const auto c = static_cast<unsigned char>(text[i]);
        char code[8];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            std::snprintf(code, sizeof code, "\\u%04x", c);
            out += code;
        } else if (c >= 0x80) {
            // A whole valid sequence is copied as it is and i skips past it, so the ++i below is
            // bypassed.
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

namespace {

// The dry run's keys behind the others: the flag and the plan.
std::string PlanKeys(const RunChanges& c) {
    // Begins with a comma because it follows the last key of the object, which keeps the JSON
    // valid.
    return ",\n  \"dry_run\": true,\n  \"plan\": {\"create\": " + JsonArray(c.createdPaths) +
           ", \"change\": " + JsonArray(c.changedPaths) +
           ", \"remove\": " + JsonArray(c.removedPaths) + "}";
}

std::string ReportText(const char* outcome, int status, const std::string& target) {
    const SysCmdRun& run = *GetSysCmdRun();
    const RunChanges& c = gChanges;
    // Only these three outcomes leave this installer's version in place.
    const bool installs = std::strcmp(outcome, "installed") == 0 ||
                          std::strcmp(outcome, "upgraded") == 0 ||
                          std::strcmp(outcome, "unchanged") == 0;
    const std::string before = c.versionBefore.empty() ? "null" : JsonString(c.versionBefore);
    // version_after is the installer's own version after an installation, null after a removal,
    // and for refused or failed the version found before.
    const std::string after = installs                               ? JsonString(SETUP_VERSION)
                              : std::strcmp(outcome, "removed") == 0 ? "null"
                                                                     : before;
    const bool dry = IsDryRun();
    return "{\n  \"outcome\": " + JsonString(outcome) +
           ",\n  \"status\": " + std::to_string(status) + ",\n  \"version_before\": " + before +
           ",\n  \"version_after\": " + after +
           ",\n  \"target\": " + (target.empty() ? "null" : JsonString(target)) +
           ",\n  \"created\": " + std::to_string(c.created) +
           ",\n  \"changed\": " + std::to_string(c.changed) +
           ",\n  \"removed\": " + std::to_string(c.removed) +
           ",\n  \"kept\": " + JsonArray(c.kept) +
           ",\n  \"warnings\": " + JsonArray(WarningLines()) +
           ",\n  \"failed_command\": " + JsonOrNull(run.pFailedCommand) +
           ",\n  \"failure\": " + JsonOrNull(run.pFailure) +
           ",\n  \"run_log\": " + (dry ? "null" : JsonString(RunLogPath())) +
           (c.undone ? ",\n  \"undone\": true" : "") + (dry ? PlanKeys(c) : "") + "\n}\n";
}

} // namespace

void WriteReport(const char* outcome, int status, const std::string& target) {
    if (IsDryRun()) {
        // Set before the write, so PrintPlan shows the plan even when passing the report on fails.
        gPlanMade = true;
        const int fd = DryRunReportDescriptor();
        const std::string text = ReportText(outcome, status, target);
        if (!fdwrite::WriteAll(fd, text.data(), text.size()))
            std::fprintf(stderr, "%s: cannot pass the report on: %s\n", my_name ? my_name : "setup",
                         std::strerror(errno));
        // The descriptor is closed once the one report has been passed on.
        close(fd);
        return;
    }
    if (!gReportFile.empty())
        WriteReportFile(gReportFile, ReportText(outcome, status, target));
}

void WriteReportFile(const std::string& file, const std::string& text) {
    // The work file sits beside the report and is replaced into it, so a reader sees either the
    // old report or the whole new one.
    const std::string work = file + ".zv-work";
    if (!safewrite::Replace(file.c_str(), work.c_str(), text, 0644, true)) {
        // errno is saved before fprintf can change it.
        const int err = errno;
        std::fprintf(stderr, "%s: cannot write the report %s: %s\n", my_name ? my_name : "setup",
                     file.c_str(), std::strerror(err));
    }
}

std::string DryRunRefusalReport() {
    // A default RunChanges gives a plan of three empty arrays.
    const RunChanges none;
    return "{\n  \"outcome\": \"refused\",\n  \"status\": 1,\n  \"version_before\": null,\n"
           "  \"version_after\": null,\n  \"target\": null,\n  \"created\": 0,\n"
           "  \"changed\": 0,\n  \"removed\": 0,\n  \"kept\": [],\n  \"warnings\": [],\n"
           "  \"failed_command\": null,\n  \"failure\": null,\n  \"run_log\": null" +
           PlanKeys(none) + "\n}\n";
}

void PrintPlan() {
    if (!gPlanMade)
        return;
    std::fflush(stdout);
    // The plan starts on a line of its own when the console output so far does not end with a line
    // feed.
    if (console::LastByte() != '\n')
        console::Write(stdout, "\n");
    const RunChanges& c = gChanges;
    SetupSay(SETUP_TEXT_DRY_RUN_PLAN, static_cast<int>(c.createdPaths.size()),
             static_cast<int>(c.changedPaths.size()), static_cast<int>(c.removedPaths.size()));
    // Each path is printed under its mark: + create, ~ change, - remove.
    for (const auto& [mark, paths] :
         {std::pair{"+", &c.createdPaths}, std::pair{"~", &c.changedPaths},
          std::pair{"-", &c.removedPaths}})
        for (const std::string& p : *paths)
            console::Printf(stdout, "  %s %s\n", mark, p.c_str());
    std::fflush(stdout);
}
