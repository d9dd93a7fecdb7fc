// setup --check-package-list LIST: the checker's findings on a package list
// for mksite, which reports them and answers what they ask of the build host.
#include "pkglist.h"

#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <sys/utsname.h>

namespace {

const char* KindName(PkgFindingKind kind) {
    switch (kind) {
    case PkgFindingKind::Error:
        return "error";
    case PkgFindingKind::Warning:
        return "warning";
    case PkgFindingKind::NeedFile:
        return "file";
    case PkgFindingKind::NeedDirectory:
        return "directory";
    case PkgFindingKind::NeedEntry:
        return "entry";
    case PkgFindingKind::NeedAbsent:
        return "absent";
    case PkgFindingKind::NeedMode:
        return "mode";
    case PkgFindingKind::NeedOwner:
        return "owner";
    case PkgFindingKind::NeedGroup:
        return "group";
    }
    return "warning";
}

void Print(int line, PkgFindingKind kind, std::string_view text) {
    std::printf("%d %s %.*s\n", line, KindName(kind), static_cast<int>(text.size()), text.data());
}

} // namespace

int CheckPkgListFile(const char* path) {
    std::FILE* const in = std::fopen(path, "re");
    if (!in)
        return 1;
    struct utsname host;
    const std::string release = uname(&host) == 0 ? host.release : "";
    std::printf("%s\n", kPkgFindingsHeader);
    int next = 1;
    PkgRecord record;
    bool crlfNoted = false;
    std::set<std::string> made; // A/F made by an earlier line: t, newdir, a new name
    while (ReadPkgRecord(in, next, record)) {
        if (record.crlf && !crlfNoted) {
            crlfNoted = true;
            Print(record.line, PkgFindingKind::Warning, kPkgCrlfWarning);
        }
        for (const PkgFinding& finding : CheckPkgRecord(record, release))
            if (finding.kind != PkgFindingKind::NeedEntry || !made.contains(finding.text))
                Print(finding.line, finding.kind, finding.text);
        if (record.operand &&
            (record.command == PkgCommand::Touch || record.command == PkgCommand::NewDir))
            made.insert(*record.operand);
        for (const PkgPair& pair : record.attributes)
            if (pair.attribute == PkgAttribute::Name)
                made.insert(pair.value);
    }
    std::fclose(in);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
