// xdb: creates, reads, changes, imports and exports the record stores of the
// support library (".xdb" files, typed or plain), addressed by path or by name
// under a tool directory.
#include "Dbm/wholestore.h"
#include "source.h"
#include "utils/attributes.h"
#include "utils/safewrite.h"
#include <zorvo/Dbm.h>
#include <zorvo/MemMgr.h>
#include <zorvo/utils.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Exit statuses.
constexpr int kOk = 0;
constexpr int kFailed = 1;    // a file that cannot be read or written, a refused record
constexpr int kUsage = 2;     // a wrong command line
constexpr int kNoStore = 3;   // the store does not exist
constexpr int kNoKey = 4;     // the key (or no key with the prefix) is not in the store
constexpr int kMalformed = 5; // a malformed line of a source

const char kUsageText[] =
    "usage: xdb [-t DIR] [-p] [-r] COMMAND STORE [ARGUMENTS]\n"
    "commands:\n"
    "  create STORE               make an empty store\n"
    "  put STORE KEY TEXT         store TEXT and a NUL under KEY (-r: without the NUL)\n"
    "  put STORE KEY -f FILE      store the bytes of FILE (- for standard input)\n"
    "  get STORE KEY              write the data of KEY (-r: with its NUL)\n"
    "  delete STORE KEY           remove KEY\n"
    "  delete-prefix STORE PREFIX remove every key that begins with PREFIX\n"
    "  keys STORE                 list the keys\n"
    "  dump STORE                 show every record\n"
    "  import STORE SOURCE        store the records of a source file (- for standard input)\n"
    "  export STORE [FILE]        write the store as a source\n"
    "STORE is a path when it begins with / or . or ends with .xdb, else a name\n"
    "under the tool directory (-t DIR or XDB_TOOLPATH): DIR/db/NAME.xdb.\n";

struct Options {
    std::string toolDir;
    bool plain = false; // records added to a store without a format are plain
    bool raw = false;   // put: no NUL after TEXT; get: the data as it is
};

[[noreturn]] void Fail(int status, const char* fmt, ...) ZV_PRINTF(2, 3);
void Fail(int status, const char* fmt, ...) {
    std::fflush(stdout);
    std::fputs("xdb: ", stderr);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputc('\n', stderr);
    std::exit(status);
}

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr, "xdb: %s\n%s", why, kUsageText);
    std::exit(kUsage);
}

bool IsPathArgument(std::string_view s) {
    return s.starts_with('/') || s.starts_with('.') ||
           (s.size() > 4 && s.substr(s.size() - 4) == ".xdb");
}

// Replaces the content of target by size bytes at data, through the work
// file work beside it (made exclusively, given the target's mode, owner and
// group, synced, renamed over it). Any failure keeps the target as it was.
void WriteWhole(const std::string& target, const std::string& work, const char* data,
                std::size_t size) {
    const int fd = safewrite::CreateWork(target.c_str(), work.c_str());
    if (fd < 0)
        Fail(kFailed, "cannot write %s: %s", work.c_str(), std::strerror(errno));
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            close(fd);
            safewrite::Abandon(work.c_str());
            Fail(kFailed, "cannot write %s: %s", work.c_str(), std::strerror(err));
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    if (!safewrite::Finish(fd)) {
        const int err = errno;
        safewrite::Abandon(work.c_str());
        Fail(kFailed, "cannot write %s: %s", work.c_str(), std::strerror(err));
    }
    if (!safewrite::Commit(work.c_str(), target.c_str())) {
        const int err = errno;
        safewrite::Abandon(work.c_str());
        Fail(kFailed, "cannot replace %s: %s", target.c_str(), std::strerror(err));
    }
}

// An opened store: its file, the name under which the library knows it, and
// the handle holding its image.
class Store {
public:
    // Decides from the argument alone whether the store is named or given by path, then resolves
    // the file, opens it through the library, applies -p to a store without a format, and notes
    // the offset where decoding stops.
    Store(const Options& opt, const std::string& arg) : byName_(!IsPathArgument(arg)) {
        if (byName_) {
            // A store name cannot be resolved without a tool directory, so a missing -t or
            // XDB_TOOLPATH ends with a usage error before anything is opened.
            if (opt.toolDir.empty())
                Usage(("no tool directory for the store name " + arg +
                       ": give -t DIR or set XDB_TOOLPATH")
                          .c_str());
            tool_ = opt.toolDir;
            // pToolPath is left pointing into tool_'s buffer, so that pointer stays valid only
            // while this Store lives and tool_ is not changed.
            pToolPath = tool_.data();
            // For example, tool directory "/opt/t" and name "shop" give "/opt/t/db/shop.xdb".
            // lexically_normal removes "." and ".." parts.
            file_ = std::filesystem::absolute(tool_ + "/db/" + arg + ".xdb")
                        .lexically_normal()
                        .string();
        } else {
            file_ = std::filesystem::absolute(arg).lexically_normal().string();
        }
        // The library takes the file by its path; it adds ".xdb" to a path
        // without any ".": "/./" keeps the path as it is.
        libName_ = file_.find('.') == std::string::npos ? "/." + file_ : file_;
        struct stat st;
        // Existence is checked before opening. A path that exists but is not a regular file, such
        // as a directory, is refused.
        exists_ = stat(file_.c_str(), &st) == 0;
        if (exists_ && !S_ISREG(st.st_mode))
            Fail(kFailed, "not a store file: %s", file_.c_str());
        h_ = DbTOpen(libName_.c_str(), DBT_KEEPIMAGE | DBT_DEFERWRITE);
        if (!h_)
            Fail(kFailed, "%s", common_109);
        if (dbt::ImageUnread(h_))
            Fail(kFailed, "cannot read %s", file_.c_str());
        // A store without a format (missing or empty) takes plain records
        // with -p.
        if (opt.plain && h_->DbType == DBT_NEW) {
            dbt::DropImage(h_);
            DbTSetDbType(h_, DBT_PLAIN);
        }
        // Walking every record trims the image at the first one that does
        // not decode.
        const int loaded = h_->ImageSize;
        // The list is built only for the walk's effect on the image and is freed at once.
        DbmFreeDbLinkList(DbmTGetDbLinkList(h_, ""));
        if (exists_ && h_->ImageSize < loaded)
            damage_ = h_->ImageSize;
    }
    ~Store() { DbTClose(h_); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    DbTHandle* h() const { return h_; }
    const std::string& file() const { return file_; }
    bool exists() const { return exists_; }

    // Reading commands and delete call this. put and import skip it, so they create a missing
    // store.
    void RequireExisting() const {
        if (!exists_)
            Fail(kNoStore, "no store %s", file_.c_str());
    }

    // Every record, in store order; a damaged record that ends the store
    // early is reported (and makes the command fail, see Finish).
    std::vector<std::pair<std::string, std::string>> Records() {
        std::vector<std::pair<std::string, std::string>> records;
        // The key length is bounded by strnlen up to pData, so a key ends at its first NUL or
        // where the data starts. The data is copied by DataSize and may hold NULs.
        DbLink* const list = DbmTGetDbLinkList(h_, "");
        for (const DbLink* l = list; l; l = l->pNext)
            records.emplace_back(std::string(l->pKey, strnlen(l->pKey, l->pData - l->pKey)),
                                 std::string(l->pData, static_cast<std::size_t>(l->DataSize)));
        DbmFreeDbLinkList(list);
        return records;
    }

    // The exit status of a command that read the store: a damaged store
    // makes it fail, after whatever could be read was shown.
    int Finish() const {
        // -1 means every record decoded.
        if (damage_ < 0)
            return kOk;
        // Stdout is flushed first so that the records already shown come out ahead of the warning.
        std::fflush(stdout);
        std::fprintf(stderr,
                     "xdb: %s: damaged record at offset %d, the rest of the file is left out\n",
                     file_.c_str(), damage_);
        return kFailed;
    }

    // A change is written only into a store whose every record decodes: a
    // file that is no store (or a damaged one) stays as it is.
    void RequireWritable() const {
        if (damage_ >= 0)
            Fail(kFailed,
                 "%s: not a store, or a damaged one: no record decodes at offset %d; "
                 "nothing changed",
                 file_.c_str(), damage_);
    }

    // Writes the image to the file through a new file moved over it.
    void Write() {
        // A plain store gets no header: only typed stores have one built here or refreshed by
        // UpdateHeader.
        if (!h_->pImage && h_->DbType != DBT_PLAIN) {
            // A new typed store: its header alone.
            if (!dbt::NewHeaderImage(h_))
                Fail(kFailed, "%s", common_109);
        }
        if (h_->DbType != DBT_PLAIN)
            UpdateHeader(h_);
        const std::filesystem::path target(file_);
        std::error_code ec;
        // Only a named store gets its directories made, and the error is not checked. A directory
        // that still does not exist makes creating the work file fail in WriteWhole.
        if (byName_)
            std::filesystem::create_directories(target.parent_path(), ec);
        // For example, "/a/b.xdb" uses "/a/b.xdb_new", and "/a/b" uses "/a/b.xdb_new".
        const std::string temp = file_.ends_with(".xdb") ? file_ + "_new" : file_ + ".xdb_new";
        WriteWhole(file_, temp, h_->pImage, static_cast<std::size_t>(h_->ImageSize));
    }

private:
    bool byName_;
    std::string tool_;
    std::string file_;
    std::string libName_;
    bool exists_ = false;
    int damage_ = -1; // offset of the first record that does not decode
    DbTHandle* h_ = nullptr;
};

std::string ReadAll(const std::string& name, const char* what) {
    // "-" reads standard input to its end.
    if (name == "-")
        return {std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    std::ifstream in(name, std::ios::binary);
    if (!in)
        Fail(kFailed, "cannot read %s %s: %s", what, name.c_str(), std::strerror(errno));
    std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // bad() is tested rather than fail(), because reading to end of file normally sets the fail
    // and eof bits.
    if (in.bad())
        Fail(kFailed, "cannot read %s %s", what, name.c_str());
    return data;
}

void CheckKey(const std::string& key) {
    if (const std::string problem = xdb::KeyProblem(key); !problem.empty())
        Fail(kFailed, "%s", problem.c_str());
}

// Checks the record before handing it to the library. Empty data is refused, which is what put -r
// with an empty text gives.
void Put(Store& s, const std::string& key, const std::string& data) {
    if (data.empty())
        Fail(kFailed, "no data to store under %s", key.c_str());
    // For example, key "abc" with 6 data bytes gives 2 + 3 + 1 + 6 = 12 bytes, which is compared
    // with DBM_MAX_REC_LEN.
    const std::size_t body = 2 + key.size() + 1 + data.size();
    if (body > static_cast<std::size_t>(DBM_MAX_REC_LEN))
        Fail(kFailed, "record of %zu bytes with its key, at most %d: %s", body, DBM_MAX_REC_LEN,
             key.c_str());
    // The cast to int cannot overflow, because data.size() is below the limit just checked.
    if (!DbmTPutRecord(s.h(), key.c_str(), data.data(), static_cast<int>(data.size())))
        Fail(kFailed, "cannot store %s in %s", key.c_str(), s.file().c_str());
}

int CmdCreate(const Options& opt, const std::vector<std::string>& args) {
    if (args.size() != 1)
        Usage("create takes a store");
    Store s(opt, args[0]);
    // create never overwrites a file. Write then stores a typed header, or for -p with a new
    // store, the plain image.
    if (s.exists())
        Fail(kFailed, "store exists: %s", s.file().c_str());
    s.Write();
    return kOk;
}

int CmdPut(const Options& opt, const std::vector<std::string>& args) {
    std::string data;
    // The -f form is recognised only with four arguments. "put S K -f" has three and stores the
    // text "-f" with its NUL.
    if (args.size() == 4 && args[2] == "-f")
        data = ReadAll(args[3], "data file");
    else if (args.size() == 3)
        data = args[2] + (opt.raw ? "" : std::string(1, '\0'));
    else
        Usage("put takes a store, a key and a text (or -f FILE)");
    // The key is checked before the store is opened, so a bad key leaves the file untouched.
    CheckKey(args[1]);
    Store s(opt, args[0]);
    s.RequireWritable();
    Put(s, args[1], data);
    s.Write();
    return kOk;
}

int CmdGet(const Options& opt, const std::vector<std::string>& args) {
    if (args.size() != 2)
        Usage("get takes a store and a key");
    Store s(opt, args[0]);
    s.RequireExisting();
    char* buf = nullptr;
    // A size of zero or less is reported as a missing key. The buffer filled here is released with
    // PutMem after writing.
    const int size = DbmTGetRecordV(s.h(), args[1].c_str(), &buf, 0);
    if (size <= 0)
        Fail(kNoKey, "no key %s in %s", args[1].c_str(), s.file().c_str());
    std::size_t n = static_cast<std::size_t>(size);
    // Strips at most one trailing NUL: "hi\0" writes "hi". Data without a final NUL, or any data
    // with -r, is written whole.
    if (!opt.raw && buf[n - 1] == '\0')
        --n;
    std::fwrite(buf, 1, n, stdout);
    PutMem(buf);
    return s.Finish();
}

int CmdDelete(const Options& opt, const std::vector<std::string>& args, bool prefix) {
    if (args.size() != 2)
        Usage(prefix ? "delete-prefix takes a store and a prefix"
                     : "delete takes a store and a key");
    // An empty prefix is rejected, because it would begin every key.
    if (args[1].empty())
        Usage(prefix ? "empty prefix" : "empty key");
    Store s(opt, args[0]);
    s.RequireExisting();
    s.RequireWritable();
    // A result of zero means nothing matched. The command then fails with kNoKey before Write, so
    // the file is not rewritten.
    const int removed =
        prefix ? dbt::RemoveWithPrefix(s.h(), args[1].c_str(), static_cast<int>(args[1].size()))
               : DbmTDeleteRecord(s.h(), args[1].c_str());
    if (!removed)
        Fail(kNoKey, prefix ? "no key begins with %s in %s" : "no key %s in %s", args[1].c_str(),
             s.file().c_str());
    s.Write();
    return kOk;
}

int CmdKeys(const Options& opt, const std::vector<std::string>& args) {
    if (args.size() != 1)
        Usage("keys takes a store");
    Store s(opt, args[0]);
    s.RequireExisting();
    for (const auto& [key, data] : s.Records())
        std::printf("%s\n", key.c_str());
    return s.Finish();
}

int CmdDump(const Options& opt, const std::vector<std::string>& args) {
    if (args.size() != 1)
        Usage("dump takes a store");
    Store s(opt, args[0]);
    s.RequireExisting();
    const auto records = s.Records();
    const char* const format = s.h()->DbType == DBT_PLAIN ? "plain" : "typed";
    std::printf("# %s: %s, %zu records\n", s.file().c_str(), format, records.size());
    for (const auto& [key, data] : records)
        std::printf("\"%s\" %zu \"%s\"\n", xdb::Escape(key).c_str(), data.size(),
                    xdb::Escape(data).c_str());
    return s.Finish();
}

int CmdImport(const Options& opt, const std::vector<std::string>& args) {
    if (args.size() != 2)
        Usage("import takes a store and a source");
    const std::string& source = args[1];
    const std::string text = ReadAll(source, "source");
    const std::string shown = source == "-" ? "standard input" : source;

    // The whole source is parsed before the store is opened, so any malformed line or repeated key
    // stops the import with the store untouched.
    std::vector<xdb::SourceRecord> records;
    std::map<std::string, int> firstLine;
    int bad = 0;
    int number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        // A last line without a newline is still read. A source ending in "\n" leaves at equal to
        // the size, so no extra empty line is counted.
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + at, end - at);
        at = end + 1;
        ++number;
        xdb::SourceRecord rec;
        std::string error;
        const xdb::LineKind kind = xdb::ParseSourceLine(line, rec, error);
        if (kind == xdb::LineKind::Record) {
            const auto [it, fresh] = firstLine.emplace(rec.key, number);
            if (!fresh) {
                error = "key " + rec.key + " already on line " + std::to_string(it->second);
            } else {
                records.push_back(std::move(rec));
                continue;
            }
        } else if (kind == xdb::LineKind::Empty) {
            continue;
        }
        // Parse errors and repeated keys both reach this point. Every bad line is reported before
        // the import gives up.
        std::fprintf(stderr, "xdb: %s:%d: %s\n", shown.c_str(), number, error.c_str());
        ++bad;
    }
    if (bad)
        Fail(kMalformed, "%s: %d malformed line%s, nothing stored", shown.c_str(), bad,
             bad == 1 ? "" : "s");
    // There is no RequireExisting here, so importing into a missing store creates it.
    Store s(opt, args[0]);
    s.RequireWritable();
    // A record that Put refuses ends the program through Fail before Write, so the file keeps its
    // earlier content.
    for (const xdb::SourceRecord& rec : records)
        Put(s, rec.key, rec.data);
    s.Write();
    return kOk;
}

int CmdExport(const Options& opt, const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2)
        Usage("export takes a store and perhaps a file");
    Store s(opt, args[0]);
    s.RequireExisting();
    std::string text;
    for (const auto& [key, data] : s.Records())
        text += xdb::FormatSourceLine(key, data) + "\n";
    // No file, or "-", writes the source to standard output. A failing flush makes the exit status
    // kFailed even when the store read cleanly.
    if (args.size() == 1 || args[1] == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? s.Finish() : kFailed;
    }
    // The export goes through FILE.new, so an existing FILE is replaced whole or left as it was.
    WriteWhole(args[1], args[1] + ".new", text.data(), text.size());
    return s.Finish();
}

} // namespace

int main(int argc, char** argv) {
    my_name = const_cast<char*>("xdb");
    Options opt;
    if (const char* env = std::getenv("XDB_TOOLPATH"))
        opt.toolDir = env;
    int i = 1;
    // Options are read only before the command. A lone "-" is not an option, so it ends the loop
    // and is taken as the command.
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
        const std::string o = argv[i];
        if (o == "--") {
            ++i;
            break;
        }
        if (o == "-h" || o == "--help") {
            std::fputs(kUsageText, stdout);
            return kOk;
        }
        if (o == "-p") {
            opt.plain = true;
        } else if (o == "-r") {
            opt.raw = true;
        } else if (o == "-t") {
            // -t consumes the next argument, and its value replaces any XDB_TOOLPATH read above.
            if (++i == argc)
                Usage("-t takes a directory");
            opt.toolDir = argv[i];
        } else {
            Usage(("unknown option " + o).c_str());
        }
    }
    if (i == argc)
        Usage("no command");
    const std::string command = argv[i++];
    // Everything after the command is positional. For example, "xdb get S K -r" passes three
    // arguments to get and ends in a usage error.
    const std::vector<std::string> args(argv + i, argv + argc);
    if (command == "create")
        return CmdCreate(opt, args);
    if (command == "put")
        return CmdPut(opt, args);
    if (command == "get")
        return CmdGet(opt, args);
    if (command == "delete")
        return CmdDelete(opt, args, false);
    if (command == "delete-prefix")
        return CmdDelete(opt, args, true);
    if (command == "keys")
        return CmdKeys(opt, args);
    if (command == "dump")
        return CmdDump(opt, args);
    if (command == "import")
        return CmdImport(opt, args);
    if (command == "export")
        return CmdExport(opt, args);
    Usage(("unknown command " + command).c_str());
}
