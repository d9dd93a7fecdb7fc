// The package list: the package's own command file that says which files and
// directories go where and which permissions, owners, links, names, launchers
// and text edits they get. Every line is a command, its operand and any
// number of attribute pairs, carried out with the host's tools through the
// command runner.
//
// Words are taken as they stand: they are split at blanks and line feeds only
// and a backslash is an ordinary character of its word, except that the
// backslash and line feed that continue a line on the next one separate two
// words like a blank.
#include "pkglist_private.h"
#include "setup.h"
#include "utils/shellword.h"
#include <zorvo/MemMgr.h>
#include <zorvo/NlsUtils.h>
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

constexpr int kTextNoRelease = 60; // "failed ts get version"
constexpr const char* kListName = "pkg.list";
constexpr const char* kNewDirMode = "775";
// A physical line holds at most this many characters, its line feed not
// counted; a line with its continuations at most LINE_BUF_SIZE - 1 bytes
// (their backslashes and line feeds counted). mksite --check applies the same
// limits.
constexpr std::size_t kMaxLine = 511;
constexpr std::size_t kMaxJoined = LINE_BUF_SIZE - 1;

enum class Command { Dir, DirTo, Touch, Copy, Mark, Comment, Version, Skip, NewDir, CheckPs };
enum class Attribute { Mode, Bat, Owner, Group, Link, Name, Sed, Unknown };

constexpr std::array<std::pair<std::string_view, Command>, 10> kCommands{{
    {"dir", Command::Dir},
    {"dirto", Command::DirTo},
    {"t", Command::Touch},
    {"c", Command::Copy},
    {"m", Command::Mark},
    {"#", Command::Comment},
    {"v", Command::Version},
    {"s", Command::Skip},
    {"newdir", Command::NewDir},
    {"checkps", Command::CheckPs},
}};

constexpr std::array<std::pair<std::string_view, Attribute>, 7> kAttributes{{
    {"mode", Attribute::Mode},
    {"bat", Attribute::Bat},
    {"owner", Attribute::Owner},
    {"group", Attribute::Group},
    {"link", Attribute::Link},
    {"name", Attribute::Name},
    {"sed", Attribute::Sed},
}};

// A word that is no command is a file to copy.
Command CommandOf(std::string_view word) {
    for (const auto& [name, command] : kCommands)
        if (name == word)
            return command;
    return Command::Copy;
}

Attribute AttributeOf(std::string_view word) {
    for (const auto& [name, attribute] : kAttributes)
        if (name == word)
            return attribute;
    return Attribute::Unknown;
}

// Whether d, the comparison of the release with the condition's one, fulfils
// the operator; an unknown operator never holds.
bool Holds(std::string_view op, int d) {
    if (op == "<")
        return d < 0;
    if (op == "<=")
        return d <= 0;
    if (op == "=")
        return d == 0;
    if (op == ">")
        return d > 0;
    if (op == ">=")
        return d >= 0;
    return false;
}

const char* ProgramName() {
    return my_name ? my_name : "";
}

// The words of one line of the list, its continuations joined.
class LineWords {
public:
    explicit LineWords(std::string_view line) {
        text_.reserve(line.size());
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\n') {
                text_ += ' ';
                ++i;
            } else {
                text_ += line[i];
            }
        }
    }

    // The next word, or nothing at the end of the line.
    std::optional<std::string> Next() {
        SkipSeparators();
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !IsSeparator(text_[pos_]))
            ++pos_;
        if (pos_ == start)
            return std::nullopt;
        return text_.substr(start, pos_ - start);
    }

    // Everything from the next word up to the end of the line, blanks
    // included, or nothing when no word follows.
    std::optional<std::string> Rest() {
        SkipSeparators();
        const std::size_t start = pos_;
        const std::size_t end = text_.find('\n', start);
        pos_ = end == std::string::npos ? text_.size() : end;
        if (pos_ == start)
            return std::nullopt;
        return text_.substr(start, pos_ - start);
    }

private:
    static bool IsSeparator(char c) { return c == ' ' || c == '\n'; }
    void SkipSeparators() {
        while (pos_ < text_.size() && IsSeparator(text_[pos_]))
            ++pos_;
    }

    std::string text_;
    std::size_t pos_ = 0;
};

// A warning about line n of the list in the run log; the line is skipped.
void Skipped(int n, std::string_view command, const char* what) {
    PutLogMsg("%s: %s line %d: '%.*s' %s, skipped\n", common_036, kListName, n,
              static_cast<int>(command.size()), command.data(), what);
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
    const std::string errors =
        flUseLog ? std::string("/tmp/") + ProgramName() + ".log" : std::string("/dev/null");
    SysCmd(CMD_SED, SYSCMD_FATAL, "%s %s/%s >> %s 2>> %s && :", script.c_str(), pAppDir,
           file.c_str(), scratch.c_str(), errors.c_str());
    // A copy back that fails would lose the edit: it ends the run as a
    // failing edit does.
    if (SysCmd(CMD_CP, SYSCMD_QUIET, "/tmp/%s.tmp %s/%s", ProgramName(), pAppDir, file.c_str()) !=
        0)
        SetupFatal("cannot copy the edited %s back from %s: the edit is lost", edited.c_str(),
                   scratch.c_str());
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

// Carries out attribute key with value on A/F.
void Apply(std::string_view key, const std::string& value, const std::string& file) {
    const char* const a = pAppDir;
    const char* const f = file.c_str();
    const char* const v = value.c_str();
    switch (AttributeOf(key)) {
    case Attribute::Mode:
        SysCmd(CMD_CHMOD, SYSCMD_FATAL, "%s %s/%s", v, a, f);
        break;
    case Attribute::Bat: {
        const std::string launcher = "/usr/bin/" + value;
        GenSimpleScript(launcher.c_str(), ScriptShShell, SimpleScript, a, a, f);
        break;
    }
    case Attribute::Owner:
        SysCmd(CMD_CHOWN, SYSCMD_FATAL, "-R %s %s/%s", v, a, f);
        break;
    case Attribute::Group:
        SysCmd(CMD_CHGRP, SYSCMD_FATAL, "-R %s %s/%s", v, a, f);
        break;
    case Attribute::Link:
        ReplaceOwnLink(value);
        SysCmd(CMD_LN, SYSCMD_FATAL, "-s %s/%s %s", a, f, v);
        break;
    case Attribute::Name:
        SysCmd(CMD_MV, SYSCMD_FATAL, "%s/%s %s/%s", a, f, a, v);
        break;
    case Attribute::Sed:
        EditWithSed(value, file);
        break;
    case Attribute::Unknown:
        break;
    }
}

// The attribute pairs of the rest of the line, each on A/F. A "sed" right
// after the operand takes the whole rest of the line as its value; a later
// one takes one word.
void ApplyAttributes(LineWords& words, const std::string& file) {
    std::optional<std::string> key = words.Next();
    if (!key)
        return;
    std::optional<std::string> value = *key == "sed" ? words.Rest() : words.Next();
    while (key && value) {
        Apply(*key, *value, file);
        key = words.Next();
        if (key)
            value = words.Next();
    }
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

// Whether A/F is a directory.
bool IsAppDirectory(const std::string& file) {
    return IsDirectory(std::string(pAppDir) + "/" + file);
}

// Whether a word of line n that a command line would carry is unfit for it;
// the warning in the run log names the line and the word. The sed value is
// the editor's shell text and is taken as it stands; the operator and
// release of a version condition reach no command.
bool RefusedWord(int n, const std::string& word) {
    if (shellword::IsPlain(word))
        return false;
    Skipped(n, word, "holds characters the installer cannot pass to the shell");
    return true;
}

// Whether line n holds a word the installer cannot carry out safely (see
// RefusedWord); the walk follows CarryOut and ApplyAttributes over a copy of
// the words.
bool HasRefusedWord(LineWords words, int n) {
    std::optional<std::string> name = words.Next();
    while (name) {
        const Command command = CommandOf(*name);
        if (command == Command::Comment)
            return false;
        if (command == Command::Version) {
            if (!words.Next() || !words.Next())
                return false;
            name = words.Next();
            continue;
        }
        const std::optional<std::string> operand = words.Next();
        if (!operand)
            return false;
        if (RefusedWord(n, *operand))
            return true;
        if (command == Command::DirTo) {
            const std::optional<std::string> to = words.Next();
            if (!to)
                return false;
            if (RefusedWord(n, *to))
                return true;
        }
        std::optional<std::string> key = words.Next();
        if (!key || *key == "sed")
            return false;
        std::optional<std::string> value = words.Next();
        while (key && value) {
            const Attribute attribute = AttributeOf(*key);
            if (attribute != Attribute::Sed && attribute != Attribute::Unknown) {
                if (RefusedWord(n, *value))
                    return true;
                // The launcher is /usr/bin/N: N is a plain file name.
                if (attribute == Attribute::Bat &&
                    (value->find('/') != std::string::npos || *value == "." || *value == "..")) {
                    Skipped(n, *value, "is no plain name for a launcher in /usr/bin");
                    return true;
                }
                // A new name stays inside the application directory.
                if (attribute == Attribute::Name &&
                    ("/" + *value + "/").find("/../") != std::string::npos) {
                    Skipped(n, *value, "leads out of the application directory");
                    return true;
                }
            }
            key = words.Next();
            value = key ? words.Next() : std::nullopt;
        }
        return false;
    }
    return false;
}

// Carries out one line of the list, the n-th; 1 when a checkps line ends the
// list because the user quits.
int CarryOut(LineWords& words, int n, const char* pkg) {
    std::optional<std::string> name = words.Next();
    if (!name)
        return 0;
    const char* const w = pZorvoInstallDir;
    const char* const a = pAppDir;
    for (;;) {
        const Command command = CommandOf(*name);
        if (command == Command::Comment)
            return 0;
        std::optional<std::string> operand = words.Next();
        if (command == Command::Version) {
            struct utsname system;
            if (uname(&system) != 0) {
                char* const text = NlsTerminalText(nlsSetupStrCvt(kTextNoRelease));
                std::perror(text);
                PutMem(text);
                if (operand)
                    ApplyAttributes(words, *operand);
                return 0;
            }
            const std::optional<std::string> release = operand ? words.Next() : std::nullopt;
            if (!release) {
                Skipped(n, *name, "without a condition");
                return 0;
            }
            if (!Holds(*operand, std::strcmp(system.release, release->c_str())))
                return 0;
            name = words.Next();
            if (!name)
                return 0;
            continue; // the rest is a line of its own
        }
        if (!operand) {
            Skipped(n, *name,
                    command == Command::CheckPs ? "without a program list" : "without a file");
            return 0;
        }
        const char* const f = operand->c_str();
        switch (command) {
        case Command::Dir:
            if (SysCmd(CMD_CP_TREE, SYSCMD_WARN, "%s/%s/%s %s", w, pkg, f, a) != 0)
                FatalWhenFull(a);
            break;
        case Command::DirTo: {
            const std::optional<std::string> to = words.Next();
            if (!to) {
                Skipped(n, *name, "without a destination");
                return 0;
            }
            // Into a tree that is there already (an earlier installation's)
            // the content is copied, so that the tree is updated rather than
            // given a second copy inside it.
            const int status =
                IsDirectory(*to)
                    ? SysCmd(CMD_CP_TREE, SYSCMD_WARN, "%s/%s/%s/. %s", w, pkg, f, to->c_str())
                    : SysCmd(CMD_CP_TREE, SYSCMD_WARN, "%s/%s/%s %s", w, pkg, f, to->c_str());
            if (status != 0)
                FatalWhenFull(std::filesystem::path(*to).parent_path().string());
            break;
        }
        case Command::Touch:
            if (SysCmd(CMD_TOUCH, SYSCMD_WARN, "%s/%s", a, f) != 0)
                FatalWhenFull(a);
            break;
        case Command::Copy:
            if (SysCmd(CMD_CP, SYSCMD_WARN, "%s/%s/%s %s", w, pkg, f, a) != 0)
                FatalWhenFull(a);
            break;
        case Command::Mark:
        case Command::Skip:
            if (!FindFile(a, f))
                return 0;
            break;
        case Command::NewDir:
            // Made with its missing parents; a failure is a warning, and the
            // attributes then stay undone.
            if (IsAppDirectory(*operand))
                return 0;
            if (SysCmd(CMD_MKDIR, SYSCMD_WARN, "%s/%s", a, f) != 0) {
                FatalWhenFull(a);
                return 0;
            }
            SysCmd(CMD_CHMOD, SYSCMD_WARN, "%s %s/%s", kNewDirMode, a, f);
            break;
        case Command::CheckPs:
            if (QuitForRunningProcesses(f) == 1)
                return 1;
            break;
        case Command::Comment:
        case Command::Version:
            break;
        }
        ApplyAttributes(words, *operand);
        return 0;
    }
}

// One line of the list as read: its text with the continuations (backslash
// and line feed kept), the number of its first physical line, and whether it
// is longer than a line may be.
struct ListLine {
    std::string text;
    int first = 0;
    bool tooLong = false;
};

// Reads one physical line of in into text: its bytes up to the line feed,
// which is read but not kept. A NUL byte ends the line's text; the rest of
// the physical line is read over. False at the end of the file.
bool ReadPhysicalLine(FILE* in, std::string& text) {
    text.clear();
    int c = std::getc(in);
    if (c == EOF)
        return false;
    bool ended = false;
    for (; c != EOF && c != '\n'; c = std::getc(in)) {
        if (c == '\0')
            ended = true;
        if (!ended)
            text += static_cast<char>(c);
    }
    return true;
}

// Reads the next line of the list, its continuations joined; next is the
// number of the next physical line. False at the end of the file.
bool ReadListLine(FILE* in, int& next, ListLine& line) {
    line = ListLine{};
    line.first = next;
    std::string physical;
    bool any = false;
    while (ReadPhysicalLine(in, physical)) {
        any = true;
        ++next;
        line.tooLong = line.tooLong || physical.size() > kMaxLine;
        line.text += physical;
        if (physical.empty() || physical.back() != '\\')
            break;
        line.text += '\n';
    }
    if (line.text.size() > kMaxJoined)
        line.tooLong = true;
    return any;
}

} // namespace

int ScanPkgList(FILE* in) {
    int next = 1;
    int lines = 0;
    ListLine line;
    while (ReadListLine(in, next, line))
        if (!line.tooLong && !HasRefusedWord(LineWords(line.text), line.first))
            ++lines;
    return lines;
}

int ProcessPkgList(const char* pkg) {
    if (!OpenInputFileF(2, "%s/%s/%s", pZorvoInstallDir, pkg, kListName))
        return 0;
    int next = 1; // the number of the next physical line
    ListLine line;
    while (pIn && ReadListLine(pIn, next, line)) {
        const int n = line.first;
        if (line.tooLong) {
            PutLogMsg("%s: %s line %d: longer than a line may be, skipped\n", common_036, kListName,
                      n);
            continue;
        }
        LineWords words(line.text);
        if (HasRefusedWord(words, n))
            continue;
        if (CarryOut(words, n, pkg) == 1)
            return 1; // the list stays open: the run only cleans up from here
    }
    CloseInputFile();
    return 0;
}
