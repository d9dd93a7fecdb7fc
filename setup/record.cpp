// The installation record: its lines, the notes an installation makes as it
// goes, the record written afresh at the end, and the three readers of it:
// the list of what is installed, its verification and the removal of the
// package.
#include "record.h"
#include "checksums.h"
#include "dryrun.h"
#include "ending.h"
#include "globals.h"
#include "journal.h"
#include "messages.h"
#include "pkglist.h"
#include "processes.h"
#include "readiness.h"
#include "report.h"
#include "utils/safewrite.h"
#include <zorvo/MemMgr.h>
#include <zorvo/SysCmd.h>
#include <zorvo/utils.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <map>
#include <pwd.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// --- Lines ------------------------------------------------------------------
// A path or link target as one field: blanks, control bytes and backslashes
// as \ooo (three octal digits), so that a field holds no blank.
bool NeedsEscape(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c <= 0x20 || c == 0x7f || c == '\\';
}

void AppendEscaped(std::string& out, std::string_view text) {
    while (!text.empty()) {
        const auto plain = std::find_if(text.begin(), text.end(), NeedsEscape) - text.begin();
        out.append(text.data(), static_cast<std::size_t>(plain));
        if (static_cast<std::size_t>(plain) == text.size())
            return;
        const auto c = static_cast<unsigned char>(text[static_cast<std::size_t>(plain)]);
        const char code[] = {'\\', static_cast<char>('0' + (c >> 6)),
                             static_cast<char>('0' + ((c >> 3) & 7)),
                             static_cast<char>('0' + (c & 7))};
        out.append(code, sizeof code);
        text.remove_prefix(static_cast<std::size_t>(plain) + 1);
    }
}

bool Unescape(std::string_view field, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        if (i + 3 >= field.size())
            return false;
        int value = 0;
        for (std::size_t k = 1; k <= 3; ++k) {
            const char d = field[i + k];
            if (d < '0' || d > '7')
                return false;
            value = value * 8 + (d - '0');
        }
        if (value > 0xff)
            return false;
        out += static_cast<char>(value);
        i += 3;
    }
    return true;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    while (!line.empty()) {
        const std::size_t blank = line.find(' ');
        fields.push_back(line.substr(0, blank));
        if (blank == std::string_view::npos)
            break;
        line.remove_prefix(blank + 1);
    }
    return fields;
}

// --- Paths ------------------------------------------------------------------
constexpr std::string_view kApp = "A";

// The path an entry names, with "A" standing for the application directory.
std::string Resolve(const std::string& app, const std::string& path) {
    if (path == kApp)
        return app;
    if (path.starts_with("A/"))
        return app + path.substr(1);
    return path;
}

// path as an entry names it: inside the application directory relative to
// "A".
void RelativeInto(const std::string& app, const std::string& path, std::string& out) {
    if (path == app)
        out.assign(kApp);
    else if (path.size() > app.size() && path.starts_with(app) && path[app.size()] == '/')
        out.assign(kApp).append(path, app.size());
    else
        out.assign(path);
}

std::string Relative(const std::string& app, const std::string& path) {
    std::string out;
    RelativeInto(app, path, out);
    return out;
}

// The names of owners and groups, asked of the host once each: a package's
// files share a few owners, and every lookup may read /etc/passwd anew.
template <typename Id, typename Lookup>
const std::string& NameOf(std::map<Id, std::string>& known, Id id, Lookup lookup) {
    const auto it = known.find(id);
    if (it != known.end())
        return it->second;
    const char* const name = lookup(id);
    return known.emplace(id, name ? name : std::to_string(id)).first->second;
}

const std::string& UserName(uid_t uid) {
    static std::map<uid_t, std::string> known;
    return NameOf(known, uid, [](uid_t u) -> const char* {
        const passwd* const pw = getpwuid(u);
        return pw ? pw->pw_name : nullptr;
    });
}

const std::string& GroupName(gid_t gid) {
    static std::map<gid_t, std::string> known;
    return NameOf(known, gid, [](gid_t g) -> const char* {
        const group* const gr = getgrgid(g);
        return gr ? gr->gr_name : nullptr;
    });
}

std::string RecordFile(const std::string& app) {
    return app + "/" + kRecordName;
}

constexpr std::pair<RecordOrigin, std::string_view> kOrigins[] = {
    {RecordOrigin::New, "new"},
    {RecordOrigin::Base, "base"},
    {RecordOrigin::Data, "data"},
    {RecordOrigin::Kept, "kept"},
};

std::string_view OriginName(RecordOrigin origin) {
    for (const auto& [o, name] : kOrigins)
        if (o == origin)
            return name;
    return "new";
}

bool OriginOf(std::string_view name, RecordOrigin& origin) {
    for (const auto& [o, n] : kOrigins)
        if (n == name) {
            origin = o;
            return true;
        }
    return false;
}

// What this installation noted of a path (absolute): whether its package
// list wrote it (written) or the installer itself (base), and, for a file it
// copied from the package (cp -p keeps its time), the sum the site lists
// for it. A write to a file's content sets its time to the moment of
// writing: a copy whose time is still earlier than this run's start was
// written by nobody since the archive made it (nor was its source in the
// work area), and is still that content when it is described. The start is
// read from the clock file times come from.
struct PathNote {
    bool written = false;
    bool base = false;
    bool summed = false;
    std::array<char, 64> sum{};
};
// One table for all three, so that describing a path asks it once. Never
// destroyed, as the other notes of a run that hold a path a file: the
// process ends when the record is written, and freeing thousands of paths
// then is wasted work.
std::unordered_map<std::string, PathNote>& gNotes = *new std::unordered_map<std::string, PathNote>;

const PathNote* NoteOf(const std::string& path) {
    const auto it = gNotes.find(path);
    return it == gNotes.end() ? nullptr : &it->second;
}

bool WrittenOrBase(const std::string& path) {
    const PathNote* const note = NoteOf(path);
    return note && (note->written || note->base);
}

timespec CoarseNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}
const timespec gRunStart = CoarseNow();

bool BeforeRunStart(const timespec& t) {
    return t.tv_sec < gRunStart.tv_sec ||
           (t.tv_sec == gRunStart.tv_sec && t.tv_nsec < gRunStart.tv_nsec);
}

// DescribeStat with the notes of path already looked up. Every field of e is
// set afresh; its strings keep their room, so that describing a tree entry
// after entry into one RecordEntry allocates little.
void Describe(const std::string& path, const struct stat& st, const PathNote* note,
              RecordEntry& e) {
    e.type = S_ISDIR(st.st_mode) ? 'd' : S_ISLNK(st.st_mode) ? 'l' : 'f';
    e.mode = st.st_mode & 07777;
    e.owner.assign(UserName(st.st_uid));
    e.group.assign(GroupName(st.st_gid));
    e.size = 0;
    e.sha256.clear();
    e.origin = RecordOrigin::New;
    e.path.clear();
    e.target.clear();
    if (S_ISREG(st.st_mode)) {
        e.size = st.st_size;
        if (note && note->summed && BeforeRunStart(st.st_mtim))
            e.sha256.assign(note->sum.data(), note->sum.size());
        else
            e.sha256 = Sha256Of(path);
    } else if (S_ISLNK(st.st_mode)) {
        std::error_code ec;
        e.target = fs::read_symlink(path, ec).string();
        e.mode = 0777;
    }
}

// --- Notes of the running installation ------------------------------------
std::vector<RecordEntry> gPending; // noted before the application directory stood
long gEarlierSize = -1;            // the record's size before this run first appended to it

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t feed = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, feed - at));
        at = feed + 1;
    }
    return lines;
}

// The version a record's text names ("# version X" after its header), or
// empty.
std::string VersionIn(const std::string& record) {
    for (const std::string& line : Lines(record))
        if (line.starts_with(kRecordVersion))
            return line.substr(std::string_view(kRecordVersion).size());
    return {};
}

void AppendPending() {
    if (gPending.empty() || !pAppDir || !StandsThere(pAppDir))
        return;
    const std::string file = RecordFile(pAppDir);
    const int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        PutLogMsg("%s: cannot write the installation record %s: %s\n", common_036, file.c_str(),
                  std::strerror(errno));
        return;
    }
    struct stat st;
    std::string text;
    const bool known = fstat(fd, &st) == 0;
    if (gEarlierSize < 0 && known)
        gEarlierSize = static_cast<long>(st.st_size);
    if (known && st.st_size == 0)
        text = std::string(kRecordHeader) + "\n";
    for (const RecordEntry& e : gPending)
        (text += FormatRecordEntry(e)) += '\n';
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (!written || fsync(fd) != 0)
        PutLogMsg("%s: cannot write the installation record %s: %s\n", common_036, file.c_str(),
                  std::strerror(errno));
    close(fd);
    gPending.clear();
}

// The package's tree at source in the work area, read once: it does not
// change while the package list runs, and a tree copy asks for it several
// times (its hard links, the names it writes, their sums, what it takes over).
// Only the type of each entry below source is read: the copy and the record
// need no more of the package's files (lstat describes the root). With each
// entry, the sum the site lists for it (empty for all but files).
struct PackageTree {
    std::vector<TreeEntry> entries;
    std::vector<std::string_view> sums;
};

PackageTree ReadPackageTree(const std::string& source) {
    PackageTree tree{ReadTreeTypes(source), {}};
    tree.sums.reserve(tree.entries.size());
    for (const TreeEntry& e : tree.entries)
        tree.sums.push_back(S_ISREG(e.st.st_mode) ? PackageSum(e.path) : std::string_view());
    return tree;
}

// The trees the package list copies and the site's sums, read ahead by a
// thread of their own while the installer starts the list's first
// commands; the installer takes them at its first use of a package tree,
// which waits for the thread. Not destroyed until then: a run that ends
// while the thread reads leaves it be.
struct ReadAhead {
    std::thread thread;
    std::map<std::string, PackageTree> trees;
};
ReadAhead* gReadAhead = nullptr;

const PackageTree& PackageTreeOf(const std::string& source) {
    static auto& read = *new std::map<std::string, PackageTree>; // never destroyed
    if (ReadAhead* const ahead = std::exchange(gReadAhead, nullptr)) {
        ahead->thread.join();
        read.merge(ahead->trees);
        delete ahead;
    }
    const auto it = read.find(source);
    return it != read.end() ? it->second
                            : read.emplace(source, ReadPackageTree(source)).first->second;
}

// The text of the record in app as the earlier installation left it: all
// of it until this run first appends to it.
std::string EarlierRecordText(const std::string& app) {
    std::ifstream in(RecordFile(app), std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (gEarlierSize >= 0 && static_cast<std::size_t>(gEarlierSize) < all.size())
        all.resize(static_cast<std::size_t>(gEarlierSize));
    return all;
}

// --- The readers -------------------------------------------------------------
std::string AppOf(const char* target) {
    std::string t = target ? target : "";
    if (t.empty()) {
        const char* const current = pCurrentInstallDir;
        t = current ? current : "/usr";
    }
    while (t.size() > 1 && t.back() == '/')
        t.pop_back();
    return (t == "/" ? "" : t) + "/" + SETUP_MAKER + "/" + SETUP_PRODUCT;
}

bool ReadOrSay(const std::string& app, std::vector<RecordEntry>& entries) {
    if (ReadRecord(app, entries))
        return true;
    std::fprintf(stderr, "%s: no installation record %s\n", my_name ? my_name : "setup",
                 RecordFile(app).c_str());
    return false;
}

// What differs between the entry and what stands at its path now.
std::vector<std::string> Differences(const RecordEntry& want, const RecordEntry& have) {
    std::vector<std::string> what;
    if (want.type != have.type)
        return {"type"};
    if (want.type == 'f' && (want.size != have.size || want.sha256 != have.sha256))
        what.push_back("content");
    if (want.type != 'l' && want.mode != have.mode)
        what.push_back("mode");
    if (want.owner != have.owner)
        what.push_back("owner");
    if (want.group != have.group)
        what.push_back("group");
    if (want.type == 'l' && want.target != have.target)
        what.push_back("link target");
    return what;
}

// The entry's line (without its line feed) at the end of line.
void AppendRecordEntry(std::string& line, const RecordEntry& e) {
    const auto mode = static_cast<unsigned>(e.mode & 07777);
    const char head[] = {e.type,
                         ' ',
                         static_cast<char>('0' + (mode >> 9)),
                         static_cast<char>('0' + ((mode >> 6) & 7)),
                         static_cast<char>('0' + ((mode >> 3) & 7)),
                         static_cast<char>('0' + (mode & 7)),
                         ' '};
    line.append(head, sizeof head);
    AppendEscaped(line, e.owner);
    line += ' ';
    AppendEscaped(line, e.group);
    line.append(" ").append(std::to_string(e.size)).append(" ");
    line.append(e.sha256.empty() ? "-" : e.sha256).append(" ").append(OriginName(e.origin));
    line += ' ';
    AppendEscaped(line, e.path);
    if (e.type == 'l') {
        line += ' ';
        AppendEscaped(line, e.target);
    }
}

} // namespace

std::string FormatRecordEntry(const RecordEntry& e) {
    std::string line;
    line.reserve(112 + e.owner.size() + e.group.size() + e.path.size() + e.target.size());
    AppendRecordEntry(line, e);
    return line;
}

bool ParseRecordEntry(const std::string& line, RecordEntry& e) {
    const std::vector<std::string_view> f = Fields(line);
    if (f.size() < 8 || f[0].size() != 1 ||
        std::string_view("fdl").find(f[0][0]) == std::string_view::npos)
        return false;
    e = RecordEntry{};
    e.type = f[0][0];
    if (f.size() != (e.type == 'l' ? 9u : 8u))
        return false;
    char* end = nullptr;
    const std::string mode(f[1]), size(f[4]);
    e.mode = static_cast<mode_t>(std::strtoul(mode.c_str(), &end, 8));
    if (mode.empty() || *end)
        return false;
    e.size = std::strtoll(size.c_str(), &end, 10);
    if (size.empty() || *end || !OriginOf(f[6], e.origin))
        return false;
    e.sha256 = f[5] == "-" ? "" : std::string(f[5]);
    return Unescape(f[2], e.owner) && Unescape(f[3], e.group) && Unescape(f[7], e.path) &&
           !e.path.empty() && (e.type != 'l' || Unescape(f[8], e.target));
}

std::string RecordedVersion(const std::string& app) {
    std::ifstream in(RecordFile(app), std::ios::binary);
    return VersionIn(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

bool ReadRecord(const std::string& app, std::vector<RecordEntry>& entries) {
    std::ifstream in(RecordFile(app), std::ios::binary);
    if (!in)
        return false;
    entries.clear();
    for (std::string line; std::getline(in, line);) {
        RecordEntry e;
        if (ParseRecordEntry(line, e))
            entries.push_back(e);
    }
    return true;
}

bool PackageTreeHoldsHardLinks(const std::string& source) {
    const PackageTree& tree = PackageTreeOf(source);
    const std::vector<TreeEntry>& entries = tree.entries;
    if (entries.front().st.st_mode == 0 || !S_ISDIR(entries.front().st.st_mode))
        return false;
    // Names of one file have one content: when the site lists a sum for
    // every file of the tree and no two are the same, no file has two names
    // and no file needs to be asked. Otherwise lstat tells.
    // Sorted by their first 16 digits as a number, the whole sum only
    // where those are the same.
    std::vector<std::pair<std::uint64_t, std::string_view>> sums;
    sums.reserve(entries.size());
    bool distinct = true;
    for (std::size_t i = 1; distinct && i < entries.size(); ++i)
        if (S_ISREG(entries[i].st.st_mode)) {
            const std::string_view sum = tree.sums[i];
            std::uint64_t lead = 0;
            for (const char c : sum.substr(0, 16))
                lead = lead << 4 | static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
            distinct = !sum.empty();
            sums.emplace_back(lead, sum);
        }
    std::sort(sums.begin(), sums.end());
    distinct = distinct && std::adjacent_find(sums.begin(), sums.end()) == sums.end();
    return !distinct && std::any_of(entries.begin() + 1, entries.end(), [](const TreeEntry& e) {
        struct stat st;
        return S_ISREG(e.st.st_mode) && lstat(e.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
               st.st_nlink > 1;
    });
}

bool DescribePath(const std::string& path, RecordEntry& e) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return false;
    DescribeStat(path, st, e);
    return true;
}

void DescribeStat(const std::string& path, const struct stat& st, RecordEntry& e) {
    Describe(path, st, NoteOf(path), e);
}

bool StandsThere(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

namespace {

// Notes path for the record; AppendPending writes the notes.
void NotePath(const std::string& path, bool kept, bool base) {
    RecordEntry e;
    if (!DescribePath(path, e))
        return;
    e.origin = kept ? RecordOrigin::Kept : base ? RecordOrigin::Base : RecordOrigin::New;
    PathNote& note = gNotes[path];
    (base ? note.base : note.written) = true;
    e.path = pAppDir ? Relative(pAppDir, path) : path;
    gPending.push_back(e);
}

} // namespace

void RecordPath(const std::string& path, bool kept, bool base) {
    NotePath(path, kept, base);
    AppendPending();
}

void RecordCopy(const std::string& source, const std::string& dest, bool kept,
                const std::vector<std::string>& keptNames) {
    for (const TreeEntry& e : PackageTreeOf(source).entries) {
        if (e.path == source) {
            NotePath(dest, kept, false);
            continue;
        }
        const std::string rel = e.path.substr(source.size() + 1);
        NotePath(dest + "/" + rel,
                 std::find(keptNames.begin(), keptNames.end(), rel) != keptNames.end(), false);
    }
    AppendPending(); // the whole tree at once: one write and one sync
}

void NoteWritten(const std::string& path) {
    gNotes[path].written = true;
}

void NoteCopied(const std::string& source, const std::string& dest, bool written) {
    const PackageTree& tree = PackageTreeOf(source);
    gNotes.reserve(gNotes.size() + tree.entries.size());
    constexpr std::size_t kSumSize = std::tuple_size_v<decltype(PathNote::sum)>;
    for (std::size_t i = 0; i < tree.entries.size(); ++i) {
        const std::string_view sum = tree.sums[i];
        if (!written && sum.size() != kSumSize)
            continue;
        const std::string& p = tree.entries[i].path;
        std::string to;
        to.reserve(dest.size() + p.size() - source.size());
        to.append(dest).append(p, source.size());
        PathNote& note = gNotes[std::move(to)];
        note.written = note.written || written;
        if (sum.size() == kSumSize) {
            note.summed = true;
            std::copy(sum.begin(), sum.end(), note.sum.begin());
        }
    }
}

void NoteRenamed(const std::string& from, const std::string& to) {
    const auto it = gNotes.find(from);
    if (it == gNotes.end() || !it->second.summed) {
        if (const auto there = gNotes.find(to); there != gNotes.end())
            there->second.summed = false;
        return;
    }
    const std::array<char, 64> sum = it->second.sum;
    it->second.summed = false;
    PathNote& now = gNotes[to]; // from itself, when the name stays
    now.summed = true;
    now.sum = sum;
}

void NoteBase(const std::string& path) {
    gNotes[path].base = true;
}

void ReadPackageTreesAhead(const char* pkg) {
    if (gReadAhead || !pZorvoInstallDir)
        return;
    const std::string dir = std::string(pZorvoInstallDir) + "/" + pkg;
    std::vector<std::string> sources;
    ForEachPkgRecord(dir, [&](const PkgRecord& record) {
        if (record.operand && (record.command == PkgCommand::Dir ||
                               (record.command == PkgCommand::DirTo && record.destination)))
            sources.push_back(dir + "/" + *record.operand);
    });
    auto* const ahead = new ReadAhead;
    if (StartQuietThread(ahead->thread, [ahead, sources = std::move(sources)] {
            PackageSum(""); // the site's sums, read
            for (const std::string& source : sources)
                if (!ahead->trees.contains(source))
                    ahead->trees.emplace(source, ReadPackageTree(source));
        }))
        gReadAhead = ahead;
    else
        delete ahead; // read when first used, as without a thread
}

namespace {

constexpr std::string_view kAside = ".zv-aside";
std::vector<std::string> gKeptForAdministrator;

// The entry an earlier installation recorded for path, if any: its record
// as it stood before this run appended to it.
const std::unordered_map<std::string, RecordEntry>& EarlierEntries() {
    static auto& earlier = *new std::unordered_map<std::string, RecordEntry>; // never destroyed
    static bool loaded = false;
    if (!loaded && pAppDir) {
        loaded = true;
        for (const std::string& line : Lines(EarlierRecordText(pAppDir))) {
            RecordEntry e;
            if (ParseRecordEntry(line, e))
                earlier.emplace(Resolve(pAppDir, e.path), std::move(e));
        }
    }
    return earlier;
}

const RecordEntry* EarlierEntry(const std::string& path) {
    const auto& earlier = EarlierEntries();
    const auto it = earlier.find(path);
    return it == earlier.end() ? nullptr : &it->second;
}

} // namespace

ChangedFilesKept::ChangedFilesKept(const std::string& source, const std::string& dest) {
    if (EarlierEntries().empty())
        return; // a first installation: nothing of it to keep
    for (const TreeEntry& e : PackageTreeOf(source).entries) {
        const std::string& p = e.path;
        const std::string target = p == source ? dest : dest + p.substr(source.size());
        const RecordEntry* const was = EarlierEntry(target);
        RecordEntry now;
        if (!was || was->type != 'f' || was->origin != RecordOrigin::New ||
            !DescribePath(target, now) || now.type != 'f' ||
            (now.size == was->size && now.sha256 == was->sha256))
            continue;
        if (rename(target.c_str(), (target + std::string(kAside)).c_str()) == 0)
            kept_.push_back(target);
    }
}

ChangedFilesKept::~ChangedFilesKept() {
    for (const std::string& target : kept_) {
        const std::string aside = target + std::string(kAside);
        const std::string fresh = target + ".new";
        if (StandsThere(target) && rename(target.c_str(), fresh.c_str()) != 0)
            PutLogMsg("%s: cannot move the new version of %s to %s: %s\n", common_036,
                      target.c_str(), fresh.c_str(), std::strerror(errno));
        if (rename(aside.c_str(), target.c_str()) != 0) {
            PutLogMsg("%s: cannot put %s back from %s: %s\n", common_036, target.c_str(),
                      aside.c_str(), std::strerror(errno));
            continue;
        }
        PutLogMsg("kept %s as changed since it was installed; the new version is %s\n",
                  target.c_str(), fresh.c_str());
        gNotes[fresh].written = true;
        if (!pAppDir || Relative(pAppDir, fresh) == fresh)
            RecordPath(fresh, false); // outside the application directory
        gKeptForAdministrator.push_back(target);
    }
}

const std::vector<std::string>& KeptForTheAdministrator() {
    return gKeptForAdministrator;
}

std::vector<std::string> StandingBelow(const std::string& source, const std::string& dest) {
    std::vector<std::string> standing;
    for (const TreeEntry& e : PackageTreeOf(source).entries) {
        const std::string& p = e.path;
        if (p == source)
            continue;
        const std::string rel = p.substr(source.size() + 1);
        if (StandsThere(dest + "/" + rel))
            standing.push_back(rel);
    }
    return standing;
}

namespace {

// Removes what an earlier installation's package list made that this one
// did not write: files and links unless changed since (they stay, as the
// package's programs' data), then directories that are empty. Returns the
// number removed.
int RemoveLeftovers(const std::string& app, const std::vector<RecordEntry>& earlier) {
    std::vector<std::pair<std::string, RecordEntry>> gone;
    for (const RecordEntry& e : earlier) {
        const std::string path = Resolve(app, e.path);
        if (e.origin == RecordOrigin::New && !WrittenOrBase(path))
            gone.emplace_back(path, e);
    }
    std::sort(gone.begin(), gone.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    int removed = 0;
    for (const auto& [path, want] : gone) {
        RecordEntry have;
        if (!DescribePath(path, have) || have.type != want.type)
            continue;
        int done = -1;
        if (have.type == 'd') {
            JournalKeep(path);
            done = rmdir(path.c_str());
        } else if (have.type == 'l' ? have.target == want.target : have.sha256 == want.sha256) {
            JournalKeep(path);
            done = unlink(path.c_str());
        }
        if (done == 0) {
            PutLogMsg("removed %s: the package no longer installs it\n", path.c_str());
            ++removed;
            ChangesOfTheRun().removedPaths.push_back(path);
        }
    }
    return removed;
}

} // namespace

int FinishRecord(bool* unchanged) {
    if (unchanged)
        *unchanged = false;
    if (!pAppDir || !StandsThere(pAppDir))
        return 0;
    AppendPending();
    const std::string app = pAppDir;
    const std::string file = RecordFile(app);
    // The earlier installation's own record is the file's first part (all of
    // it when this run appended nothing); this run's notes follow it.
    const std::string before = EarlierRecordText(app);
    std::vector<RecordEntry> noted, earlier;
    ReadRecord(app, noted);
    for (const std::string& line : Lines(before)) {
        RecordEntry e;
        if (ParseRecordEntry(line, e))
            earlier.push_back(e);
    }
    const int removed = RemoveLeftovers(app, earlier);
    RunChanges& changes = ChangesOfTheRun();
    changes.finished = true;
    changes.earlier = !earlier.empty();
    changes.versionBefore = VersionIn(before);
    changes.removed = removed;

    // Outside the application directory: what this and earlier
    // installations noted (the earliest note of a path tells who made it),
    // as it stands now.
    std::map<std::string, RecordOrigin> outside;
    for (const RecordEntry& e : noted)
        if (e.path != kApp && !e.path.starts_with("A/"))
            outside.emplace(e.path, e.origin);
    std::map<std::string, RecordOrigin> inside;
    for (const RecordEntry& e : noted)
        if (e.path == kApp || e.path.starts_with("A/"))
            inside.emplace(Resolve(app, e.path), e.origin);

    // A file kept for the administrator is recorded as the package's version
    // of it (NAME.new) is: --verify goes on naming the change, the next
    // upgrade keeps it again, and --uninstall keeps it as NAME.save.
    const auto describe = [](const std::string& p, RecordEntry& e, const struct stat* st,
                             const PathNote* note) {
        if (std::find(gKeptForAdministrator.begin(), gKeptForAdministrator.end(), p) ==
            gKeptForAdministrator.end()) {
            if (!st)
                return DescribePath(p, e);
            Describe(p, *st, note, e);
            return true;
        }
        if (!StandsThere(p))
            return false;
        if (!DescribePath(p + ".new", e)) {
            const RecordEntry* const was = EarlierEntry(p);
            if (!was)
                return DescribePath(p, e);
            e = *was;
        }
        return true;
    };
    // For the report: entries new to the record, and entries that differ in
    // what stands there (who made an entry is no change); a dry run's plan
    // names them.
    std::unordered_map<std::string_view, const RecordEntry*> recorded;
    for (const RecordEntry& e : earlier)
        if (e.origin != RecordOrigin::Data)
            recorded.emplace(e.path, &e);
    const bool plan = IsDryRun();
    std::string text = std::string(kRecordHeader) + "\n" + kRecordVersion + SETUP_VERSION + "\n";
    text.reserve(128 * (gNotes.size() + 64)); // a line is some 110 bytes
    const auto take = [&text, &recorded, &changes, &app, plan](const RecordEntry& e) {
        const std::size_t start = text.size();
        AppendRecordEntry(text, e);
        const std::size_t length = text.size() - start;
        text += '\n';
        if (e.origin == RecordOrigin::Data)
            return;
        const auto it = recorded.find(e.path);
        if (it == recorded.end()) {
            ++changes.created;
            if (plan)
                changes.createdPaths.push_back(Resolve(app, e.path));
            return;
        }
        RecordEntry was = *it->second;
        was.origin = e.origin;
        if (FormatRecordEntry(was) != std::string_view(text).substr(start, length)) {
            ++changes.changed;
            if (plan)
                changes.changedPaths.push_back(Resolve(app, e.path));
        }
    };
    RecordEntry e; // one for the whole tree: its strings keep their room
    ForEachInTree(app, [&](const TreeEntry& entry) {
        const std::string& p = entry.path;
        const PathNote* const note = NoteOf(p);
        if (p == file || !describe(p, e, &entry.st, note))
            return;
        RelativeInto(app, p, e.path);
        const auto known = inside.find(p);
        e.origin = p == app || (note && note->base) ? RecordOrigin::Base
                   : note && note->written          ? RecordOrigin::New
                   : known != inside.end() && known->second != RecordOrigin::New
                       ? known->second
                       : RecordOrigin::Data;
        take(e);
    });
    for (const auto& [path, origin] : outside) {
        if (!describe(path, e, nullptr, nullptr))
            continue;
        e.origin = origin;
        e.path = path;
        take(e);
    }
    // What the package's programs wrote changes from run to run.
    const auto lasting = [](const std::string& record) {
        std::string kept;
        for (const std::string& line : Lines(record)) {
            RecordEntry e;
            if (!ParseRecordEntry(line, e) || e.origin != RecordOrigin::Data)
                kept += line + "\n";
        }
        return kept;
    };
    if (unchanged) // a first installation is a change whatever it holds
        *unchanged = !earlier.empty() && removed == 0 && lasting(text) == lasting(before);
    for (const std::string& kept : gKeptForAdministrator)
        changes.kept.push_back(kept);
    const std::string work = file + ".new";
    // Without its record the installation cannot be upgraded, verified or
    // removed rightly: the run fails, and is undone.
    if (!safewrite::Replace(file.c_str(), work.c_str(), text, 0644, true))
        SetupFatal("cannot write the installation record %s: %s", file.c_str(),
                   std::strerror(errno));
    return removed;
}

int ListInstallation(const char* target) {
    const std::string app = AppOf(target);
    std::vector<RecordEntry> entries;
    if (!ReadOrSay(app, entries))
        return 1;
    for (const RecordEntry& e : entries)
        std::printf("%s\n", Resolve(app, e.path).c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int VerifyInstallation(const char* target) {
    const std::string app = AppOf(target);
    int status = 0;
    // A run killed in its midst: the host is neither the earlier nor the new
    // installation until the next run finishes the journal.
    if (JournalUnfinished()) {
        std::printf("%s: a run of the installer was cut short; its next run finishes it\n",
                    JournalPath().c_str());
        status = 1;
    }
    std::vector<RecordEntry> entries;
    if (!ReadOrSay(app, entries))
        return 1;
    for (const RecordEntry& want : entries) {
        const std::string path = Resolve(app, want.path);
        RecordEntry have;
        if (!DescribePath(path, have)) {
            std::printf("%s: missing\n", path.c_str());
            status = 1;
            continue;
        }
        if (want.origin == RecordOrigin::Data)
            continue; // the package's programs change their own files
        const std::vector<std::string> what = Differences(want, have);
        if (what.empty())
            continue;
        std::string list = what[0];
        for (std::size_t i = 1; i < what.size(); ++i)
            list += ", " + what[i];
        std::printf("%s: %s\n", path.c_str(), list.c_str());
        status = 1;
    }
    std::fflush(stdout);
    return status;
}

int UninstallInstallation(const char* target) {
    const std::string app = AppOf(target);
    std::vector<RecordEntry> entries;
    if (!ReadOrSay(app, entries)) {
        WriteReport("failed", 1, app);
        return 1;
    }
    RunChanges& changes = ChangesOfTheRun();
    changes.earlier = true;
    changes.versionBefore = RecordedVersion(app);
    if (geteuid() != 0) {
        SetupSay(SETUP_TEXT_UNINSTALL_NOT_ROOT);
        WriteReport("refused", 1, app);
        return 1;
    }
    SetupSay(SETUP_TEXT_UNINSTALL_WHAT, app.c_str(), static_cast<int>(entries.size()));
    if (!AnswerIsYes(SETUP_TEXT_UNINSTALL_QUESTION)) {
        SetupSay(SETUP_TEXT_UNINSTALL_NOT_CONFIRMED);
        WriteReport("refused", 0, app);
        return 0;
    }
    if (QuitForRunningProcesses(pBinaryInstanceCheckList) == 1) {
        SetupSay(SETUP_TEXT_UNINSTALL_PROGRAMS);
        WriteReport("refused", 0, app);
        return 0;
    }
    // Deepest first: a directory's entries before the directory; the record
    // goes last, just before the application directory that holds it.
    std::vector<std::pair<std::string, RecordEntry>> order;
    for (const RecordEntry& e : entries)
        order.emplace_back(Resolve(app, e.path), e);
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    int removed = 0;
    int status = 0;
    for (const auto& [path, want] : order) {
        if (want.origin == RecordOrigin::Kept)
            continue; // it stood there before the installation
        RecordEntry have;
        if (!DescribePath(path, have))
            continue; // gone already
        if (path == app && unlink(RecordFile(app).c_str()) != 0 && errno != ENOENT)
            status = 1;
        int done = 0;
        if (have.type != want.type || (have.type == 'l' && have.target != want.target)) {
            continue; // something else stands there now: not the package's
        } else if (have.type == 'd') {
            done = rmdir(path.c_str());
            if (done != 0 && (errno == ENOTEMPTY || errno == EEXIST)) {
                SetupSay(SETUP_TEXT_UNINSTALL_LEFT, path.c_str());
                continue;
            }
        } else if (have.type == 'f' && want.origin != RecordOrigin::Data &&
                   (have.size != want.size || have.sha256 != want.sha256)) {
            const std::string save = path + ".save";
            done = rename(path.c_str(), save.c_str());
            if (done == 0) {
                SetupSay(SETUP_TEXT_UNINSTALL_SAVED, path.c_str(), save.c_str());
                PutLogMsg("kept %s as %s\n", path.c_str(), save.c_str());
                changes.kept.push_back(path);
                continue;
            }
        } else {
            done = unlink(path.c_str());
        }
        if (done != 0) {
            std::fprintf(stderr, "%s: cannot remove %s: %s\n", my_name ? my_name : "setup",
                         path.c_str(), std::strerror(errno));
            status = 1;
            continue;
        }
        PutLogMsg("removed %s\n", path.c_str());
        ++removed;
        changes.removedPaths.push_back(path);
    }
    if (StandsThere(RecordFile(app)) && unlink(RecordFile(app).c_str()) == 0)
        rmdir(app.c_str());
    SetupSay(SETUP_TEXT_UNINSTALLED, app.c_str(), removed, RunLogPath());
    changes.removed = removed;
    WriteReport(status == 0 ? "removed" : "failed", status, app);
    return status;
}
