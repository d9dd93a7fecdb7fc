// The installer's runs from an install site, for the sandboxed tests.
#include "setup_runs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// The site builder: the built one, else the one of the source tree.
std::string Mksite() {
    // Looks in the build tree first, so a freshly built builder takes precedence over the copy in
    // the source tree.
    for (const std::string& p : {BinaryDir() + "/bin/mksite", SourceDir() + "/tools/mksite/mksite"})
        if (std::filesystem::exists(p))
            return p;
    // An empty path means neither builder exists; BuildSite turns that into a fatal test failure.
    return "";
}

} // namespace

void BuildSite(const std::string& tree, const std::vector<std::string>& options) {
    const std::string mksite = Mksite();
    ASSERT_FALSE(mksite.empty()) << "no site builder";
    // Removing the old site first means nothing from an earlier test can remain in the new one.
    std::filesystem::remove_all(kSite);
    std::string command = mksite + " -q -p " + BinaryDir() + "/bin/setup";
    for (const std::string& o : options)
        command += " " + o;
    // The builder's standard error goes to a file, and that file's text is printed if the command
    // does not exit with 0.
    command += " " + tree + " " + kSite + " 2>/srv/mksite.err";
    ASSERT_EQ(std::system(command.c_str()), 0)
        << command << ": " << ReadFileText("/srv/mksite.err");
}

ChildResult RunSetup(const std::vector<std::string>& args, std::string_view input, const char* lang,
                     SetupUser user) {
    return RunInChild(
        [&] {
            std::vector<const char*> argv;
            // For Nobody, setpriv becomes argv[0] and runs the installer as uid and gid 65534 with
            // no supplementary groups; for Root the installer path is argv[0].
            if (user == SetupUser::Nobody)
                argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
            // The c_str pointers stay valid up to execv because kSetup and args outlive the
            // child's call.
            argv.push_back(kSetup.c_str());
            for (const std::string& a : args)
                argv.push_back(a.c_str());
            argv.push_back(nullptr);
            if (lang)
                setenv("LANG", lang, 1);
            else
                unsetenv("LANG");
            // Exit statuses 126 (no site directory) and 127 (exec failed) set these failures apart
            // from the installer's own statuses.
            if (chdir(kSite.c_str()) != 0)
                _exit(126);
            execv(argv[0], const_cast<char* const*>(argv.data()));
            _exit(127);
        },
        input);
}

// Each started copy is killed with SIGKILL, so none outlives the test even if it is still within
// its 300 seconds.
RunningPrograms::~RunningPrograms() {
    for (const pid_t pid : started_)
        kill(pid, SIGKILL);
}

pid_t RunningPrograms::Start(const std::string& name) {
    const pid_t pid = StartNamedSleep("/srv/bin/" + name, "300");
    started_.push_back(pid);
    return pid;
}
