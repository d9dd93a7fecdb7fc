// The installation record: every file, directory and link an installation
// made or took over, with what it was made as, kept in the application
// directory (it moves with the installation) as plain text, one entry a
// line; its format is in setup-record(5). An installation appends to it as
// it goes (a killed run leaves a record of what it did) and writes it afresh
// at its end from what stands on disk then. --list, --verify and
// --uninstall read it.
#pragma once

#include "tree.h"

#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// The record's name in the application directory, and its first line.
inline constexpr const char* kRecordName = ".qv_record";
inline constexpr const char* kRecordHeader = "# Zorvo qvxx installation record 1";
// The line after it names the version of the installer that wrote it.
inline constexpr const char* kRecordVersion = "# version ";

// Who made an entry: the package list (new), the installer itself (base:
// the application directory, the maker's directories, the /usr link, the
// spool directories, the scripts it writes), the package's programs while
// they ran (data, inside the application directory only), or nobody: it
// stood there before (kept). An upgrade removes what an earlier package
// list made and the new one no longer makes; --uninstall removes all but
// kept entries.
enum class RecordOrigin { New, Base, Data, Kept };

struct RecordEntry {
    char type = 'f';    // f file, d directory, l symbolic link
    mode_t mode = 0;    // permission bits, set-id bits included
    std::string owner;  // user name (the number when the host has no name)
    std::string group;  // group name, likewise
    long long size = 0; // of a file; 0 otherwise
    std::string sha256; // of a file; empty otherwise
    RecordOrigin origin = RecordOrigin::New;
    std::string path;   // "A/..." inside the application directory, else absolute
    std::string target; // of a link
};

// One entry as a line of the record (without its line feed), and back; a
// line that is no entry gives false.
std::string FormatRecordEntry(const RecordEntry& entry);
bool ParseRecordEntry(const std::string& line, RecordEntry& entry);

// The version of the installer that wrote the record in app, or empty.
std::string RecordedVersion(const std::string& app);

// The entries of the record in the application directory app; false when
// there is no record (or it cannot be read).
bool ReadRecord(const std::string& app, std::vector<RecordEntry>& entries);

// What stands at path now as an entry of the record (the SHA-256 of a file
// computed, or taken from the site for a file copied from the package
// unchanged); false when nothing stands there. DescribeStat does the same
// with what lstat said of path.
bool DescribePath(const std::string& path, RecordEntry& entry);
void DescribeStat(const std::string& path, const struct stat& st, RecordEntry& entry);

// Whether the package's tree at source holds a file of several names.
bool PackageTreeHoldsHardLinks(const std::string& source);

// During an installation: whether something stands at path, asked before
// the installation makes it.
bool StandsThere(const std::string& path);
// Notes path (outside the application directory), made by the installation
// or taken over (kept: it stood there before; base: the installer's own):
// appended to the record at once when the application directory exists,
// else as soon as it does.
void RecordPath(const std::string& path, bool kept, bool base = false);
// Notes what this installation's package list wrote inside the application
// directory, and what the installer itself wrote there.
void NoteWritten(const std::string& path);
void NoteBase(const std::string& path);
// Notes that dest is a copy (by cp -p or cp -pr) of the package's file or
// tree at source (W/pkg/...): its files are recorded with the sums the site
// lists for them, as long as they are still what the copy made; with
// written, every path of the copy is noted as the package list's too.
void NoteCopied(const std::string& source, const std::string& dest, bool written = false);
// Starts reading, in a thread of its own, the trees of the package pkg in
// the work area that its list copies ("dir", "dirto") and the site's sums of
// its files, once the archive is unpacked; the installer's first use of a
// package tree takes what was read (waiting for it).
void ReadPackageTreesAhead(const char* pkg);
// Notes that the file at from was renamed to to: the sum that came with it
// goes with it (a rename keeps the file's time).
void NoteRenamed(const std::string& from, const std::string& to);

// Files an earlier installation made that the administrator has changed
// since (their content differs from the record), among the files a copy of
// the tree (or file) at source to dest writes: before the copy each is moved
// aside; afterwards the new version goes to NAME.new and the administrator's
// comes back. The names kept so are listed for the summary.
class ChangedFilesKept {
public:
    ChangedFilesKept(const std::string& source, const std::string& dest);
    ~ChangedFilesKept();
    ChangedFilesKept(const ChangedFilesKept&) = delete;
    ChangedFilesKept& operator=(const ChangedFilesKept&) = delete;

private:
    std::vector<std::string> kept_;
};
// The files of this installation kept for the administrator (their new
// versions are NAME.new).
const std::vector<std::string>& KeptForTheAdministrator();
// The same for the copy at dest of the tree at source: dest and every entry
// of the source tree below it; kept tells whether dest stood there before,
// keptNames which paths below it (relative) did.
void RecordCopy(const std::string& source, const std::string& dest, bool kept,
                const std::vector<std::string>& keptNames);
// The paths relative to dest of the tree at source that already stand below
// dest: the entries a copy of source into dest takes over rather than makes.
std::vector<std::string> StandingBelow(const std::string& source, const std::string& dest);
// At the end of an installation: what an earlier package list made and this
// one no longer makes is removed (a file changed since it was installed is
// kept; a directory only when empty), then the record is written afresh
// (safely) from what stands on disk: the whole application directory and
// every path noted by this installation or an earlier one that still stands.
// Returns how many entries were removed; *unchanged tells whether the
// record is what the earlier installation's was (a reinstallation of the
// same package).
int FinishRecord(bool* unchanged = nullptr);

// setup --list, --verify, --uninstall [TARGET]: the installation below
// TARGET (default: where the package is installed, else /usr). The exit
// status of the run.
int ListInstallation(const char* target);
int VerifyInstallation(const char* target);
int UninstallInstallation(const char* target);
