// Foreign files at the places the package list would write outside the
// application directory, found after the archive is unpacked in the work
// area and before anything outside it changes.
#include "conflicts.h"
#include "ending.h"
#include "globals.h"
#include "messages.h"
#include "pkglist.h"
#include "record.h"
#include "utils/console.h"
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

char flForceOverwrite = 0;

namespace {

int gTakenOver = 0;

// Whether every version condition of record holds for the host's release.
bool ConditionsHold(const PkgRecord& record, const std::string& release) {
    for (const PkgCondition& condition : record.conditions)
        if (!condition.Complete() ||
            !PkgOperatorHolds(*condition.op, release.compare(*condition.release)))
            return false;
    return true;
}

// The files and links of the tree at source as they would stand below
// dest, and its directories (dest itself first).
void TreeFiles(const std::string& source, const std::string& dest, OutsidePaths& paths) {
    const std::vector<TreeEntry> tree = ReadTree(source);
    if (!S_ISDIR(tree.front().st.st_mode))
        return;
    paths.directories.push_back(dest);
    for (auto e = tree.begin() + 1; e != tree.end(); ++e)
        (S_ISDIR(e->st.st_mode) ? paths.directories : paths.files)
            .push_back(dest + e->path.substr(source.size()));
}

// What the record lists outside the application directory (resolved), and
// the application directory's own entries.
std::set<std::string> Recorded() {
    std::set<std::string> recorded;
    std::vector<RecordEntry> entries;
    if (pAppDir && ReadRecord(pAppDir, entries))
        for (const RecordEntry& e : entries)
            recorded.insert(e.path);
    return recorded;
}

} // namespace

OutsidePaths ListedOutside(const char* pkg) {
    struct utsname host;
    const std::string release = uname(&host) == 0 ? host.release : "";
    const std::string dir = std::string(pZorvoInstallDir) + "/" + pkg;
    OutsidePaths paths;
    ForEachPkgRecord(dir, [&](const PkgRecord& record) {
        if (!record.operand || PkgRecordSkipped(record) || !ConditionsHold(record, release))
            return;
        if (record.command == PkgCommand::DirTo && record.destination)
            TreeFiles(dir + "/" + *record.operand, *record.destination, paths);
        if (record.command == PkgCommand::SymLink)
            paths.files.push_back(*record.operand);
        if (record.command == PkgCommand::MakeDir)
            paths.directories.push_back(*record.operand);
        for (const PkgPair& pair : record.attributes) {
            if (pair.attribute == PkgAttribute::Bat)
                paths.files.push_back("/usr/bin/" + pair.value);
            else if (pair.attribute == PkgAttribute::Link && !pair.value.empty() &&
                     pair.value[0] == '/')
                paths.files.push_back(pair.value);
        }
    });
    return paths;
}

std::vector<std::string> ForeignPaths(const char* pkg) {
    const std::vector<std::string> paths = ListedOutside(pkg).files;
    const std::set<std::string> recorded = Recorded();
    std::vector<std::string> foreign;
    std::set<std::string> seen;
    for (const std::string& p : paths) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode) || recorded.contains(p) ||
            !seen.insert(p).second)
            continue;
        foreign.push_back(p);
    }
    return foreign;
}

void RefuseForeignPaths(const char* pkg) {
    const std::vector<std::string> foreign = ForeignPaths(pkg);
    if (foreign.empty())
        return;
    for (const std::string& p : foreign)
        PutLogMsg("%s: not the package's, %s\n", p.c_str(),
                  flForceOverwrite ? "taken over (--force-overwrite)" : "left as it is");
    if (flForceOverwrite) {
        gTakenOver = static_cast<int>(foreign.size());
        return;
    }
    // Nothing outside the work area has changed: the work area goes too.
    if (chdir("/") == 0)
        SysCmd(CMD_RM_TREE, SYSCMD_WARN, " %s", pZorvoInstallDir);
    if (console::LastByte() != '\n') // after the progress dots
        console::Write(stdout, "\n");
    for (const std::string& p : foreign)
        SetupSay(SETUP_TEXT_FOREIGN_PATH, p.c_str());
    SetForeignCount(static_cast<int>(foreign.size()));
    EndRun(SetupOutcome::ForeignFiles, 1);
}

int TakenOver() {
    return gTakenOver;
}
