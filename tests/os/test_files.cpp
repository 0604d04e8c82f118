/*
 * Exercises the file functions on real files, each test in a folder of its own under the sandbox.
 * Many of them share one pattern: content is written under a staged or unnamed file, then put in
 * place by a commit, so the target is seen either old or complete. The tests check the content,
 * then the mode, dates or inode where they matter, and finally that nothing temporary remains.
 * Some behaviour lives outside the call: the remembered arrival sum, the switch for unnamed files,
 * and a background writeback that closes its descriptors later.
 */
#include "platform/os/Files.h"
#include "platform/os/Md5.h"
#include "platform/rtl/LastError.h"

#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

using namespace os;

namespace {

QString root(const QString &name)
{
    const QString path = zeltest::SandboxRoot() + "/files/" + name;
    // Emptied first, because several tests count the entries of their folder and leftovers would
    // change the result.
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

void put(const QString &path, const QByteArray &content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failure here leaves only this helper; the calling test continues and is marked as failed.
    // The content is flushed when f goes out of scope.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray read(const QString &path)
{
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from one that is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(Files, MasksFollowWindowsRules)
{
    // Case is ignored, *.* also matches a name without a dot, and file.* matches plain "file". An
    // empty mask matches everything, and characters such as + and ( stand for themselves.
    struct Row {
        const char *name, *mask;
        bool match;
    } rows[] = {
        {"unins000.exe", "unins*.exe", true}, {"UNINS001.EXE", "unins*.exe", true}, {"unins.exe.bak", "unins*.exe", false},
        {"readme", "*.*", true},              {"a.b.c", "*.*", true},               {"App_20240101_1.log", "App*.log", true},
        {"Application.log", "App*.log", true}, {"file", "file.*", true},            {"file.txt", "file.*", true},
        {"files", "file.*", false},           {"a1.txt", "a?.txt", true},           {"a12.txt", "a?.txt", false},
        {"x+y(1).txt", "x+y(1).txt", true},   {"anything", "", true},
    };
    for (const Row &r : rows)
        EXPECT_EQ(MatchesMask(r.name, r.mask), r.match) << r.name << " / " << r.mask;
}

TEST(Files, ListsFilesOrFoldersRecursivelyWithoutFollowingLinks)
{
    const QString base = root("list");
    put(base + "/a.log");
    put(base + "/b.txt");
    put(base + "/sub/c.log");
    put(base + "/sub/deeper/d.LOG");
    QDir().mkpath(base + "/empty");
    const QString outside = root("outside");
    put(outside + "/e.log");
    // The linked folder holds a .log file, which would appear in the recursive list if links were
    // followed.
    ASSERT_EQ(symlink(QFile::encodeName(outside).constData(), QFile::encodeName(base + "/link").constData()), 0);

    QStringList files;
    // The first flag asks for recursion and the second for full paths. Here the names come back
    // relative to the base, whose trailing slash makes no difference.
    ASSERT_TRUE(ListEntries(base + "/", "*.log", TEntryKind::Files, true, false, files));
    files.sort();
    EXPECT_EQ(files, QStringList({"a.log", "sub/c.log", "sub/deeper/d.LOG"}));

    QStringList top{"kept"};  // the list is not cleared
    ASSERT_TRUE(ListEntries(base, "*.log", TEntryKind::Files, false, true, top));
    EXPECT_EQ(top, QStringList({"kept", base + "/a.log"}));

    QStringList folders;
    ASSERT_TRUE(ListEntries(base, "*", TEntryKind::Folders, true, false, folders));
    folders.sort();
    // The link counts as a folder and is listed, but nothing beneath it is.
    EXPECT_EQ(folders, QStringList({"empty", "link", "sub", "sub/deeper"}));

    QStringList none;
    EXPECT_FALSE(ListEntries(base + "/missing", "*", TEntryKind::Files, false, false, none));
    EXPECT_EQ(rtl::GetLastError(), rtl::ERROR_FILE_NOT_FOUND);
}

TEST(Files, CopyKeepsDatesAndReplacesTheTargetWhole)
{
    const QString base = root("copy");
    put(base + "/src.bin", QByteArray(200000, 'z'));
    // Access time comes first, modification time second. They differ, so swapping them would show,
    // and the odd nanoseconds reveal a date cut to whole seconds.
    const timespec times[2] = {{1600000000, 0}, {1500000000, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(base + "/src.bin").constData(), times, 0), 0);
    put(base + "/dst.bin", "old content");

    ASSERT_TRUE(CopyFileKeepingDates(base + "/src.bin", base + "/dst.bin"));
    EXPECT_EQ(read(base + "/dst.bin"), QByteArray(200000, 'z'));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(base + "/dst.bin").constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
    EXPECT_EQ(QDir(base).entryList(QDir::Files).size(), 2) << "no temporary left";

    EXPECT_FALSE(CopyFileKeepingDates(base + "/missing", base + "/dst.bin"));
    EXPECT_EQ(rtl::GetLastError(), rtl::ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(CopyFileKeepingDates(base + "/src.bin", base + "/no/such/folder/dst.bin"));
    // A missing source and a missing target folder give different codes.
    EXPECT_EQ(rtl::GetLastError(), rtl::ERROR_PATH_NOT_FOUND);
    // Neither failed copy may have touched the target.
    EXPECT_EQ(read(base + "/dst.bin"), QByteArray(200000, 'z'));
}

TEST(Files, StagedCopyLeavesTheTargetUntilCommitted)
{
    const QString base = root("staged");
    put(base + "/src.bin", QByteArray(300000, 's'));
    // Owner-only rights with execute, so that the mode check below cannot succeed by way of a
    // default mode.
    QFile::setPermissions(base + "/src.bin", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const timespec times[2] = {{1500000000, 0}, {1500000000, 987654321}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(base + "/src.bin").constData(), times, 0), 0);
    put(base + "/dst.bin", "old content");

    QString staged;
    ASSERT_TRUE(StageCopyKeepingDates(base + "/src.bin", base + "/dst.bin", staged));
    // A rename replaces a file in one step only within a single file system, which the same folder
    // guarantees.
    EXPECT_EQ(QFileInfo(staged).absolutePath(), QFileInfo(base + "/dst.bin").absolutePath()) << "beside, for the rename";
    EXPECT_EQ(read(base + "/dst.bin"), "old content");
    // Content goes to disk before the name changes, so that an interruption cannot leave the
    // target's name on incomplete data.
    ASSERT_TRUE(SyncFileSystemOf(staged));
    ASSERT_TRUE(CommitStaged(staged, base + "/dst.bin"));
    EXPECT_EQ(read(base + "/dst.bin"), QByteArray(300000, 's'));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(base + "/dst.bin").constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
    // The mode travels with the copy: read, write and execute for the owner make 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(QDir(base).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary left";

    // A commit that cannot rename deletes its staged file and keeps the target.
    ASSERT_TRUE(StageCopyKeepingDates(base + "/src.bin", base + "/dst.bin", staged));
    EXPECT_FALSE(CommitStaged(staged, base + "/no/such/folder/dst.bin"));
    // The caller has nothing to clean up after a failed commit.
    EXPECT_FALSE(QFileInfo::exists(staged));
    EXPECT_FALSE(StageCopyKeepingDates(base + "/missing", base + "/dst.bin", staged));
    EXPECT_FALSE(SyncFileSystemOf(base + "/missing"));
}

TEST(Files, CheckedCopySumsWhatItWritesAndDropsUnsafeBits)
{
    const QString base = root("checked");
    const QByteArray contenu(200000, 'c');
    put(base + "/src.bin", contenu);
    // 06777 is set-user-ID and set-group-ID plus full rights for everyone. Taking away 06000 and
    // the world-write bit 0002 leaves the 0775 expected below.
    ASSERT_EQ(chmod(QFile::encodeName(base + "/src.bin").constData(), 06777), 0);
    put(base + "/dst.bin", "old");

    QString staged, md5;
    // Starts at a size no file can have, so the check proves that the call filled it in.
    qint64 size = -1;
    ASSERT_TRUE(StageCheckedCopy(base + "/src.bin", base + "/dst.bin", staged, size, md5));
    EXPECT_EQ(size, contenu.size());
    TMd5 attendu;
    attendu.Update(contenu);
    EXPECT_EQ(md5, attendu.HexDigest());
    EXPECT_EQ(read(staged), contenu);
    EXPECT_EQ(read(base + "/dst.bin"), "old");
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(staged).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0775u) << "no set-user-ID, set-group-ID, sticky or world-write bit";
    // This staged file is not committed, so the test removes it itself; the search for leftovers
    // below would otherwise find it.
    unlink(QFile::encodeName(staged).constData());

    // A link, a folder or a FIFO in place of the source is refused, and nothing is left.
    ASSERT_EQ(symlink(QFile::encodeName(base + "/src.bin").constData(), QFile::encodeName(base + "/lien").constData()), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, so a missing refusal
    // would hang the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(base + "/fifo").constData(), 0600), 0);
    QDir().mkdir(base + "/dossier");
    for (const char *source : {"/lien", "/fifo", "/dossier", "/absent"}) {
        EXPECT_FALSE(StageCheckedCopy(base + source, base + "/dst.bin", staged, size, md5)) << source;
        EXPECT_EQ(QDir(base).entryList({"*.zelcopy.*"}, QDir::Files | QDir::Hidden), QStringList()) << source;
    }
}

// Both ways of waiting for the last byte: without a name (where the file system allows it)
// and under a temporary name.
class ArrivingFile : public ::testing::TestWithParam<bool> {
protected:
    // The switch holds for the whole process, which is why TearDown turns it on again for the
    // tests that follow.
    void SetUp() override { AllowUnnamedArrivals(GetParam()); }
    void TearDown() override { AllowUnnamedArrivals(true); }
    bool Unnamed() const { return GetParam(); }
};

TEST_P(ArrivingFile, AppearsWholeOrNotAtAll)
{
    const QString base = root(Unnamed() ? "arriving-unnamed" : "arriving-named");
    // Hidden entries are included, since a leftover whose name begins with a dot would otherwise
    // go unnoticed.
    const auto temporaries = [&] { return QDir(base).entryList({"*.zelpart.*"}, QDir::Files | QDir::Hidden); };
    const auto names = [&] { return QDir(base).entryList(QDir::Files | QDir::Hidden, QDir::Name); };
    put(base + "/old.bin", "old");
    // 70000 + 1 + 300000 bytes give the 370001 expected from Size. The single byte between large
    // blocks checks that pieces of uneven length are joined and summed correctly.
    const QByteArray pieces[] = {QByteArray(70000, 'a'), QByteArray("b"), QByteArray(300000, 'c')};
    TMd5 expected;
    {
        // The inner scope destroys the object after its commit, so the checks that follow also
        // cover what the destructor does.
        TArrivingFile file;
        ASSERT_TRUE(file.Open(base + "/old.bin"));
        for (const QByteArray &piece : pieces) {
            ASSERT_TRUE(file.Write(piece.constData(), piece.size()));
            expected.Update(piece);
        }
        EXPECT_EQ(read(base + "/old.bin"), "old") << "the target stays as it was until the file is complete";
        // Unnamed, the folder holds nothing new until the commit.
        EXPECT_EQ(temporaries().size(), Unnamed() ? 0 : 1);
        EXPECT_EQ(file.Size(), 370001);
        EXPECT_EQ(file.Md5(), expected.HexDigest());
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(read(base + "/old.bin"), pieces[0] + pieces[1] + pieces[2]);
    EXPECT_EQ(names(), QStringList{"old.bin"}) << "replaced in place, nothing left beside it";
    // Qt keeps its permission flags in hexadecimal digits, hence 0x7777. The result corresponds to
    // mode 0644, with the User flags describing the current user.
    EXPECT_EQ(QFileInfo(base + "/old.bin").permissions() & 0x7777, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                     QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                                     QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // A new name appears with the whole content and one link.
    {
        TArrivingFile file;
        ASSERT_TRUE(file.Open(base + "/neuf.bin"));
        ASSERT_TRUE(file.Write("neuf", 4));
        EXPECT_FALSE(QFileInfo::exists(base + "/neuf.bin"));
        ASSERT_TRUE(file.Commit());
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(base + "/neuf.bin").constData(), &st), 0);
    // A temporary name left behind would count as a second link to the same file.
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(read(base + "/neuf.bin"), "neuf");
    // Abandoned, by a failure or a stop: neither the target nor a temporary is left.
    {
        // No commit here: leaving the scope has to discard the four bytes.
        TArrivingFile file;
        ASSERT_TRUE(file.Open(base + "/new.bin"));
        ASSERT_TRUE(file.Write("half", 4));
    }
    EXPECT_FALSE(QFileInfo::exists(base + "/new.bin"));
    EXPECT_EQ(names(), (QStringList{"neuf.bin", "old.bin"}));
    TArrivingFile nowhere;
    EXPECT_FALSE(nowhere.Open(base + "/no/such/folder/f.bin"));
    // After a failed Open, the later calls report failure as well, so a caller may check only the
    // last one.
    EXPECT_FALSE(nowhere.Write("x", 1));
    EXPECT_FALSE(nowhere.Commit());
}

// With a staging folder a named temporary waits there, not beside the target; on another
// file system (when /dev/shm is one) it still ends whole in place. An unnamed file needs no
// staging folder and leaves it untouched.
TEST_P(ArrivingFile, WaitsInItsStagingFolderWhenNamed)
{
    const QString base = root(Unnamed() ? "arriving-staged-unnamed" : "arriving-staged-named");
    const QString local = base + "/attente";
    // The process number keeps two test runs on one machine apart, because this folder lies
    // outside the sandbox.
    const QString shm = QStringLiteral("/dev/shm/zel-test-attente-%1").arg(getpid());
    struct stat here {}, there {};
    // A rename cannot cross file systems, so the second folder is worth testing only when its
    // device number differs. Commit then has to bring the content over in another way.
    const bool otherDevice = stat("/dev/shm", &there) == 0 && stat(QFile::encodeName(base).constData(), &here) == 0 &&
                             here.st_dev != there.st_dev;
    QDir(shm).removeRecursively();
    QStringList stagings{local};
    if (otherDevice)
        stagings << shm;
    for (const QString &staging : stagings) {
        const QString target = base + "/d/cible.bin";
        // Rewritten for each staging folder, so that the second round does not begin with the
        // content it expects at the end.
        put(target, "old");
        const QByteArray content(100000, 's');
        {
            TArrivingFile file;
            ASSERT_TRUE(file.Open(target, staging)) << staging.toStdString();
            ASSERT_TRUE(file.Write(content.constData(), content.size()));
            if (Unnamed()) {
                // The folder is not even created, since an unnamed file waits in the target's own
                // file system.
                EXPECT_FALSE(QFileInfo::exists(staging)) << staging.toStdString();
            } else {
                EXPECT_EQ(QDir(staging).entryList(QDir::Files | QDir::Hidden).size(), 1) << staging.toStdString();
                // The two low hexadecimal digits are the rights of group and others; both have to
                // be zero.
                EXPECT_EQ(QFileInfo(staging).permissions() & 0x0077, QFileDevice::Permissions()) << staging.toStdString() << ": private";
            }
            EXPECT_EQ(QDir(base + "/d").entryList(QDir::Files | QDir::Hidden), QStringList{"cible.bin"}) << staging.toStdString();
            ASSERT_TRUE(file.Commit()) << staging.toStdString();
        }
        EXPECT_EQ(read(target), content) << staging.toStdString();
        // Listing a folder that does not exist also gives an empty list, so this holds for the
        // unnamed case too.
        EXPECT_EQ(QDir(staging).entryList(QDir::Files | QDir::Hidden), QStringList()) << staging.toStdString();
        EXPECT_EQ(QDir(base + "/d").entryList(QDir::Files | QDir::Hidden), QStringList{"cible.bin"}) << staging.toStdString();
        {
            // Same staging folder, but abandoned: the temporary must disappear from there as well.
            TArrivingFile file;
            ASSERT_TRUE(file.Open(base + "/d/neuf.bin", staging));
            ASSERT_TRUE(file.Write("half", 4));
        }
        EXPECT_FALSE(QFileInfo::exists(base + "/d/neuf.bin")) << staging.toStdString();
        EXPECT_EQ(QDir(staging).entryList(QDir::Files | QDir::Hidden), QStringList()) << staging.toStdString();
    }
    QDir(shm).removeRecursively();
    // A staging folder that cannot be made: a named temporary goes beside the target.
    TArrivingFile file;
    ASSERT_TRUE(file.Open(base + "/d/autre.bin", base + "/no/such/folder"));
    // The unusable staging folder is no error. The named variant falls back to a temporary beside
    // the target, and the unnamed one still shows nothing.
    EXPECT_EQ(QDir(base + "/d").entryList({"autre.bin.zelpart.*"}, QDir::Files | QDir::Hidden).size(), Unnamed() ? 0 : 1);
    ASSERT_TRUE(file.Write("x", 1) && file.Commit());
    EXPECT_EQ(read(base + "/d/autre.bin"), "x");
}

// Runs each ArrivingFile test twice, with true for unnamed and false for named files; the lambda
// makes the variant readable in the test's name.
INSTANTIATE_TEST_SUITE_P(Files, ArrivingFile, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Unnamed" : "Named"; });

// The sum made as a file arrived stands for its content only while the file is as it was
// then: changed in place, resized or replaced, it is summed again from what is copied.
TEST(Files, CheckedCopyTakesTheArrivalSumOnlyForAnUnchangedFile)
{
    const QString base = root("arrival-sum");
    const QString source = base + "/recu.bin";
    const QByteArray original(150000, 'o');
    const auto sumOf = [](const QByteArray &bytes) {
        TMd5 sum;
        sum.Update(bytes);
        return sum.HexDigest();
    };
    // The order counts: commit, then date, then RememberDigest. The sum is tied to the file as it
    // stands at that last call, so dating it afterwards would itself look like a change.
    const auto arrive = [&] {
        TArrivingFile file;
        ASSERT_TRUE(file.Open(source));
        ASSERT_TRUE(file.Write(original.constData(), original.size()));
        ASSERT_TRUE(file.Commit());
        // Dated as a delivery is, in the past: a later write moves the date.
        const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(source).constData(), past, 0), 0);
        file.RememberDigest();
    };
    struct Change {
        const char *name;
        std::function<QByteArray()> apply; // the content afterwards
    };
    // Two of the changes keep the length at 150000 bytes, so size alone cannot reveal them. One
    // overwrites the first byte in the same file, the other puts a different file under the name.
    // The third adds one byte.
    const std::vector<Change> changes = {
        {"unchanged", [&] { return original; }},
        {"changed in place", [&] {
             QFile f(source);
             EXPECT_TRUE(f.open(QIODevice::ReadWrite));
             f.write("X");
             return QByteArray("X") + original.mid(1);
         }},
        {"longer", [&] {
             QFile f(source);
             EXPECT_TRUE(f.open(QIODevice::Append));
             f.write("+");
             return original + "+";
         }},
        {"replaced", [&] {
             const QByteArray other(original.size(), 'r');
             put(base + "/autre.bin", other);
             EXPECT_TRUE(RenameFile(base + "/autre.bin", source));
             return other;
         }},
    };
    for (const Change &change : changes) {
        // Each round starts from a fresh arrival, which undoes the previous change.
        arrive();
        const QByteArray content = change.apply();
        QString staged, md5;
        qint64 size = -1;
        ASSERT_TRUE(StageCheckedCopy(source, base + "/cible.bin", staged, size, md5)) << change.name;
        // Compared with a sum made from the content expected now, so reusing an outdated arrival
        // sum fails here.
        EXPECT_EQ(md5, sumOf(content)) << change.name;
        EXPECT_EQ(size, content.size()) << change.name;
        EXPECT_EQ(read(staged), content) << change.name;
        unlink(QFile::encodeName(staged).constData());
    }
}

// A download that stayed as it arrived is given the staged name as a second one; anything
// else is copied and summed again. Either way the staged file holds what was summed.
TEST(Files, CheckedCopySharesOnlyAnUnchangedArrival)
{
    const QString base = root("arrival-link");
    const QString source = base + "/recu.bin", target = base + "/cible.bin";
    const QByteArray original(70000, 'o');
    const auto sumOf = [](const QByteArray &bytes) {
        TMd5 sum;
        sum.Update(bytes);
        return sum.HexDigest();
    };
    // `meanwhile` runs before the sum is remembered: what it changes is part of the arrival.
    const auto arrive = [&](const std::function<void()> &meanwhile = {}) {
        TArrivingFile file;
        ASSERT_TRUE(file.Open(source));
        ASSERT_TRUE(file.Write(original.constData(), original.size()));
        ASSERT_TRUE(file.Commit());
        if (meanwhile)
            meanwhile();
        file.RememberDigest();
    };
    const auto inode = [](const QString &path) {
        struct stat st {};
        // Inode 0 stands for a file that cannot be examined.
        return stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    // Descriptors of this process still open on the file (the arrival's, at the writeback).
    const auto openOn = [](const QString &path) {
        struct stat wanted {};
        if (stat(QFile::encodeName(path).constData(), &wanted) != 0)
            return -1;
        int count = 0;
        for (const QString &fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            struct stat st {};
            if (fstat(fd.toInt(), &st) == 0 && st.st_dev == wanted.st_dev && st.st_ino == wanted.st_ino)
                ++count;
        }
        return count;
    };
    // share is what the caller asks for, linked is whether the staged file should then be the same
    // inode as the source. Only an untouched arrival with sharing requested gives true for both.
    struct Case {
        const char *name;
        std::function<QByteArray()> prepare; // the source's content afterwards
        bool share;
        bool linked;
    };
    const std::vector<Case> cases = {
        {"unchanged arrival", [&] { arrive(); return original; }, true, true},
        {"sharing not asked", [&] { arrive(); return original; }, false, false},
        {"not received here", [&] { put(source, original); return original; }, true, false},
        {"changed in place", [&] {
             arrive();
             QFile f(source);
             EXPECT_TRUE(f.open(QIODevice::ReadWrite));
             f.write("X");
             return QByteArray("X") + original.mid(1);
         }, true, false},
        {"another name", [&] {
             arrive([&] {
                 // Done before the sum is remembered, so the content still matches; it is the
                 // second name alone that rules out sharing.
                 EXPECT_EQ(link(QFile::encodeName(source).constData(), QFile::encodeName(base + "/autre.bin").constData()), 0);
             });
             return original;
         }, true, false},
        {"writable by the group", [&] {
             // A hard link shares the mode of its source, so linking would carry the group's write
             // right into the target. A copy can have a mode of its own.
             arrive([&] { EXPECT_EQ(chmod(QFile::encodeName(source).constData(), 0664), 0); });
             return original;
         }, true, false},
        {"set-user-ID", [&] {
             // As with group write, the bit would come along with a link, so this arrival is
             // copied.
             arrive([&] { EXPECT_EQ(chmod(QFile::encodeName(source).constData(), 04644), 0); });
             return original;
         }, true, false},
    };
    for (const Case &c : cases) {
        // Removed so that each case begins with a new file. Otherwise put in "not received here"
        // would write into the file that arrived in the case before.
        QFile::remove(source);
        QFile::remove(base + "/autre.bin");
        QFile::remove(target);
        const QByteArray content = c.prepare();
        QString staged, md5;
        qint64 size = -1;
        ASSERT_TRUE(StageCheckedCopy(source, target, staged, size, md5, false, c.share)) << c.name;
        EXPECT_EQ(md5, sumOf(content)) << c.name;
        EXPECT_EQ(size, content.size()) << c.name;
        EXPECT_EQ(read(staged), content) << c.name;
        // The same inode means one file under two names; a copy would have its own.
        EXPECT_EQ(inode(staged) == inode(source), c.linked) << c.name;
        if (c.linked) {
            // Nothing may write to it behind the installation, nor keep a program from starting.
            EXPECT_EQ(openOn(staged), 0) << c.name;
            struct stat st {};
            ASSERT_EQ(stat(QFile::encodeName(staged).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0644u) << c.name;
        }
        ASSERT_TRUE(CommitStaged(staged, target)) << c.name;
        EXPECT_EQ(read(target), content) << c.name;
        // The commit moves only the staged name, so the download keeps its own even when both name
        // the same file.
        EXPECT_EQ(read(source), content) << c.name << ": the download stays";
    }
    // A second staging of the linked file is no arrival any more (it has two names now).
    QFile::remove(target);
    arrive();
    QString first, second, md5;
    qint64 size = -1;
    ASSERT_TRUE(StageCheckedCopy(source, target, first, size, md5, false, true));
    // The first staging raised the link count to two, so this one has to make a real copy, with
    // the same sum.
    ASSERT_TRUE(StageCheckedCopy(source, base + "/autre-cible.bin", second, size, md5, false, true));
    EXPECT_EQ(inode(first), inode(source));
    EXPECT_NE(inode(second), inode(source));
    EXPECT_EQ(md5, sumOf(original));
    EXPECT_EQ(read(second), original);
}

TEST(Files, RestrictToOwnerBeforeASecretIsWritten)
{
    const QString base = root("owner");
    // A missing file is created empty with mode 0600, so the secret written next is never readable
    // by others.
    ASSERT_TRUE(RestrictToOwner(base + "/new.ini"));
    struct stat st {};
    ASSERT_EQ(lstat(QFile::encodeName(base + "/new.ini").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
    put(base + "/old.ini", "[Proxy]\n");
    // An existing file that others can read is narrowed to 0600, and its content stays.
    chmod(QFile::encodeName(base + "/old.ini").constData(), 0664);
    ASSERT_TRUE(RestrictToOwner(base + "/old.ini"));
    ASSERT_EQ(lstat(QFile::encodeName(base + "/old.ini").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(read(base + "/old.ini"), "[Proxy]\n");
    ASSERT_EQ(symlink("old.ini", QFile::encodeName(base + "/lien.ini").constData()), 0);
    // Following the link would change the rights of whatever file it points to, so it is refused.
    EXPECT_FALSE(RestrictToOwner(base + "/lien.ini"));
}

TEST(Files, UnflushedReplaceSwapsTheWholeContent)
{
    const QString base = root("unflushed");
    put(base + "/f.bin", "old content that is longer");
    // The new content is shorter than the old; overwriting without cutting would leave the old
    // tail behind.
    ASSERT_TRUE(ReplaceFileUnflushed(base + "/f.bin", "new"));
    EXPECT_EQ(read(base + "/f.bin"), "new");
    // There is no g.bin yet, so replacing also creates. The content is 1 MiB.
    ASSERT_TRUE(ReplaceFileUnflushed(base + "/g.bin", QByteArray(1 << 20, 'g')));
    EXPECT_EQ(read(base + "/g.bin"), QByteArray(1 << 20, 'g'));
    EXPECT_FALSE(ReplaceFileUnflushed(base + "/no/such/folder/f.bin", "x"));
    EXPECT_EQ(QDir(base).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary left";
}

// Writeback goes on behind the caller on descriptors of its own: none may stay open,
// or a long installation would run out of them.
TEST(Files, WritebackKeepsNoDescriptorOpen)
{
    const QString base = root("writeback");
    const auto openDescriptors = [] {
        // The listing's own descriptor may be included, but it is in both counts alike and does
        // not affect the comparison.
        return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
    };
    // One write before the baseline, so that whatever the writeback keeps open for good is already
    // counted.
    ASSERT_TRUE(ReplaceFileUnflushed(base + "/first.bin", "x"));
    const QByteArray content(64 * 1024, 'w');
    const auto before = openDescriptors();
    // 300 rounds over 50 names: each name is written six times, so replacing existing files is
    // covered as well as creating them.
    for (int i = 0; i < 300; ++i) {
        const QString name = base + QStringLiteral("/f%1.bin").arg(i % 50);
        ASSERT_TRUE(ReplaceFileUnflushed(name, content));
        QString staged;
        ASSERT_TRUE(StageCopyKeepingDates(name, base + QStringLiteral("/c%1.bin").arg(i % 50), staged));
        ASSERT_TRUE(CommitStaged(staged, base + QStringLiteral("/c%1.bin").arg(i % 50)));
    }
    const QDeadlineTimer deadline(10000);
    // The writeback closes its descriptors some time after the call returns, so the count is
    // polled for up to ten seconds.
    while (openDescriptors() > before && !deadline.hasExpired())
        QThread::msleep(1);
    EXPECT_LE(openDescriptors(), before);
    EXPECT_EQ(read(base + "/f49.bin"), content);
    EXPECT_EQ(read(base + "/c49.bin"), content);
}

// A committed arriving file hands its own descriptor to the writeback, which closes it.
TEST(Files, ArrivingFilesLeaveNoDescriptorOpen)
{
    const QString base = root("arriving-writeback");
    const auto openDescriptors = [] {
        return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
    };
    {
        TArrivingFile first;  // starts the writeback's thread, with the descriptor it keeps
        ASSERT_TRUE(first.Open(base + "/first.bin") && first.Write("x", 1) && first.Commit());
    }
    const QDeadlineTimer settle(10000);
    auto before = openDescriptors();
    // Waits until two readings 5 ms apart agree. A baseline taken while the first file is still
    // being written back would be one too high and could hide a leak.
    while (!settle.hasExpired()) {
        QThread::msleep(5);
        const auto now = openDescriptors();
        if (now == before)
            break;
        before = now;
    }
    const QByteArray content(64 * 1024, 'a');
    for (int i = 0; i < 300; ++i) {
        TArrivingFile file;
        ASSERT_TRUE(file.Open(base + QStringLiteral("/f%1.bin").arg(i % 50)));
        ASSERT_TRUE(file.Write(content.constData(), content.size()));
        ASSERT_TRUE(file.Commit());
        // Called after the commit, when the descriptor has already been handed over; remembering
        // the sum must not keep one open either.
        file.RememberDigest();
    }
    const QDeadlineTimer deadline(10000);
    while (openDescriptors() > before && !deadline.hasExpired())
        QThread::msleep(1);
    EXPECT_LE(openDescriptors(), before);
    EXPECT_EQ(read(base + "/f49.bin"), content);
}

// Each folder is made once, and made again once forgotten after it went.
TEST(Files, KnownFoldersAreMadeOnce)
{
    const QString base = root("known");
    TKnownFolders known;
    const QString deep = base + "/a/b/c";
    ASSERT_TRUE(known.Make(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(known.Knows(deep));
    ASSERT_TRUE(QDir(base + "/a").removeRecursively());
    // Make trusts its memory and returns true although the folder is gone. Whoever removes a known
    // folder has to call Forget, or later writes into it will fail.
    EXPECT_TRUE(known.Make(deep)) << "known: not looked at again";
    EXPECT_FALSE(QFileInfo(deep).isDir());
    known.Forget(deep);
    ASSERT_TRUE(known.Make(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    put(base + "/fichier");
    // A plain file stands where a parent folder is needed. The failure must not be remembered, or
    // the next call would report success.
    EXPECT_FALSE(known.Make(base + "/fichier/sous"));
    EXPECT_FALSE(known.Knows(base + "/fichier/sous"));
    // Only the path that was asked for is kept; the parents made along the way are not listed.
    EXPECT_EQ(known.Folders(), QSet<QString>{deep});
}

// Made tells a folder Make created from one it found: only the first holds nothing but
// what came after it.
TEST(Files, KnownFoldersTellMadeFromFound)
{
    const QString base = root("made");
    TKnownFolders known;
    put(base + "/trouve/ancien");
    ASSERT_TRUE(known.Make(base + "/trouve"));
    // Making the deeper folder first also creates neuf on the way, so the next call finds neuf
    // already there and does not count it as made.
    ASSERT_TRUE(known.Make(base + "/neuf/sous"));
    ASSERT_TRUE(known.Make(base + "/neuf"));
    EXPECT_FALSE(known.Made(base + "/trouve"));
    EXPECT_TRUE(known.Made(base + "/neuf/sous"));
    EXPECT_FALSE(known.Made(base + "/neuf")) << "made as a parent, then found";
    EXPECT_FALSE(known.Made(base + "/ailleurs"));
    known.Forget(base + "/neuf/sous");
    // Forget drops the made mark along with the path, while the folder itself stays on disk.
    EXPECT_FALSE(known.Made(base + "/neuf/sous"));
    ASSERT_TRUE(known.Make(base + "/neuf/sous"));
    EXPECT_FALSE(known.Made(base + "/neuf/sous")) << "still there when made again";
}

TEST(Files, RemoveTreeDeletesLinksNotTheirTargets)
{
    const QString base = root("remove");
    const QString keep = root("keep");
    // Lies outside the tree and is reachable only through links, so its survival shows that none
    // was followed.
    put(keep + "/precious.txt");
    put(base + "/tree/a/b/c.txt");
    put(base + "/tree/top.txt");
    symlink(QFile::encodeName(keep).constData(), QFile::encodeName(base + "/tree/a/linkdir").constData());
    symlink(QFile::encodeName(keep + "/precious.txt").constData(), QFile::encodeName(base + "/tree/linkfile").constData());
    symlink(QFile::encodeName(keep).constData(), QFile::encodeName(base + "/toplink").constData());

    ASSERT_TRUE(RemoveTree(base + "/tree/"));
    EXPECT_FALSE(QFileInfo::exists(base + "/tree"));
    // With the slash at the end, the system would resolve the link to the folder behind it. The
    // slash has to be dropped so that the link itself is removed.
    ASSERT_TRUE(RemoveTree(base + "/toplink/"));
    EXPECT_FALSE(QFileInfo(base + "/toplink").isSymLink());
    EXPECT_EQ(read(keep + "/precious.txt"), "x");

    EXPECT_FALSE(RemoveTree(base + "/tree"));
    EXPECT_EQ(rtl::GetLastError(), rtl::ERROR_FILE_NOT_FOUND);
}

TEST(Files, TrashKeepsTheFileInTheUsersTrash)
{
    const QString base = root("trash");
    put(base + "/doc.txt", "keep me");
    ASSERT_TRUE(MoveToTrash(base + "/doc.txt"));
    EXPECT_FALSE(QFileInfo::exists(base + "/doc.txt"));
    // Relies on XDG_DATA_HOME being set for the test run. The trash keeps the file under files and
    // a record of it under info, with the suffix .trashinfo.
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash";
    EXPECT_EQ(read(trash + "/files/doc.txt"), "keep me");
    EXPECT_TRUE(QFileInfo::exists(trash + "/info/doc.txt.trashinfo"));
    EXPECT_FALSE(MoveToTrash(base + "/doc.txt"));
    EXPECT_EQ(rtl::GetLastError(), rtl::ERROR_FILE_NOT_FOUND);
}

TEST(Files, CreateNewFileRefusesAnExistingName)
{
    const QString base = root("excl");
    ASSERT_TRUE(CreateNewFile(base + "/n", 0600));
    EXPECT_FALSE(CreateNewFile(base + "/n", 0600));
    EXPECT_EQ(rtl::GetLastError(), rtl::ERROR_ALREADY_EXISTS);
    // The link's target does not exist, so a check that follows links would call the name free. An
    // exclusive creation still has to refuse it.
    symlink("/nonexistent-target", QFile::encodeName(base + "/dangling").constData());
    EXPECT_FALSE(CreateNewFile(base + "/dangling"));
}

TEST(Files, Md5MatchesTheRfcVectors)
{
    const std::pair<const char *, const char *> rows[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // The empty text makes no Update call at all, so its row checks the digest of a sum that was
    // never fed.
    for (auto [text, sum] : rows) {
        TMd5 md5;
        // Fed in pieces, as file blocks are.
        for (const char *p = text; *p; ++p)
            md5.Update(p, 1);
        EXPECT_EQ(md5.HexDigest(), sum) << text;
    }
}
