// Foreign files: what the package list would replace outside the
// application directory that belongs to neither this package nor an earlier
// installation of it. An installation refuses to replace such a path unless
// the administrator takes it over on purpose (--force-overwrite).
#pragma once

#include <string>
#include <vector>

// Set by --force-overwrite: foreign paths are taken over (and recorded).
extern char flForceOverwrite;

// What the checked lines of the package list pkg (in the work area) would
// make outside the application directory: files and links (bat launchers,
// links, the files of dirto trees), and directories (dirto trees, makedir),
// in the order the list names them.
struct OutsidePaths {
    std::vector<std::string> files;
    std::vector<std::string> directories;
};
OutsidePaths ListedOutside(const char* pkg);

// The paths outside the application directory that the checked lines of the
// package list pkg (in the work area) would make or replace as files or
// links (bat launchers, links, the files of dirto trees), which stand there
// now and are not in the record of an earlier installation, in the order
// the list names them.
std::vector<std::string> ForeignPaths(const char* pkg);

// Before anything outside the work area changes: each foreign path is named
// on a line of its own and the run ends with status 1 (nothing installed),
// unless flForceOverwrite is set; then their number is kept for the summary.
void RefuseForeignPaths(const char* pkg);
// How many foreign paths this installation took over.
int TakenOver();
