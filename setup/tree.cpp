// The trees the installer reads whole. A tree is read a directory at a
// time: a reader takes a directory that waits, reads its names and what
// lstat says of each, and puts its subdirectories among those that wait.
// Once several wait, more readers join (one for each further processor the
// installer may run on, three at most), each through one descriptor at a
// time, so that a deep tree needs no more than that. When all are read, the
// entries are given out in the order of their paths: a directory's entries
// are put in order among themselves, each subdirectory's entries at the
// place of its name and "/", without comparing whole paths.
#include "tree.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <string_view>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// The order of paths, within one directory: a name, or (subtree) the
// directory's name followed by the "/" that its entries' paths continue with.
struct Sibling {
    std::string_view name;
    bool subtree;
    std::size_t index;
};

bool SiblingBefore(const Sibling& a, const Sibling& b) {
    const std::size_t x = a.name.size(), y = b.name.size();
    const int c = std::memcmp(a.name.data(), b.name.data(), std::min(x, y));
    if (c != 0)
        return c < 0;
    constexpr unsigned kSlash = '/';
    const std::size_t at = std::min(x, y);
    if (x == y) // the same name: the entry itself before its subtree
        return !a.subtree && b.subtree;
    // The shorter one ends (before any byte) or goes on with "/".
    if (x < y)
        return !a.subtree || kSlash < static_cast<unsigned char>(b.name[at]);
    return b.subtree && static_cast<unsigned char>(a.name[at]) < kSlash;
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// One directory of the tree as read: its entries in the order the kernel
// handed them out, their names one after another in one buffer, and for
// each that is a directory the index of its own read (kNone for the others).
// Whole paths are made only as the entries are given out.
struct DirItem {
    std::uint32_t nameAt;
    std::uint32_t nameSize;
    std::size_t below;
    struct stat st;
};

struct DirRead {
    std::string path;
    std::string names;
    std::vector<DirItem> items;

    std::string_view Name(const DirItem& item) const {
        return std::string_view(names).substr(item.nameAt, item.nameSize);
    }
};

// More readers join once this many directories wait: a small tree (a
// package's few directories) is read by the installer's own thread alone.
constexpr std::size_t kJoinWhenWaiting = 4;
constexpr unsigned kMostHelpers = 3;

class TreeReader {
public:
    explicit TreeReader(bool described) : described_(described) {}

    // Reads the directory root and everything below it.
    void Read(const std::string& root) {
        reads_.push_back({root, {}, {}});
        waiting_.push_back(0);
        Work(true);
        for (std::thread& helper : helpers_)
            helper.join();
    }

    // The entries below the directory of read index, in the order of their
    // paths, to take, each in entry (its path made afresh in the room it
    // has).
    template <typename Take> void Give(std::size_t index, Take& take, TreeEntry& entry) {
        const DirRead& d = reads_[index];
        std::vector<Sibling> order;
        order.reserve(d.items.size() + 8);
        for (std::size_t i = 0; i < d.items.size(); ++i) {
            const std::string_view name = d.Name(d.items[i]);
            order.push_back({name, false, i});
            if (d.items[i].below != kNone)
                order.push_back({name, true, i});
        }
        std::sort(order.begin(), order.end(), SiblingBefore);
        for (const Sibling& s : order) {
            const DirItem& item = d.items[s.index];
            if (s.subtree) {
                Give(item.below, take, entry); // after its own entry
                continue;
            }
            entry.path.assign(d.path).append(1, '/').append(s.name);
            entry.st = item.st;
            take(entry);
        }
    }

private:
    // Takes directories that wait and reads them, until none waits and no
    // reader is still reading (it may find more).
    void Work(bool first) {
        std::vector<char> buffer(32768); // one for the whole tree, however deep
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            changed_.wait(lock, [this] { return !waiting_.empty() || busy_ == 0; });
            --idle_;
            if (waiting_.empty())
                return;
            DirRead& d = reads_[waiting_.back()]; // the deepest first: few wait at a time
            waiting_.pop_back();
            ++busy_;
            lock.unlock();
            ReadOne(d, buffer);
            lock.lock();
            --busy_;
            for (DirItem& item : d.items)
                if (S_ISDIR(item.st.st_mode)) {
                    item.below = reads_.size();
                    waiting_.push_back(reads_.size());
                    std::string path;
                    path.reserve(d.path.size() + 1 + item.nameSize);
                    path.append(d.path).append(1, '/').append(d.Name(item));
                    reads_.push_back({std::move(path), {}, {}});
                }
            if (first && !started_ && waiting_.size() >= kJoinWhenWaiting)
                StartHelpers();
            // Woken only when there is something for them: more to read, or
            // the end.
            if (idle_ > 0 && (!waiting_.empty() || busy_ == 0))
                changed_.notify_all();
        }
    }

    void ReadOne(DirRead& d, std::vector<char>& buffer) const {
        const int fd = open(d.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return;
        // The names as the kernel hands them out, a bufferful at a time.
        for (;;) {
            const ssize_t n = getdents64(fd, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            std::size_t count = 0, bytes = 0;
            for (ssize_t at = 0; at < n; ++count) {
                const auto* const de = reinterpret_cast<const dirent64*>(buffer.data() + at);
                bytes += std::strlen(de->d_name);
                at += de->d_reclen;
            }
            d.items.reserve(d.items.size() + count);
            d.names.reserve(d.names.size() + bytes);
            for (ssize_t at = 0; at < n;) {
                const auto* const de = reinterpret_cast<const dirent64*>(buffer.data() + at);
                at += de->d_reclen;
                const std::string_view name = de->d_name;
                if (name == "." || name == "..")
                    continue;
                DirItem item{static_cast<std::uint32_t>(d.names.size()),
                             static_cast<std::uint32_t>(name.size()),
                             kNone,
                             {}};
                if (!described_ && de->d_type != DT_UNKNOWN)
                    item.st.st_mode = DTTOIF(de->d_type);
                else if (fstatat(fd, de->d_name, &item.st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue; // gone meanwhile
                d.names.append(name);
                d.items.push_back(item);
            }
        }
        close(fd);
    }

    // Called with the lock held.
    void StartHelpers() {
        started_ = true;
        cpu_set_t cpus;
        const int count = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
        const unsigned more =
            std::min(count > 1 ? static_cast<unsigned>(count - 1) : 0u, kMostHelpers);
        for (unsigned i = 0; i < more; ++i) {
            std::thread helper;
            if (!StartQuietThread(helper, [this] { Work(false); }))
                break; // the readers there are read the tree
            helpers_.push_back(std::move(helper));
        }
    }

    const bool described_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<DirRead> reads_; // its elements stay where they are as it grows
    std::vector<std::size_t> waiting_;
    std::size_t busy_ = 0; // readers reading
    std::size_t idle_ = 0; // readers waiting
    bool started_ = false;
    std::vector<std::thread> helpers_;
};

template <typename Take> bool ReadInto(const std::string& root, bool described, Take& take) {
    TreeEntry top{root, {}};
    if (lstat(root.c_str(), &top.st) != 0)
        return false;
    const bool directory = S_ISDIR(top.st.st_mode);
    take(top);
    if (directory) {
        TreeReader reader(described);
        reader.Read(root);
        reader.Give(0, take, top);
    }
    return true;
}

std::vector<TreeEntry> Collect(const std::string& root, bool described) {
    std::vector<TreeEntry> entries;
    const auto keep = [&entries](TreeEntry& e) { entries.push_back(std::move(e)); };
    if (!ReadInto(root, described, keep))
        entries.push_back({root, {}});
    return entries;
}

} // namespace

bool StartQuietThread(std::thread& thread, std::function<void()> work) {
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    bool started = true;
    try {
        thread = std::thread(std::move(work));
    } catch (const std::system_error&) {
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return started;
}

std::vector<TreeEntry> ReadTree(const std::string& root) {
    return Collect(root, true);
}

std::vector<TreeEntry> ReadTreeTypes(const std::string& root) {
    return Collect(root, false);
}

bool ForEachInTree(const std::string& root, const std::function<void(TreeEntry&)>& take) {
    return ReadInto(root, true, take);
}
