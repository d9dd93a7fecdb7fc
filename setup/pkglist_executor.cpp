// The package list executor: carries out the records of the list that the
// checker lets through, the commands with the host's tools through the
// command runner, then their attribute pairs on the entry in the
// application directory.
#include "ending.h"
#include "globals.h"
#include "messages.h"
#include "pkglist.h"
#include "processes.h"
#include "record.h"
#include "scripts.h"
#include <zorvo/MemMgr.h>
#include <zorvo/NlsUtils.h>
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

constexpr const char* kNewDirMode = "775";

const char* ProgramName() {
    return my_name ? my_name : "";
}

// A warning about line n of the list in the run log; the line is skipped.
void Skipped(int n, std::string_view what) {
    PutLogMsg("%s: %s line %d: %.*s, skipped\n", common_036, kPkgListName, n,
              static_cast<int>(what.size()), what.data());
}

void Skipped(int n, std::string_view word, const char* what) {
    Skipped(n, "'" + std::string(word) + "' " + what);
}

// A failure of the fatal kind outside the runner, reported as the runner does.
[[noreturn]] void Fatal(const char* what, const std::string& path, int err) {
    SetupFatal("%s %s: %s", what, path.c_str(), std::strerror(err));
}

// Makes the scratch file at path afresh, empty and owned by this process:
// whatever stands at the name (a link planted there included) is removed
// first and the file is created exclusively, never through a link. In the
// sticky /tmp nobody else can then remove or replace it, so the editor's
// appending redirection opens this very file. It takes the permission bits
// of the file it will replace, so that copying it back with its attributes
// keeps them.
void MakeScratchFile(const std::string& path, const std::string& edited) {
    struct stat st;
    const mode_t perms = stat(edited.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0600;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (lstat(path.c_str(), &st) == 0) {
            const int removed = S_ISDIR(st.st_mode) ? rmdir(path.c_str()) : unlink(path.c_str());
            if (removed != 0 && errno != ENOENT)
                Fatal("cannot remove the scratch file", path, errno);
        }
        const int fd =
            open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            const bool ok = fchmod(fd, perms) == 0;
            const int err = errno;
            close(fd);
            if (!ok)
                Fatal("cannot make the scratch file", path, err);
            return;
        }
        if (errno != EEXIST)
            break;
    }
    Fatal("cannot make the scratch file", path, errno);
}

// Edits A/F with the stream editor: its output goes to the scratch file,
// which then replaces A/F and is removed.
//
// The runner sends the standard output of a logged command to the run log by
// a redirection behind the command line, which would win over one of the
// command's own. The edit therefore ends with a second command of the list
// (":"), which takes the runner's redirections, while the editor's output
// and error output are redirected by the edit itself; the line's status is
// the editor's whenever that fails.
void EditWithSed(const std::string& script, const std::string& file) {
    const std::string scratch = std::string("/tmp/") + ProgramName() + ".tmp";
    const std::string edited = std::string(pAppDir) + "/" + file;
    struct stat before;
    const bool known = stat(edited.c_str(), &before) == 0;
    MakeScratchFile(scratch, edited);
    const std::string errors = flUseLog ? std::string(RunLogPath()) : std::string("/dev/null");
    SysCmd(CMD_SED, SYSCMD_FATAL, "%s %s/%s >> %s 2>> %s && :", script.c_str(), pAppDir,
           file.c_str(), scratch.c_str(), errors.c_str());
    // A copy back that fails would lose the edit: it ends the run as a
    // failing edit does.
    if (SysCmd(CMD_CP, SYSCMD_QUIET, "/tmp/%s.tmp %s/%s", ProgramName(), pAppDir, file.c_str()) !=
        0)
        SetupFatal("cannot copy the edited %s back from %s", edited.c_str(), scratch.c_str());
    SysCmd(CMD_RM, SYSCMD_QUIET, "/tmp/%s.tmp", ProgramName());
    // The copy carries the scratch file's owner (root) and no set-id bits:
    // the edited file gets its own owner, group and mode back, the owner
    // first, since a change of owner clears the set-id bits.
    if (known && (chown(edited.c_str(), before.st_uid, before.st_gid) != 0 ||
                  chmod(edited.c_str(), before.st_mode & 07777) != 0))
        Fatal("cannot restore the owner, group and mode of", edited, errno);
}

// A symbolic link standing at the name of a "link" attribute is the link of an
// earlier installation (or one to be replaced): it is removed, with a warning
// in the run log should that fail, so that the link is made anew. Anything
// else at that name stays, and the "ln" fails as it would.
void ReplaceOwnLink(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        SysCmd(CMD_RM, SYSCMD_WARN, "%s", path.c_str());
}

bool IsLink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Carries out attribute pair on A/F. A mode, owner or group would go to
// what a link A/F points at, not to the link: on a link they are skipped
// with a warning.
void Apply(const PkgPair& pair, const std::string& file, int line) {
    const char* const a = pAppDir;
    const char* const f = file.c_str();
    const char* const v = pair.value.c_str();
    const bool linkAttribute = pair.attribute == PkgAttribute::Mode ||
                               pair.attribute == PkgAttribute::Owner ||
                               pair.attribute == PkgAttribute::Group;
    if (linkAttribute && IsLink(std::string(a) + "/" + file)) {
        Skipped(line, "'" + pair.key + " " + pair.value + "' for the symbolic link A/" + file);
        return;
    }
    switch (pair.attribute) {
    case PkgAttribute::Mode:
        SysCmd(CMD_CHMOD, SYSCMD_FATAL, "%s %s/%s", v, a, f);
        break;
    case PkgAttribute::Bat: {
        const std::string launcher = "/usr/bin/" + pair.value;
        GenSimpleScript(launcher.c_str(), ScriptShShell, SimpleScript, a, a, f);
        RecordPath(launcher, false);
        break;
    }
    case PkgAttribute::Owner:
        SysCmd(CMD_CHOWN, SYSCMD_FATAL, "-R %s %s/%s", v, a, f);
        break;
    case PkgAttribute::Group:
        SysCmd(CMD_CHGRP, SYSCMD_FATAL, "-R %s %s/%s", v, a, f);
        break;
    case PkgAttribute::Link:
        ReplaceOwnLink(pair.value);
        SysCmd(CMD_LN, SYSCMD_FATAL, "-s %s/%s %s", a, f, v);
        RecordPath(pair.value, false);
        break;
    case PkgAttribute::Name:
        SysCmd(CMD_MV, SYSCMD_FATAL, "%s/%s %s/%s", a, f, a, v);
        NoteWritten(std::string(a) + "/" + pair.value);
        NoteRenamed(std::string(a) + "/" + f, std::string(a) + "/" + pair.value);
        break;
    case PkgAttribute::Sed:
        EditWithSed(pair.value, file);
        break;
    case PkgAttribute::Unknown:
        break;
    }
}

void ApplyAll(const std::vector<PkgPair>& pairs, const std::string& file, int line) {
    for (const PkgPair& pair : pairs)
        Apply(pair, file, line);
}

// A failed copy, touch or directory is a warning, unless the file system it
// writes to is full: what is left of the installation is then incomplete
// (a copy cut short among it), and the run ends with status 1.
void FatalWhenFull(const std::string& path) {
    struct statvfs fs;
    if (statvfs(path.c_str(), &fs) != 0)
        return;
    if (fs.f_bavail == 0 || (fs.f_files != 0 && fs.f_favail == 0))
        SetupFatal("the file system of %s is full: the installation is incomplete", path.c_str());
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether the record's version conditions all hold, each compared with the
// release the system reports. When that cannot be read, the pairs behind the
// operator are carried out on the operator as the file, and the line ends.
bool ConditionsHold(const PkgRecord& record) {
    for (const PkgCondition& condition : record.conditions) {
        struct utsname system;
        if (uname(&system) != 0) {
            char* const text = NlsTerminalText(nlsSetupStrCvt(SETUP_TEXT_NO_RELEASE));
            std::perror(text);
            PutMem(text);
            if (condition.op)
                ApplyAll(PkgAttributesFrom(record, condition.afterOp), *condition.op, record.line);
            return false;
        }
        if (!condition.Complete()) {
            Skipped(record.line, "v", "without a condition");
            return false;
        }
        if (!PkgOperatorHolds(*condition.op,
                              std::strcmp(system.release, condition.release->c_str())))
            return false;
    }
    return true;
}

// What follows a command: its attribute pairs, the end of the line, or the
// end of the list.
enum class Next { Attributes, EndOfLine, Quit };

// A directory that a tree is copied into keeps what it was: "cp -pr" would
// give it the mode, owner, group and times of the package's directory (a
// system directory such as /usr/share/man/man1 would take the package
// builder's umask). Its attributes are taken before the copy and given back
// after it; the line's own attributes still apply afterwards.
class KeptDirectory {
public:
    explicit KeptDirectory(std::string path) : path_(std::move(path)) {
        kept_ = lstat(path_.c_str(), &before_) == 0 && S_ISDIR(before_.st_mode);
    }
    ~KeptDirectory() {
        if (!kept_)
            return;
        // The owner first: a change of owner clears the set-id bits.
        const timespec times[2] = {before_.st_atim, before_.st_mtim};
        if (lchown(path_.c_str(), before_.st_uid, before_.st_gid) != 0 ||
            chmod(path_.c_str(), before_.st_mode & 07777) != 0 ||
            utimensat(AT_FDCWD, path_.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
            PutLogMsg("%s: cannot give %s its mode, owner and times back: %s\n", common_036,
                      path_.c_str(), std::strerror(errno));
    }
    KeptDirectory(const KeptDirectory&) = delete;
    KeptDirectory& operator=(const KeptDirectory&) = delete;

private:
    std::string path_;
    struct stat before_ {};
    bool kept_ = false;
};

// Hard links of the package stay hard links where the list installs more
// than one of their names: a tree copy keeps the links inside the tree
// ("cp -pr" alone would make a file of each name), and a file that "c"
// copies whose package file is a name of one copied before becomes a link to
// that copy, as long as the copy is still what was copied (an edit replaces
// it).
struct Copied {
    std::string path;
    struct stat made; // the copy as it was made
};
std::map<std::pair<dev_t, ino_t>, Copied> gCopiedFiles; // package file -> its copy

// The options a tree copy of source adds to the table's: none, or the one
// that keeps its hard links.
const char* TreeOptions(const std::string& source) {
    return PackageTreeHoldsHardLinks(source) ? "--preserve=links " : "";
}

// "c F" of a package file with other names: the copy of one of them made
// before, if it still stands as it was made.
const Copied* EarlierCopy(const struct stat& source) {
    const auto it = gCopiedFiles.find({source.st_dev, source.st_ino});
    struct stat st;
    if (it == gCopiedFiles.end() || lstat(it->second.path.c_str(), &st) != 0)
        return nullptr;
    const struct stat& made = it->second.made;
    if (st.st_dev != made.st_dev || st.st_ino != made.st_ino || st.st_size != made.st_size ||
        st.st_mtim.tv_sec != made.st_mtim.tv_sec || st.st_mtim.tv_nsec != made.st_mtim.tv_nsec)
        return nullptr;
    return &it->second;
}

void NoteCopy(const struct stat& source, const std::string& dest) {
    struct stat st;
    if (lstat(dest.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        gCopiedFiles[{source.st_dev, source.st_ino}] = {dest, st};
}

// "c F" and "dir F": the file or the tree W/pkg/F into A. A directory A/F
// that is there already (an earlier installation's) keeps its attributes.
Next CopyIntoApp(int entry, const std::string& f, const char* pkg) {
    const std::string source = std::string(pZorvoInstallDir) + "/" + pkg + "/" + f;
    const std::string dest =
        std::string(pAppDir) + "/" + std::filesystem::path(f).filename().string();
    const std::optional<KeptDirectory> kept =
        entry == CMD_CP_TREE
            ? std::make_optional<KeptDirectory>(std::string(pAppDir) + "/" +
                                                std::filesystem::path(f).filename().string())
            : std::nullopt;
    struct stat st;
    const bool linked = entry == CMD_CP && lstat(source.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                        st.st_nlink > 1;
    if (const Copied* const earlier = linked ? EarlierCopy(st) : nullptr) {
        if (SysCmd(CMD_LN, SYSCMD_WARN, "-f %s %s", earlier->path.c_str(), dest.c_str()) != 0)
            FatalWhenFull(pAppDir);
        NoteCopied(source, dest, true);
        return Next::Attributes;
    }
    if (SysCmd(entry, SYSCMD_WARN, "%s%s/%s/%s %s", entry == CMD_CP_TREE ? TreeOptions(source) : "",
               pZorvoInstallDir, pkg, f.c_str(), pAppDir) != 0)
        FatalWhenFull(pAppDir);
    NoteCopied(source, dest, true); // what it wrote, with the site's sums
    if (linked)
        NoteCopy(st, dest);
    return Next::Attributes;
}

// "dirto F D": the tree W/pkg/F to D. Into a tree that is there already (an
// earlier installation's) the content is copied, so that the tree is updated
// rather than given a second copy inside it.
Next CopyTreeTo(const std::string& f, const std::string& to, const char* pkg) {
    const char* const w = pZorvoInstallDir;
    const std::string source = std::string(w) + "/" + pkg + "/" + f;
    const bool into = IsDirectory(to);
    const std::vector<std::string> standing =
        into ? StandingBelow(source, to) : std::vector<std::string>{};
    {
        const KeptDirectory kept(to);
        const int status = SysCmd(CMD_CP_TREE, SYSCMD_WARN, "%s%s%s %s", TreeOptions(source),
                                  source.c_str(), into ? "/." : "", to.c_str());
        if (status != 0)
            FatalWhenFull(std::filesystem::path(to).parent_path().string());
    }
    NoteCopied(source, to);
    RecordCopy(source, to, into, standing);
    return Next::Attributes;
}

// "t F": A/F made or touched.
Next Touch(const std::string& f) {
    NoteWritten(std::string(pAppDir) + "/" + f);
    if (SysCmd(CMD_TOUCH, SYSCMD_WARN, "%s/%s", pAppDir, f.c_str()) != 0)
        FatalWhenFull(pAppDir);
    return Next::Attributes;
}

// "m F" and "s F": the attributes only when A/F exists.
Next IfPresent(const std::string& f) {
    if (!FindFile(pAppDir, f.c_str()))
        return Next::EndOfLine;
    NoteWritten(std::string(pAppDir) + "/" + f);
    return Next::Attributes;
}

// "newdir F": A/F made with its missing parents when it is no directory; a
// failure is a warning, and the attributes then stay undone.
Next MakeDirectory(const std::string& f) {
    const char* const a = pAppDir;
    // The directory and the parents mkdir makes with it.
    for (std::filesystem::path p = f; !p.empty(); p = p.parent_path())
        NoteWritten(std::string(a) + "/" + p.string());
    if (IsDirectory(std::string(a) + "/" + f))
        return Next::EndOfLine;
    if (SysCmd(CMD_MKDIR, SYSCMD_WARN, "%s/%s", a, f.c_str()) != 0) {
        FatalWhenFull(a);
        return Next::EndOfLine;
    }
    SysCmd(CMD_CHMOD, SYSCMD_WARN, "%s %s/%s", kNewDirMode, a, f.c_str());
    return Next::Attributes;
}

// "makedir D": the directory D with its missing parents, each recorded; the
// line's mode, owner and group go to D when the installation made it (a
// directory that stood there keeps what it is).
Next MakeDirAnywhere(const PkgRecord& record) {
    const std::string& d = *record.operand;
    std::vector<std::pair<std::string, bool>> chain; // D and its parents, whether each stood
    for (std::filesystem::path p = d; p.has_relative_path(); p = p.parent_path())
        chain.emplace_back(p.string(), StandsThere(p.string()));
    if (chain.empty() || chain.front().second)
        return Next::EndOfLine;
    if (SysCmd(CMD_MKDIR, SYSCMD_WARN, "%s", d.c_str()) != 0) {
        FatalWhenFull(std::filesystem::path(d).parent_path().string());
        return Next::EndOfLine;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        RecordPath(it->first, it->second);
    for (const PkgPair& pair : record.attributes) {
        const char* const v = pair.value.c_str();
        if (pair.attribute == PkgAttribute::Mode)
            SysCmd(CMD_CHMOD, SYSCMD_FATAL, "%s %s", v, d.c_str());
        else if (pair.attribute == PkgAttribute::Owner)
            SysCmd(CMD_CHOWN, SYSCMD_FATAL, "%s %s", v, d.c_str());
        else if (pair.attribute == PkgAttribute::Group)
            SysCmd(CMD_CHGRP, SYSCMD_FATAL, "%s %s", v, d.c_str());
    }
    RecordPath(d, false);
    return Next::EndOfLine;
}

// "symlink L T": the symbolic link L to T as it stands (a relative T is
// taken from L's directory); a link of an earlier installation at L is
// replaced.
Next SymLinkAnywhere(const PkgRecord& record) {
    if (!record.destination) {
        Skipped(record.line, "symlink", "without a target");
        return Next::EndOfLine;
    }
    const std::string& l = *record.operand;
    ReplaceOwnLink(l);
    SysCmd(CMD_LN, SYSCMD_FATAL, "-s %s %s", record.destination->c_str(), l.c_str());
    RecordPath(l, false);
    return Next::EndOfLine;
}

// "checkps L": waits while the listed programs run, or ends the list.
Next CheckPrograms(const std::string& list) {
    return QuitForRunningProcesses(list.c_str()) == 1 ? Next::Quit : Next::Attributes;
}

// The record's command on its operand.
Next RunCommand(const PkgRecord& record, const char* pkg) {
    const std::string& f = *record.operand;
    switch (record.command) {
    case PkgCommand::Dir:
        return CopyIntoApp(CMD_CP_TREE, f, pkg);
    case PkgCommand::DirTo:
        if (!record.destination) {
            Skipped(record.line, *record.commandWord, "without a destination");
            return Next::EndOfLine;
        }
        return CopyTreeTo(f, *record.destination, pkg);
    case PkgCommand::Touch:
        return Touch(f);
    case PkgCommand::Copy:
        // A symbolic link of the package is installed as the same link
        // (copied as a tree is, never followed): "cp -p" would install a
        // copy of whatever it points at on this host.
        return CopyIntoApp(IsLink(std::string(pZorvoInstallDir) + "/" + pkg + "/" + f) ? CMD_CP_TREE
                                                                                       : CMD_CP,
                           f, pkg);
    case PkgCommand::Mark:
    case PkgCommand::Skip:
        return IfPresent(f);
    case PkgCommand::NewDir:
        return MakeDirectory(f);
    case PkgCommand::CheckPs:
        return CheckPrograms(f);
    case PkgCommand::MakeDir:
        return MakeDirAnywhere(record);
    case PkgCommand::SymLink:
        return SymLinkAnywhere(record);
    case PkgCommand::Comment:
    case PkgCommand::Version:
        break;
    }
    return Next::EndOfLine;
}

// Carries out one record of the list; 1 when a checkps line ends the list
// because the user quits.
int CarryOut(const PkgRecord& record, const char* pkg) {
    if (record.words.empty() || !ConditionsHold(record) || !record.commandWord ||
        record.command == PkgCommand::Comment)
        return 0;
    if (!record.operand) {
        Skipped(record.line, *record.commandWord,
                record.command == PkgCommand::CheckPs ? "without a program list"
                                                      : "without a file");
        return 0;
    }
    // A file of an earlier installation that the administrator changed keeps
    // the change; the new version, attributes applied, lands beside it.
    const std::string source = std::string(pZorvoInstallDir) + "/" + pkg + "/" + *record.operand;
    const bool copies = record.command == PkgCommand::Copy || record.command == PkgCommand::Dir ||
                        (record.command == PkgCommand::DirTo && record.destination);
    const std::optional<ChangedFilesKept> kept =
        copies ? std::make_optional<ChangedFilesKept>(
                     source, record.command == PkgCommand::DirTo
                                 ? *record.destination
                                 : std::string(pAppDir) + "/" +
                                       std::filesystem::path(*record.operand).filename().string())
               : std::nullopt;
    switch (RunCommand(record, pkg)) {
    case Next::Attributes:
        ApplyAll(record.attributes, *record.operand, record.line);
        return 0;
    case Next::EndOfLine:
        return 0;
    case Next::Quit:
        return 1;
    }
    return 0;
}

} // namespace

int ProcessPkgList(const char* pkg) {
    if (!OpenInputFileF(2, "%s/%s/%s", pZorvoInstallDir, pkg, kPkgListName))
        return 0;
    int next = 1; // the number of the next physical line
    PkgRecord record;
    bool crlfNoted = false;
    while (pIn && ReadPkgRecord(pIn, next, record)) {
        if (record.crlf && !crlfNoted) {
            crlfNoted = true;
            PutLogMsg("%s: %s line %d: %s\n", common_036, kPkgListName, record.line,
                      kPkgCrlfWarning);
        }
        if (const std::optional<std::string> why = PkgRecordSkipped(record)) {
            Skipped(record.line, *why);
            continue;
        }
        if (CarryOut(record, pkg) == 1)
            return 1; // the list stays open: the run only cleans up from here
    }
    CloseInputFile();
    return 0;
}
