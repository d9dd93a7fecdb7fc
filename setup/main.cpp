// setup: the installer of the print package.
//
//   setup [dir] [install target] [-v] [--dry-run]
//   setup --list | --verify | --uninstall [target] [--dry-run]
//
// dir names the directory in which the work area dir/ZorvoInstall is made
// (/tmp by default), target the directory under which the package is
// installed (the previous installation's, else /usr); -v shows the version.
// --dry-run runs the same in a private copy of the host's files and shows
// what the run would change.
//
// mksite runs "setup --check-package-list FILE" to check a package list with
// the installer's own reader and rules (findings on standard output); that
// use is not one of an installation and takes none of its start-up.
#include "commandline.h"
#include "dryrun.h"
#include "flow.h"
#include "pkglist.h"

#include <cstring>

namespace {

int RunInstaller(int argc, char** argv) {
    if (IsRecordOption(argc, argv))
        return RunRecordOption(argc, argv);
    SetupStartUp(argc, argv);
    RunInstallation();
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--check-package-list") == 0)
        return CheckPkgListFile(argv[2]);
    if (TakeDryRunOption(argc, argv))
        return RunDryRun(argc, argv, RunInstaller);
    return RunInstaller(argc, argv);
}
