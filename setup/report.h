// The report of a run for programs that drive the installer (--report FILE):
// one JSON object, written when the run ends, whatever the end: what came
// of the run, the versions before and after, the target, how many entries
// the run created, changed, removed and kept, the warnings it logged, the
// command that failed and the run log's path. Its format is in setup(1) and
// setup-report.schema.json.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Where the report goes (null: no report).
void SetReportFile(const char* path);

// What the installation record saw of the run: set by FinishRecord and by
// the removal of the package.
struct RunChanges {
    bool finished = false;         // the record was written afresh at the end of the run
    bool earlier = false;          // an earlier installation's record was there
    std::string versionBefore;     // its version, when it names one
    int created = 0;               // entries of the record that are new
    int changed = 0;               // entries that are there in both, but differ
    int removed = 0;               // entries removed
    std::vector<std::string> kept; // files kept for the administrator (NAME.new or NAME.save)
    bool undone = false;           // the run ended early and undid every change it had made
    // The entries counted above, by path (what a dry run shows as its plan).
    std::vector<std::string> createdPaths, changedPaths, removedPaths;
};
RunChanges& ChangesOfTheRun();

// Writes the report, when one was asked for: outcome is one of installed,
// upgraded, unchanged, removed, refused, failed; status the run's exit
// status; target the application directory (empty: none).
void WriteReport(const char* outcome, int status, const std::string& target);
// Puts text into the report file, safely; a failure is told on standard
// error with the file's name.
void WriteReportFile(const std::string& file, const std::string& text);

// A dry run's report adds "dry_run": true and "plan", the paths the run
// would create, change and remove, and has no run log (it went with the
// private copy). It goes to the descriptor of the dry run, whether or not a
// report file was named. DryRunRefusalReport is the report of a dry run
// for which no private copy could be made; PrintPlan shows the plan of the
// report written on standard output.
std::string DryRunRefusalReport();
void PrintPlan();

// A text as a JSON string, quotes included: control characters escaped,
// bytes that are not UTF-8 as the characters of ISO 8859-1 they would be.
std::string JsonString(std::string_view text);
