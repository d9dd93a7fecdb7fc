// The installer as the sandboxed tests run it: an install site made from a
// package tree by the site builder, a run of its program with arguments,
// answers and LANG, copies of sleep standing for the package's running
// programs, and the texts the installer shows, taken from its English message
// table and formatted as the installer formats them.
#pragma once

#include "child.h"
#include "setup.h"

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// The install site, its program and the installer's run log.
inline const std::string kSite = "/srv/site";
inline const std::string kSetup = kSite + "/setup";
inline const std::string kLog = "/tmp/setup.log";

// Makes the install site kSite afresh from the package tree `tree` with the
// site builder (quiet, the built installer as its program, then `options`);
// a failure is a fatal failure of the test.
void BuildSite(const std::string& tree, const std::vector<std::string>& options = {});

// Who runs the installer: root, or nobody through setpriv.
enum class SetupUser { Root, Nobody };

// Runs the site's installer from the site's directory with the arguments,
// `input` as its answers and LANG set to `lang` (unset when null).
ChildResult RunSetup(const std::vector<std::string>& args, std::string_view input = {},
                     const char* lang = nullptr, SetupUser user = SetupUser::Root);

// Copies of sleep running for 300 seconds as /srv/bin/NAME, for the package's
// programs; killed at the end of its scope.
class RunningPrograms {
public:
    RunningPrograms() = default;
    ~RunningPrograms();
    RunningPrograms(const RunningPrograms&) = delete;
    RunningPrograms& operator=(const RunningPrograms&) = delete;

    pid_t Start(const std::string& name);

private:
    std::vector<pid_t> started_;
};

// Text n of the English table, formatted with the arguments.
template <typename... A> std::string SetupText(int n, A... args) {
    return Format(NLS_ENGLISH[n], args...);
}

// The last line of a run that ended with outcome text n (a refusal, an
// early end): it names the run log.
inline std::string Ending(int n) {
    return SetupText(n, kLog.c_str());
}

// The summary of an installation in `where` with the count of warnings.
inline std::string Summary(const std::string& where, int warnings) {
    return SetupText(SETUP_TEXT_SUMMARY, where.c_str(), warnings, kLog.c_str());
}

// Before the list of running programs, and the question after it.
inline const std::string kRunning = NLS_ENGLISH[SETUP_TEXT_PROGRAMS_RUNNING];
inline const std::string kQuestion =
    std::string(NLS_ENGLISH[67]) + NLS_ENGLISH[68] + NLS_ENGLISH[69] + NLS_ENGLISH[70];

// What the installer shows while the program `name` with process id pid
// runs: the list and the question.
inline std::string RunningQuestion(const std::string& name, pid_t pid) {
    return kRunning + name + " ( " + std::to_string(pid) + " )\n\n" + kQuestion;
}
