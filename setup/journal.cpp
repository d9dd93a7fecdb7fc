// The undo journal: the journal file and its lines, copies kept aside, the
// undo, the commit, and the finishing of a journal a killed run left.
//
// The journal is a text file, a step a line, its fields apart by tabs (a
// backslash, tab or line feed in a path written as \\, \t, \n):
//   new PATH                nothing stood at PATH: the undo removes what stands there
//   keep PATH ASIDE         PATH is being copied to ASIDE
//   kept PATH               the copy is whole and synced: the undo puts it back
//   attr PATH MODE UID GID ATIME MTIME   a directory that stays (times s.ns)
//   commit                  the run commits: the copies kept aside go
// A last line without its line feed was cut short and counts for nothing.
#include "journal.h"
#include "ending.h"
#include "globals.h"
#include "messages.h"
#include "utils/fdwrite.h"
#include "utils/steps.h"
#include <zorvo/utils.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

enum class Kind { New, Keep, Attr };

struct Step {
    Step(Kind k, std::string p, std::string a = {})
        : kind(k), path(std::move(p)), aside(std::move(a)) {}
    Kind kind;
    std::string path;
    std::string aside; // keep
    bool kept = false; // keep: the copy is whole
    struct stat st {}; // attr
};

int gFd = -1;             // this run's journal, while it is open
std::vector<Step> gSteps; // what it says, in order
std::set<std::string> gCovered;
bool gRestoredEarlier = false;
volatile std::sig_atomic_t gStopSignal = 0;
bool gCommitting = false;

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string Escape(std::string_view s) {
    std::string out;
    for (const char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string Unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
    }
    return out;
}

std::vector<std::string> Fields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(Unescape(line.substr(start, tab - start)));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

std::string Parent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

[[noreturn]] void JournalFatal(const char* what, const std::string& path, int err) {
    SetupFatal("%s %s: %s", what, path.c_str(), std::strerror(err));
}

void SyncDirectoryOf(const std::string& path) {
    const int fd = open(Parent(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)fsync(fd);
        close(fd);
    }
}

// Appends a line to the journal and syncs it: the change it announces comes
// after.
void Append(const std::string& line) {
    const std::string text = line + "\n";
    errno = 0;
    if (!fdwrite::WriteAll(gFd, text.data(), text.size()) || fdatasync(gFd) != 0)
        JournalFatal("cannot write the undo journal", JournalPath(), errno != 0 ? errno : EIO);
}

// --- copies and removals, never through a link -------------------------------

using Links = std::map<std::pair<dev_t, ino_t>, std::string>;

// The extended attributes of from (ACLs, file capabilities, labels) given
// to to; a file system without them has none to copy.
bool CopyXattrs(const std::string& from, const std::string& to) {
    ssize_t size = llistxattr(from.c_str(), nullptr, 0);
    if (size <= 0)
        return size == 0 || errno == ENOTSUP;
    std::string names(static_cast<std::size_t>(size), '\0');
    size = llistxattr(from.c_str(), names.data(), names.size());
    if (size < 0)
        return false;
    names.resize(static_cast<std::size_t>(size));
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const char* const name = names.c_str() + at;
        const ssize_t n = lgetxattr(from.c_str(), name, nullptr, 0);
        if (n < 0)
            return false;
        std::string value(static_cast<std::size_t>(n), '\0');
        const ssize_t got = lgetxattr(from.c_str(), name, value.data(), value.size());
        if (got < 0 ||
            lsetxattr(to.c_str(), name, value.data(), static_cast<std::size_t>(got), 0) != 0)
            return false;
    }
    return true;
}

// Owner and group, then the mode (a change of owner clears the set-id
// bits), the extended attributes (a change of owner clears a file's
// capabilities), then the times.
bool SetAttributes(const std::string& path, const struct stat& st,
                   const std::string& xattrsOf = {}) {
    if (lchown(path.c_str(), st.st_uid, st.st_gid) != 0)
        return false;
    if (!S_ISLNK(st.st_mode) && chmod(path.c_str(), st.st_mode & 07777) != 0)
        return false;
    if (!xattrsOf.empty() && !CopyXattrs(xattrsOf, path))
        return false;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool CopyContent(const std::string& from, const std::string& to, const struct stat& st) {
    const int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        const int err = errno;
        close(in);
        errno = err;
        return false;
    }
    bool ok = true;
    off_t left = st.st_size;
    while (ok && left > 0) {
        const ssize_t n =
            copy_file_range(in, nullptr, out, nullptr, static_cast<std::size_t>(left), 0);
        if (n > 0) {
            left -= n;
            continue;
        }
        if (n == 0)
            break; // the file is shorter now
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            ok = false;
            break;
        }
        char buf[65536]; // copy_file_range cannot: plain reads and writes
        ssize_t r;
        while (ok && (r = read(in, buf, sizeof buf)) > 0)
            ok = fdwrite::WriteAll(out, buf, static_cast<std::size_t>(r));
        if (r < 0)
            ok = false;
        break;
    }
    const int err = errno;
    close(in);
    if (close(out) != 0 && ok)
        return false;
    errno = err;
    return ok;
}

// Copies the entry at from (a tree, whole) to the new name to; a file of
// several names in the tree is copied once and linked.
bool CopyEntry(const std::string& from, const std::string& to, Links& links) {
    struct stat st;
    if (lstat(from.c_str(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode)) {
        if (mkdir(to.c_str(), 0700) != 0)
            return false;
        // Never through a link that took the directory's place meanwhile.
        const int fd = open(from.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        DIR* const dir = fd >= 0 ? fdopendir(fd) : nullptr;
        if (!dir) {
            if (fd >= 0)
                close(fd);
            return false;
        }
        bool ok = true;
        while (ok) {
            errno = 0;
            const dirent* const e = readdir(dir);
            if (!e) {
                ok = errno == 0;
                break;
            }
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                continue;
            ok = CopyEntry(from + "/" + e->d_name, to + "/" + e->d_name, links);
        }
        const int err = errno;
        closedir(dir);
        errno = err;
        return ok && SetAttributes(to, st, from);
    }
    if (S_ISREG(st.st_mode)) {
        if (st.st_nlink > 1) {
            const auto [it, first] = links.try_emplace({st.st_dev, st.st_ino}, to);
            if (!first)
                return link(it->second.c_str(), to.c_str()) == 0;
        }
        return CopyContent(from, to, st) && SetAttributes(to, st, from);
    }
    if (S_ISLNK(st.st_mode)) {
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = readlink(from.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
            if (n >= 0)
                errno = ENAMETOOLONG;
            return false;
        }
        target.resize(static_cast<std::size_t>(n));
        return symlink(target.c_str(), to.c_str()) == 0 && SetAttributes(to, st);
    }
    return mknod(to.c_str(), st.st_mode, st.st_rdev) == 0 && SetAttributes(to, st);
}

// Removes the entry name in the directory dirFd, a directory with everything
// below it, never through a link: a directory swapped for a link meanwhile
// (a user's own directory inside the package's world-writable ones) ends
// the removal instead of leading it elsewhere. True when nothing stands
// there any more.
bool RemoveAt(int dirFd, const char* name) {
    struct stat st;
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return unlinkat(dirFd, name, 0) == 0 || errno == ENOENT;
    const int fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* const dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* const e = readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    bool ok = true;
    for (const std::string& entry : names)
        ok = RemoveAt(dirfd(dir), entry.c_str()) && ok;
    closedir(dir);
    return ok && (unlinkat(dirFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT);
}

// Removes the entry at path (see RemoveAt).
bool RemoveEntry(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const int parent = open(Parent(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return errno == ENOENT;
    const bool ok = RemoveAt(parent, path.c_str() + slash + 1);
    const int err = errno;
    close(parent);
    errno = err;
    return ok;
}

// A name beside path that nothing holds: ".NAME.zv-" and six random letters.
std::string AsideName(const std::string& path) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6] = {};
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        for (unsigned char& r : random)
            r = static_cast<unsigned char>(std::rand());
    std::string name = Parent(path);
    if (name != "/")
        name += "/";
    name += "." + path.substr(path.find_last_of('/') + 1) + ".zv-";
    for (const unsigned char r : random)
        name += kLetters[r % (sizeof kLetters - 1)];
    return name;
}

bool Covered(const std::string& path) {
    for (std::string p = path;; p = Parent(p)) {
        if (gCovered.contains(p))
            return true;
        if (p == "/")
            return false;
    }
}

// Notes the topmost missing one of path and its parents as new.
void NoteNew(const std::string& path) {
    std::string top = path;
    for (std::string p = Parent(path); p != "/"; p = Parent(p)) {
        struct stat st;
        if (lstat(p.c_str(), &st) == 0)
            break;
        top = p;
    }
    if (Covered(top))
        return;
    Append("new\t" + Escape(top));
    gSteps.push_back({Kind::New, top});
    gCovered.insert(top);
}

// Syncs the file systems that hold the given paths, each once.
void SyncFileSystems(const std::vector<std::string>& paths) {
    std::set<dev_t> done;
    for (const std::string& path : paths) {
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && done.insert(st.st_dev).second)
            (void)syncfs(fd);
        close(fd);
    }
}

// Puts back the mode, owner, group and times of a directory that stayed,
// changing only what differs (a directory on a file system that has become
// read-only meanwhile is left alone when nothing of it changed).
bool PutAttributesBack(const std::string& path, const struct stat& was) {
    struct stat now;
    if (lstat(path.c_str(), &now) != 0)
        return errno == ENOENT;
    if ((now.st_uid != was.st_uid || now.st_gid != was.st_gid) &&
        lchown(path.c_str(), was.st_uid, was.st_gid) != 0)
        return false;
    if ((now.st_mode & 07777) != (was.st_mode & 07777) &&
        chmod(path.c_str(), was.st_mode & 07777) != 0)
        return false;
    const auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    if (same(now.st_mtim, was.st_mtim) && same(now.st_atim, was.st_atim))
        return true;
    const struct timespec times[2] = {was.st_atim, was.st_mtim};
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Undoes steps in reverse. A step that cannot be undone is said, and the
// undo goes on with the others (false at the end): each step can be undone
// again, so that the next run finishes what is left.
bool UndoSteps(const std::vector<Step>& steps) {
    bool all = true;
    for (auto s = steps.rbegin(); s != steps.rend(); ++s) {
        bool ok = true;
        switch (s->kind) {
        case Kind::New:
            ok = RemoveEntry(s->path);
            break;
        case Kind::Keep:
            if (!s->kept) {
                ok = RemoveEntry(s->aside); // the copy was cut short: the path is as it was
                break;
            }
            // An aside that is gone was put back already (by an undo that
            // was itself cut short): what stands at the path is the original.
            if (struct stat st; lstat(s->aside.c_str(), &st) != 0 && errno == ENOENT)
                break;
            ok = RemoveEntry(s->path) && rename(s->aside.c_str(), s->path.c_str()) == 0;
            break;
        case Kind::Attr:
            ok = PutAttributesBack(s->path, s->st);
            break;
        }
        if (!ok) {
            const int err = errno;
            SetupSay(SETUP_TEXT_UNDO_FAILED, s->path.c_str(), std::strerror(err),
                     JournalPath().c_str());
            all = false;
        }
    }
    sync();
    return all;
}

// Removes the copies kept aside of committed steps.
bool DropAsides(const std::vector<Step>& steps) {
    bool ok = true;
    for (const Step& s : steps)
        if (s.kind == Kind::Keep)
            ok = RemoveEntry(s.aside) && ok;
    return ok;
}

void RemoveJournal() {
    const std::string path = JournalPath();
    (void)unlink(path.c_str());
    SyncDirectoryOf(path);
}

void NoteStop(int sig) {
    gStopSignal = sig;
}

} // namespace

std::string JournalPath() {
    return "/var/lib/" + Lower(SETUP_MAKER) + "-" + SETUP_PRODUCT + ".journal";
}

void JournalBegin() {
    if (gFd >= 0)
        return;
    const std::string path = JournalPath();
    struct stat st;
    if (lstat(Parent(path).c_str(), &st) != 0 && errno == ENOENT)
        (void)mkdir(Parent(path).c_str(), 0755);
    gFd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (gFd < 0)
        JournalFatal("cannot start the undo journal", path, errno);
    Append(std::string("# ") + SETUP_MAKER + " " + SETUP_PRODUCT + " undo journal 1");
    SyncDirectoryOf(path);
    struct sigaction stop {};
    stop.sa_handler = NoteStop;
    stop.sa_flags = SA_RESTART;
    sigemptyset(&stop.sa_mask);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &stop, nullptr);
}

bool JournalOpen() {
    return gFd >= 0;
}

int JournalStopSignal() {
    return gCommitting ? 0 : gStopSignal; // a commit under way is not stopped
}

namespace {

// Whether path needs a step of its own: not when a step covers it already,
// nor when nothing stands there (it is noted as new then). st is what
// stands there.
bool NeedsStep(const std::string& path, struct stat& st) {
    JournalBegin();
    if (Covered(path))
        return false;
    if (lstat(path.c_str(), &st) == 0)
        return true;
    NoteNew(path);
    return false;
}

} // namespace

void JournalKeep(const std::string& path) {
    struct stat st;
    if (!NeedsStep(path, st))
        return;
    if (const int refused = steps::Before(("keep " + path).c_str()))
        JournalFatal("cannot keep aside", path, refused);
    std::string aside = AsideName(path);
    for (struct stat taken; lstat(aside.c_str(), &taken) == 0;)
        aside = AsideName(path);
    Append("keep\t" + Escape(path) + "\t" + Escape(aside));
    gSteps.emplace_back(Kind::Keep, path, aside);
    Links links;
    if (!CopyEntry(path, aside, links)) {
        const int err = errno;
        // A name taken meanwhile is somebody else's: it stays.
        if (err == EEXIST)
            gSteps.pop_back();
        else
            RemoveEntry(aside);
        JournalFatal("cannot keep aside", path, err);
    }
    SyncFileSystems({Parent(path)});
    Append("kept\t" + Escape(path));
    gSteps.back().kept = true;
    gCovered.insert(path);
}

void JournalKeepAttributes(const std::string& dir) {
    struct stat st;
    if (!NeedsStep(dir, st))
        return;
    char times[96];
    std::snprintf(times, sizeof times, "%o\t%u\t%u\t%lld.%09ld\t%lld.%09ld",
                  static_cast<unsigned>(st.st_mode), static_cast<unsigned>(st.st_uid),
                  static_cast<unsigned>(st.st_gid), static_cast<long long>(st.st_atim.tv_sec),
                  st.st_atim.tv_nsec, static_cast<long long>(st.st_mtim.tv_sec),
                  st.st_mtim.tv_nsec);
    Append("attr\t" + Escape(dir) + "\t" + times);
    Step step{Kind::Attr, dir};
    step.st = st;
    gSteps.push_back(step);
}

void JournalCommit() {
    if (gFd < 0)
        return;
    // No signal cuts the commit short: it is over in a moment.
    sigset_t block, old;
    sigemptyset(&block);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&block, sig);
    sigprocmask(SIG_BLOCK, &block, &old);
    gCommitting = true;
    std::vector<std::string> places{pAppDir ? pAppDir : "/"};
    for (const Step& s : gSteps)
        places.push_back(Parent(s.path));
    SyncFileSystems(places);
    Append("commit");
    // A step of its own for tests: a run killed here is committed by the next.
    (void)steps::Before("commit");
    DropAsides(gSteps);
    close(gFd);
    gFd = -1;
    RemoveJournal();
    gSteps.clear();
    gCovered.clear();
    gCommitting = false;
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

UndoResult JournalUndo() {
    if (gFd < 0)
        return UndoResult::Nothing;
    for (const Step& s : gSteps)
        if (s.kind == Kind::Keep && s.kept && pAppDir && s.path == pAppDir)
            gRestoredEarlier = true;
    const bool ok = UndoSteps(gSteps);
    close(gFd);
    gFd = -1;
    if (ok)
        RemoveJournal();
    const bool any = !gSteps.empty();
    gSteps.clear();
    gCovered.clear();
    return !ok ? UndoResult::Incomplete : any ? UndoResult::Undone : UndoResult::Nothing;
}

bool JournalRestoredEarlier() {
    return gRestoredEarlier;
}

bool JournalUnfinished() {
    struct stat st;
    return lstat(JournalPath().c_str(), &st) == 0;
}

int FinishEarlierJournal() {
    const std::string path = JournalPath();
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::string text;
    char buf[8192];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<std::size_t>(n));
    close(fd);
    std::vector<Step> steps;
    bool committed = false;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
        const std::vector<std::string> f = Fields(std::string_view(text).substr(start, nl - start));
        if (f[0] == "new" && f.size() == 2) {
            steps.push_back({Kind::New, f[1]});
        } else if (f[0] == "keep" && f.size() == 3) {
            steps.push_back({Kind::Keep, f[1], f[2]});
        } else if (f[0] == "kept" && f.size() == 2) {
            for (auto s = steps.rbegin(); s != steps.rend(); ++s)
                if (s->kind == Kind::Keep && s->path == f[1]) {
                    s->kept = true;
                    break;
                }
        } else if (f[0] == "attr" && f.size() == 7) {
            Step s{Kind::Attr, f[1]};
            s.st.st_mode = static_cast<mode_t>(std::strtoul(f[2].c_str(), nullptr, 8));
            s.st.st_uid = static_cast<uid_t>(std::strtoul(f[3].c_str(), nullptr, 10));
            s.st.st_gid = static_cast<gid_t>(std::strtoul(f[4].c_str(), nullptr, 10));
            for (int i = 0; i < 2; ++i) {
                char* dot = nullptr;
                timespec& t = i == 0 ? s.st.st_atim : s.st.st_mtim;
                t.tv_sec = static_cast<time_t>(std::strtoll(f[5 + i].c_str(), &dot, 10));
                t.tv_nsec = dot && *dot == '.' ? std::strtol(dot + 1, nullptr, 10) : 0;
            }
            steps.push_back(s);
        } else if (f[0] == "commit") {
            committed = true;
        }
    }
    if (committed) {
        if (!DropAsides(steps))
            return -1;
        RemoveJournal();
        SetupSay(SETUP_TEXT_JOURNAL_COMMITTED, path.c_str());
        return 2;
    }
    if (!UndoSteps(steps))
        return -1;
    RemoveJournal();
    SetupSay(SETUP_TEXT_JOURNAL_UNDONE, path.c_str());
    return 1;
}
