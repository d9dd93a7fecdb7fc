// The file-level store and the typed store: records stored, replaced,
// deleted and listed; reloads, deferred writes, plain images, and the
// refusals that keep unread or unreadable files as they are.
#include "MemMgr/pool_private.h" // the pool's test hooks
#include "child.h"
#include "tooldir.h"
#include <zorvo/Dbm.h>
#include <zorvo/MemMgr.h>
#include <zorvo/utils.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

using namespace std::string_literals;

namespace {

// Fixture for the store tests: a fresh tool directory and current directory, plus a way to age a
// store file.
class Store : public ToolDirTest {
protected:
    // Moves the file's modification time, as another process's later change
    // would.
    void Touch(const std::string& file, int seconds) const {
        struct stat st;
        ASSERT_EQ(stat(Db(file).c_str(), &st), 0);
        // The access time is kept and only the modification time moves forward. Whole seconds are
        // used so a reload check based on mtime sees the file as newer.
        const timeval tv[2] = {{st.st_atime, 0}, {st.st_mtime + seconds, 0}};
        ASSERT_EQ(utimes(Db(file).c_str(), tv), 0);
    }
};

std::string Take(char* s) {
    // The copy is made before PutMem frees the list; a null result becomes "(null)" so tests can
    // compare it as text.
    std::string r = s ? s : "(null)";
    PutMem(s);
    return r;
}

std::string Get(const char* name, const char* key) {
    char buf[256];
    // The buffer holds 256 bytes, so these helpers are used only with small records. The return
    // value is the data size, and 0 for an absent key gives "".
    const int n = DbmGetRecord(name, key, buf);
    return std::string(buf, static_cast<std::size_t>(n));
}

std::string GetT(DbTHandle* h, const char* key) {
    char buf[256];
    const int n = DbmTGetRecord(h, key, buf);
    return std::string(buf, static_cast<std::size_t>(n));
}

// --- the file-level store -------------------------------------------------

TEST_F(Store, PutReplacesAndMovesTheRecordToTheEnd) {
    ASSERT_EQ(DbmPutRecord("p", "k", "x", 1), 1);
    ASSERT_EQ(DbmPutRecord("p", "a", "1", 1), 1);
    // Putting k again replaces its data and moves it behind a, which is why the list reads a then
    // k.
    ASSERT_EQ(DbmPutRecord("p", "k", "y", 1), 1);
    EXPECT_EQ(Take(DbmGetRecordList("p", ",", ",")), ",a,k,");
    EXPECT_EQ(Get("p", "k"), "y");
    EXPECT_EQ(DbmGetRecordSize("p", "k"), 1);
    // An absent key has size 0.
    EXPECT_EQ(DbmGetRecordSize("p", "zz"), 0);
}

// The store's directory {tool}/db and a new store file are made with the
// most the umask allows (0777 and 0666), in the tool directory only: never
// ./db in the current directory, never the tool directory itself.
TEST_F(Store, NewStoresFollowTheUmaskInTheToolDirectoryOnly) {
    struct Case {
        mode_t mask;
        mode_t dir;
        mode_t file;
    };
    for (const Case c : {Case{022, 0755, 0644}, Case{077, 0700, 0600}, Case{0, 0777, 0666}}) {
        SCOPED_TRACE(Format("umask %03o", static_cast<unsigned>(c.mask)));
        // A fresh tool directory and a separate current directory are made for each umask. The
        // separate one lets the test check that no ./db appears there.
        const ScratchDir tool;
        const ScratchDir elsewhere;
        ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
        // Static so the pointer stored in pToolPath remains valid after this iteration's string
        // would otherwise be gone.
        static std::string toolPath;
        toolPath = tool.path();
        pToolPath = toolPath.data();
        // The umask is changed only around the two stores and restored straight after, so the
        // ScratchDir calls are not affected.
        const mode_t old = umask(c.mask);
        const char plain = DbmPutRecord("p", "k", "x", 1);
        DbTHandle* const h = DbTOpen("t", 0);
        const char typed = DbmTPutRecord(h, "k", "x", 1);
        DbTClose(h);
        umask(old);
        EXPECT_EQ(plain, 1);
        EXPECT_EQ(typed, 1);
        struct stat st;
        ASSERT_EQ(stat((tool / "db").c_str(), &st), 0);
        // With umask 022, the directory is 0777&~022 = 0755 and each file 0666&~022 = 0644.
        EXPECT_EQ(st.st_mode & 07777, c.dir);
        for (const char* file : {"db/p.xdb", "db/t.xdb"}) {
            ASSERT_EQ(stat((tool / file).c_str(), &st), 0) << file;
            EXPECT_EQ(st.st_mode & 07777, c.file) << file;
        }
        EXPECT_NE(access((elsewhere / "db").c_str(), F_OK), 0) << "no ./db";
        // The test goes back into dir_ before the scratch directories are removed, so TearDown's
        // chdir still succeeds.
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    }

    // A tool directory that is not there is not made: the store fails.
    static std::string missing;
    missing = dir_ / "no-tool";
    pToolPath = missing.data();
    // Runs in a child so the failed stores' output and error lines are captured. DbTOpen's handle
    // goes straight into the typed put.
    const ChildResult r = RunInChild([] {
        std::printf("%d ", DbmPutRecord("p", "k", "x", 1));
        std::printf("%d|", DbmTPutRecord(DbTOpen("t", 0), "k", "x", 1));
    });
    // Both stores report 0, and neither the missing tool directory nor a db/ in dir_ is created.
    EXPECT_EQ(r.out, "0 0|");
    EXPECT_NE(access(missing.c_str(), F_OK), 0);
    EXPECT_NE(access((dir_ / "db").c_str(), F_OK), 0);
}

// A name with a "/" is a path: the store is read and written there, its work
// file beside it and gone afterwards, and nothing is made under the tool
// directory. ".xdb" is added to a path that holds no ".".
TEST_F(Store, APathNameIsReadAndWrittenWhereItPoints) {
    ASSERT_EQ(mkdir("stores", 0777), 0);
    struct Case {
        std::string name;
        std::string file;
    };
    const std::string abs = dir_ / "stores/abs.xdb";
    // The cases are an absolute path, a relative path with no "." (so ".xdb" is added), and a "./"
    // path that already ends in .xdb.
    for (const Case& c : {Case{abs, abs}, Case{"stores/rel", dir_ / "stores/rel.xdb"},
                          Case{"./stores/dot.xdb", dir_ / "stores/dot.xdb"}}) {
        SCOPED_TRACE(c.name);
        DbTHandle* const h = DbTOpen(c.name.c_str(), 0);
        ASSERT_EQ(DbmTPutRecord(h, "k", "x", 1), 1);
        ASSERT_EQ(DbmTPutRecord(h, "k", "yz", 2), 1);
        DbTClose(h);
        const std::string typed = ReadFileText(c.file);
        EXPECT_EQ(typed.substr(0, 8), "TXDBAA1\0"s);
        // After the header, the only record is k with "yz": length 6 = 2+2+2, and the record count
        // in the header stays 1.
        EXPECT_EQ(typed.substr(16), "\x00\x06\x00\x02\x6b\x00\x03\x7a"s);
        DbTHandle* const again = DbTOpen(c.name.c_str(), 0);
        EXPECT_EQ(GetT(again, "k"), "yz");
        DbTClose(again);
        EXPECT_NE(access((c.file + "_new").c_str(), F_OK), 0) << "no work file stays";

        // The plain store takes the same name to the same file.
        const std::string plainName = c.name + "-plain";
        ASSERT_EQ(DbmPutRecord(plainName.c_str(), "k", "x", 1), 1);
        EXPECT_EQ(Get(plainName.c_str(), "k"), "x");
    }
    // 7 bytes is exactly one plain record: the 2-byte length and the 5-byte body.
    EXPECT_EQ(ReadFileText(dir_ / "stores/rel-plain.xdb").size(), 7u) << "one plain record";
    EXPECT_NE(access((dir_ / "db").c_str(), F_OK), 0) << "nothing under the tool directory";

    // A path whose directory is missing is a failed store; nothing is made.
    const ChildResult r = RunInChild([] {
        std::printf("%d ", DbmPutRecord("gone/p", "k", "x", 1));
        std::printf("%d|", DbmTPutRecord(DbTOpen("gone/t.xdb", 0), "k", "x", 1));
    });
    EXPECT_EQ(r.out, "0 0|");
    // The errors name the _new work files, which the stores try to open and fail to.
    EXPECT_EQ(r.err,
              "ERROR: can't open file, gone/p.xdb_new\nERROR: can't open file, gone/t.xdb_new\n");
    EXPECT_NE(access((dir_ / "gone").c_str(), F_OK), 0);
}

// A rewrite keeps the store's mode (whatever the umask), owner and group,
// and no work file stays behind. A file planted at the work file's name is
// replaced, never written through.
TEST_F(Store, RewritesKeepModeOwnerAndGroup) {
    ASSERT_EQ(DbmPutRecord("p", "k", "x", 1), 1);
    struct stat st;
    ASSERT_EQ(chmod(Db("p.xdb").c_str(), 0660), 0);
    if (geteuid() == 0) {
        // Changing the owner needs root, so without root only the mode is checked.
        ASSERT_EQ(chown(Db("p.xdb").c_str(), 65534, 65533), 0);
    }
    const std::string victim = dir_.Write("victim", "keep");
    // The work file's name is a symlink to victim; "keep" remaining in victim shows the rewrite
    // did not write through the link.
    ASSERT_EQ(symlink(victim.c_str(), Db("p.xdb_new").c_str()), 0);
    // Umask 077 would give a new file 0600, so 0660 afterwards shows the mode came from the old
    // file.
    const mode_t old = umask(077);
    ASSERT_EQ(DbmPutRecord("p", "a", "1", 1), 1);
    // The plain file is opened through the typed interface; the put goes through that handle's
    // rewrite as well.
    DbTHandle* const h = DbTOpen("p", 0);
    ASSERT_EQ(DbmTPutRecord(h, "b", "2", 1), 1);
    DbTClose(h);
    umask(old);
    ASSERT_EQ(stat(Db("p.xdb").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    if (geteuid() == 0) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65533u);
    }
    EXPECT_EQ(ReadFileText(victim), "keep");
    EXPECT_FALSE(FindFile(nullptr, Db("p.xdb_new").c_str()));
    EXPECT_EQ(Get("p", "a"), "1");
}

TEST_F(Store, DeletesOfThePlainStore) {
    for (const char* k : {"a", "ab", "abc", "b"})
        ASSERT_EQ(DbmPutRecord("p", k, k, static_cast<int>(std::strlen(k))), 1);
    // With an absent key, the plain delete still returns 1 because it rewrites the file unchanged.
    // The typed delete returns 0 in the same case.
    EXPECT_EQ(DbmDeleteRecord("p", "zz"), 1) << "an absent key rewrites the file unchanged";
    EXPECT_EQ(Take(DbmGetRecordList("p", ",", ",")), ",a,ab,abc,b,");
    // Deleting by prefix "ab" removes both ab and abc.
    EXPECT_EQ(DbmDeleteRecords("p", "ab"), 1);
    EXPECT_EQ(Take(DbmGetRecordList("p", ",", ",")), ",a,b,");
    EXPECT_EQ(DbmDeleteRecord("missing", "a"), 0);
    // An empty prefix is refused with 0 and nothing is deleted.
    EXPECT_EQ(DbmDeleteRecords("p", ""), 0);
    EXPECT_EQ(Take(DbmGetRecordList("missing", ",", ",")), "(null)");
}

TEST_F(Store, GetNextRecordWalksOncePerProcess) {
    ASSERT_EQ(DbmPutRecord("p", "a", "1", 1), 1);
    ASSERT_EQ(DbmPutRecord("p", "b", "22", 2), 1);
    ASSERT_EQ(DbmPutRecord("p", "c", "333", 3), 1);
    char buf[16];
    std::vector<int> sizes;
    for (int i = 0; i < 5; ++i)
        sizes.push_back(DbmGetNextRecord("p", buf));
    // The walk returns the sizes 1, 2 and 3 in put order, then 0. It stays 0 on later calls in the
    // same process.
    EXPECT_EQ(sizes, (std::vector<int>{1, 2, 3, 0, 0}));
}

TEST_F(Store, DbListAndLinkListAndDump) {
    ASSERT_EQ(mkdir("db", 0777), 0);
    for (const char* f : {"db/a.xdb", "db/b.txt", "db/c.xdb", "db/d.e.xdb"})
        std::fclose(std::fopen(f, "w"));
    const std::string flat = Take(DbmGetDbList(0));
    // Only names of the form NAME.xdb with no other "." are listed, so b.txt and d.e.xdb are left
    // out. The order is not fixed, so both orders are accepted.
    EXPECT_TRUE(flat == "a,c" || flat == "c,a") << flat;
    const std::string blank = Take(DbmGetDbList(1));
    // With 1, each name is preceded by a blank instead of being comma-separated.
    EXPECT_TRUE(blank == " a c" || blank == " c a") << blank;

    ASSERT_EQ(DbmPutRecord("p", "k1", "xy", 2), 1);
    ASSERT_EQ(DbmPutRecord("p", "z", "q", 1), 1);
    // The prefix "k" matches k1 only, so the list has a single link.
    DbLink* const l = DbmGetDbLinkList("p", "k");
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(l->pKey, "k1");
    EXPECT_EQ(std::string(l->pData, static_cast<std::size_t>(l->DataSize)), "xy");
    EXPECT_EQ(l->pNext, nullptr);
    DbmFreeDbLinkList(l);

    ASSERT_EQ(DbmPutRecord("d", "k", "x", 1), 1);
    // DumpDbm reads NAME.db in the current directory, which is why the plain file is moved to
    // ./d.db.
    ASSERT_EQ(rename(Db("d.xdb").c_str(), "d.db"), 0);
    const ChildResult r = RunInChild([] {
        DumpDbm("d");
        DumpDbm("none");
    });
    // The numbers 5 and 2 match the record length and key length of the plain record k/x shown in
    // the record-file tests.
    EXPECT_EQ(r.out, "5 2 ==>{k.x}\n");
    EXPECT_EQ(r.err, "ERROR: can't open file, none.db\n");
}

TEST_F(Store, WritersRefuseRecordsTheReadersCannotReadBack) {
    // The body is 2 (key length) + 2 ("k" and NUL) + 65523 bytes of data = 65527, which is the
    // largest size accepted.
    const std::string big(65527 - 2 - 2, 'd'); // key "k" and its NUL: a body of 65527
    DbTHandle* const h = DbTOpen("t", 0);
    EXPECT_EQ(DbmPutRecord("p", "k", big.data(), static_cast<int>(big.size())), 1);
    EXPECT_EQ(DbmGetRecordSize("p", "k"), static_cast<int>(big.size()));
    // One more byte makes the body 65528, so the put is refused and the stored record keeps its
    // old size.
    EXPECT_EQ(DbmPutRecord("p", "k", big.data(), static_cast<int>(big.size()) + 1), 0);
    EXPECT_EQ(DbmGetRecordSize("p", "k"), static_cast<int>(big.size())) << "nothing written";
    EXPECT_EQ(DbmTPutRecord(h, "k", big.data(), static_cast<int>(big.size()) + 1), 0);
    const std::string key4096(4096, 'k');
    // A key of 4096 characters is refused, while one of 4095 is accepted.
    EXPECT_EQ(DbmTPutRecord(h, key4096.c_str(), "x", 1), 0);
    EXPECT_EQ(DbmTPutRecord(h, key4096.substr(1).c_str(), "x", 1), 1);
    EXPECT_EQ(DbmTGetRecordSize(h, key4096.substr(1).c_str()), 1);
    // An empty record is refused by the plain store.
    EXPECT_EQ(DbmPutRecord("p", "e", "", 0), 0);
    DbTClose(h);
}

TEST_F(Store, PutRefusesADatabaseThatCannotBeRead) {
    // A link whose file is missing exists for the listing but never opens.
    ASSERT_EQ(mkdir("db", 0777), 0);
    ASSERT_EQ(symlink("nowhere", "db/p.xdb"), 0);
    // The link is listed as a store but cannot be opened, so the put returns 0 and leaves the link
    // as it is.
    EXPECT_EQ(DbmPutRecord("p", "k", "x", 1), 0);
    char target[64] = {};
    ASSERT_GT(readlink(Db("p.xdb").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "nowhere") << "the database is left as it is";
}

// A store directory that cannot be made (a file stands where it would be):
// every store returns its failure and the program goes on, the reason on
// standard error; nothing else is written.
TEST_F(Store, AStoreDirectoryThatCannotBeMadeIsAFailedStore) {
    const std::string blocked = dir_ / "blocked";
    // A regular file stands at the tool directory's path, so db/ cannot be created below it.
    WriteFileText(blocked, "a file, not a directory\n");
    const ChildResult r = RunInChild([&blocked] {
        static std::string tool;
        tool = blocked;
        pToolPath = tool.data();
        std::printf("plain %d|", DbmPutRecord("p", "k", "x", 1));
        DbTHandle* const h = DbTOpen("t", 0);
        std::printf("typed %d|", DbmTPutRecord(h, "k", "x", 1));
        // The path form also points under the blocked file, so it fails as well.
        std::printf("path %d|", DbmPutRecord((blocked + "/p.xdb").c_str(), "k", "x", 1));
        std::printf("went on");
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "plain 0|typed 0|path 0|went on");
    const std::string cannot = "ERROR: can't open file, " + blocked + "/";
    EXPECT_EQ(r.err,
              cannot + "db/p.xdb_new\n" + cannot + "db/t.xdb_new\n" + cannot + "p.xdb_new\n");
    // The blocking file's contents are untouched.
    EXPECT_EQ(ReadFileText(blocked), "a file, not a directory\n");
}

// --- the typed store ------------------------------------------------------

TEST_F(Store, NewHandleBecomesTypedWithItsFirstRecord) {
    DbTHandle* const h = DbTOpen("t", 0);
    ASSERT_NE(h, nullptr);
    // A new handle has no image, and its type is DBT_NEW until the first record is put.
    EXPECT_EQ(h->pImage, nullptr);
    EXPECT_EQ(h->DbType, DBT_NEW);
    ASSERT_EQ(DbmTPutRecord(h, "k", "x", 1), 1);
    ASSERT_EQ(DbmTPutRecord(h, "k", "yz", 2), 1);
    EXPECT_EQ(h->DbType, DBT_TYPED);
    // The second put replaces k, so the count stays 1.
    EXPECT_EQ(h->RecCount, 1);
    const std::string file = ReadFileText(Db("t.xdb"));
    EXPECT_EQ(file.substr(0, 8), "TXDBAA1\0"s);
    EXPECT_EQ(file.substr(16), "\x00\x06\x00\x02\x6b\x00\x03\x7a"s);
    // An absent key returns 0 here and does not rewrite the file.
    EXPECT_EQ(DbmTDeleteRecord(h, "zz"), 0);
    EXPECT_EQ(ReadFileText(Db("t.xdb")), file) << "an absent key writes nothing";
    DbTClose(h);
}

TEST_F(Store, TypedDeletesListsAndBuffers) {
    DbTHandle* const h = DbTOpen("t", 0);
    for (const char* k : {"a", "ab", "abc", "a1", "b1", "a2"})
        ASSERT_EQ(DbmTPutRecord(h, k, k, static_cast<int>(std::strlen(k))), 1);
    // Each name in the list is a key prefix: ",a," picks every key beginning with a, in put order.
    // In ",b,x," only b has matches.
    EXPECT_EQ(Take(DbmTGetRecordListS(h, ",a,", ",", ",")), ",a,ab,abc,a1,a2,");
    EXPECT_EQ(Take(DbmTGetRecordListS(h, ",b,x,", ",", ",")), ",b1,");
    // "ab" removes ab and abc; "zz" matches nothing but still returns 1.
    EXPECT_EQ(DbmTDeleteRecords(h, "ab"), 1);
    EXPECT_EQ(DbmTDeleteRecords(h, "zz"), 1);
    EXPECT_EQ(Take(DbmTGetRecordList(h, ",", ",")), ",a,a1,b1,a2,");
    EXPECT_EQ(h->RecCount, 4);

    const std::string ten = "0123456789";
    ASSERT_EQ(DbmTPutRecord(h, "ten", ten.data(), 10), 1);
    char small[4] = "old";
    char* buf = small;
    // The 4-byte buffer is too small for 10 bytes, so a new buffer is allocated. Its address
    // replaces buf, the old buffer is left as it was, and the caller frees the new one with
    // PutMem.
    EXPECT_EQ(DbmTGetRecordV(h, "ten", &buf, 4), 10);
    ASSERT_NE(buf, small);
    EXPECT_EQ(std::string(buf, 10), ten);
    EXPECT_STREQ(small, "old");
    PutMem(buf);
    EXPECT_EQ(DbmTCopyRecord(h, "ten", "copy"), 1);
    EXPECT_EQ(GetT(h, "copy"), ten);
    // A missing source key makes the copy fail with 0.
    EXPECT_EQ(DbmTCopyRecord(h, "none", "copy2"), 0);
    DbTClose(h);
}

TEST_F(Store, PlainFileStaysPlain) {
    ASSERT_EQ(DbmPutRecord("p", "a", "1", 1), 1);
    DbTHandle* const h = DbTOpen("p", 0);
    // A file written by the plain store opens as DBT_PLAIN and can still be read through the
    // handle.
    EXPECT_EQ(h->DbType, DBT_PLAIN);
    EXPECT_EQ(GetT(h, "a"), "1");
    ASSERT_EQ(DbmTPutRecord(h, "k", "x", 1), 1);
    // The typed put appends a plain-format record, so both records use the little-endian coded
    // form.
    EXPECT_EQ(ReadFileText(Db("p.xdb")), "\x05\x00\x02\x61\x61\x31\x31"s
                                         "\x05\x00\x02\x6b\x6b\x78\x78"s);
    EXPECT_EQ(Get("p", "k"), "x") << "the file-level store reads it";
    DbTClose(h);
}

TEST_F(Store, ReloadSeesAnotherProcessUnlessTheImageIsKept) {
    DbTHandle* const w = DbTOpen("t", 0);
    ASSERT_EQ(DbmTPutRecord(w, "k", "old", 3), 1);
    DbTHandle* const live = DbTOpen("t", 0);
    DbTHandle* const kept = DbTOpen("t", DBT_KEEPIMAGE);
    // The child writes through its own copy of w, so only the file changes and no handle in this
    // process sees it.
    const ChildResult r = RunInChild([w] { std::exit(DbmTPutRecord(w, "k", "new", 3) ? 0 : 1); });
    ASSERT_EQ(r.status, 0);
    // The file's mtime is moved 5 seconds ahead so the handles see it as newer than their images.
    Touch("t.xdb", 5);
    EXPECT_EQ(GetT(live, "k"), "new");
    // DBT_KEEPIMAGE keeps the loaded image, so this handle still reads "old".
    EXPECT_EQ(GetT(kept, "k"), "old");
    DbTClose(w);
    DbTClose(live);
    DbTClose(kept);
}

TEST_F(Store, DeferredChangesWaitForTheArchiveAndAreLostOnReload) {
    DbTHandle* const w = DbTOpen("t", 0);
    ASSERT_EQ(DbmTPutRecord(w, "k", "x", 1), 1);
    DbTHandle* const d = DbTOpen("t", DBT_DEFERWRITE);
    const std::string before = ReadFileText(Db("t.xdb"));
    ASSERT_EQ(DbmTPutRecord(d, "a", "1", 1), 1);
    ASSERT_EQ(DbmTDeleteRecord(d, "k"), 1);
    // With DBT_DEFERWRITE, neither the put nor the delete changes the file.
    EXPECT_EQ(ReadFileText(Db("t.xdb")), before);
    EXPECT_EQ(GetT(d, "a"), "1") << "the image has the change";

    // Another writer's newer file replaces the image with its changes.
    ASSERT_EQ(DbmTPutRecord(w, "b", "2", 1), 1);
    Touch("t.xdb", 5);
    // The reload discards the deferred put of a and brings back k, which had been deleted only in
    // the image.
    EXPECT_EQ(GetT(d, "a"), "");
    EXPECT_EQ(GetT(d, "k"), "x");
    ASSERT_EQ(DbmTPutRecord(d, "c", "3", 1), 1);
    // The archive writes the image, which now holds the reloaded records plus c, so the file lists
    // k, b and c.
    ASSERT_EQ(DbmTArchiveDb(d), 1);
    DbTHandle* const r = DbTOpen("t", 0);
    EXPECT_EQ(Take(DbmTGetRecordList(r, ",", ",")), ",k,b,c,");
    DbTClose(w);
    DbTClose(d);
    DbTClose(r);
}

TEST_F(Store, DeferredChangesToAnEmptyFileSurviveTheNextOperation) {
    ASSERT_EQ(mkdir("db", 0777), 0);
    std::fclose(std::fopen("db/e.xdb", "w"));
    DbTHandle* const h = DbTOpen("e", DBT_DEFERWRITE);
    EXPECT_EQ(h->DbType, DBT_NEW);
    // An empty file gets a header-only image of 16 bytes and stays DBT_NEW.
    EXPECT_EQ(h->ImageSize, 16);
    ASSERT_EQ(DbmTPutRecord(h, "k", "x", 1), 1);
    EXPECT_EQ(GetT(h, "k"), "x");
    DbTClose(h);
}

TEST_F(Store, FirstRecordOfAKeyIsFoundAndADamagedTailIsCut) {
    // Two records keyed k (a file written elsewhere) and a cut-off record.
    const std::string header = "TXDBAA3\0\0\0\0\0\0\0\0\0"s;
    const std::string k1 = "\x00\x05\x00\x02\x6b\x00\x31"s;
    const std::string k2 = "\x00\x05\x00\x02\x6b\x00\x32"s;
    const std::string cut = "\x00\x09\x00\x02\x6b"s;
    ASSERT_EQ(mkdir("db", 0777), 0);
    dir_.Write("db/d.xdb", header + k1 + k2 + cut);
    DbTHandle* const h = DbTOpen("d", 0);
    EXPECT_EQ(GetT(h, "k"), "1");
    // 35 = 16 + 7 + 7 + 5: the lookup for k stopped at the first match, before reaching the cut
    // record.
    EXPECT_EQ(h->ImageSize, 35) << "not yet walked to the damage";
    EXPECT_EQ(GetT(h, "zz"), "");
    // Looking up an absent key walks to the damage and drops its 5 bytes, leaving 30.
    EXPECT_EQ(h->ImageSize, 30);
    EXPECT_EQ(Take(DbmTGetRecordList(h, ",", ",")), ",k,k,");
    ASSERT_EQ(DbmTDeleteRecord(h, "k"), 1);
    EXPECT_EQ(Take(DbmTGetRecordList(h, ",", ",")), "(null)") << "both records of the key go";
    // Only the 16-byte header remains.
    EXPECT_EQ(ReadFileText(Db("d.xdb")).size(), 16u);
    DbTClose(h);
}

TEST_F(Store, UnreadFileIsNeverReplaced) {
    // Pool memory for the image cannot be had: ten tries fail.
    const std::string content = "TXDBAA1\0\0\0\0\0\0\0\0\0"s + std::string(70000, 'z');
    ASSERT_EQ(mkdir("db", 0777), 0);
    dir_.Write("db/u.xdb", content);
    const ChildResult r = RunInChild([] {
        // Small areas come from a block that the pool already has.
        void* const warm = GetMem(64);
        // Setting MemMapFailures to a large value makes the pool's mappings fail while the store
        // is opened.
        MemMapFailures = 1000000;
        DbTHandle* const h = DbTOpen("u", DBT_KEEPIMAGE);
        MemMapFailures = 0;
        // Because the image could not be read, the handle looks like a new, empty store.
        const bool empty = h->ImageSize == 16 && h->DbType == DBT_NEW;
        const char put = DbmTPutRecord(h, "k", "x", 1);
        const char archived = DbmTArchiveDb(h);
        PutMem(warm);
        // The put and the archive must both refuse, or they would replace the unread file with an
        // empty store.
        std::exit(empty && put == 0 && archived == 0 ? 0 : 1);
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFileText(Db("u.xdb")), content);
}

} // namespace
