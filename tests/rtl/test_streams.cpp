/*
 * Exercises file and memory streams on real files in the sandbox folder: share modes, error codes,
 * positions, and saves that replace a file. Sharing is checked between streams of this process and
 * against a second process, which is the same program started again to run a DISABLED_ helper. The
 * helpers take their input from environment variables and answer with a word on standard output.
 * Failures are judged by exception type and by GetLastError(), which has to be read before another
 * call changes it. Several tests rest on system features such as inodes, the umask, extended
 * attributes and folder rights.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/LastError.h"
#include "platform/rtl/Streams.h"
#include "tests/support/sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>

using namespace rtl;

namespace {

QString Sandbox(const QString &name) { return zeltest::SandboxRoot() + "/" + name; }

QString FreshFile(const QString &name, const QByteArray &content = "content")
{
    const QString path = Sandbox(name);
    // Saving over an existing file keeps its rights and attributes, so one left by an earlier run
    // has to go first.
    QFile::remove(path);
    SafeSaveFile(path, content);
    return path;
}

// Opens `path` with `mode`; returns the last-error code of the failure, 0 on success.
DWORD OpenCode(const QString &path, std::uint16_t mode, std::unique_ptr<TFileStream> *keep = nullptr)
{
    try {
        auto stream = std::make_unique<TFileStream>(path, mode);
        // Without `keep` the stream closes before the return, so a mere probe leaves no hold that
        // could disturb the next open.
        if (keep)
            *keep = std::move(stream);
        return 0;
    } catch (const EStreamError &) {
        return GetLastError();
    }
}

// Another process holding a file open with a mode until its standard input closes:
// this test program itself, running only the holder below.
class Holder {
public:
    Holder(const QString &path, std::uint16_t mode)
    {
        // Ordinary runs skip the helper because of its DISABLED_ name. The first flag lifts that,
        // and the filter keeps the child from running the other tests.
        QStringList args = {"--gtest_also_run_disabled_tests", "--gtest_filter=FileStreamHolder.DISABLED_Hold"};
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZEL_HOLD_FILE", path);
        env.insert("ZEL_HOLD_MODE", QString::number(mode));
        fProcess.setProcessEnvironment(env);
        fProcess.start(QCoreApplication::applicationFilePath(), args);
        // The constructor returns once the child has said whether it got the file, so Holding() is
        // settled from then on. Output may come in pieces and is therefore gathered before the
        // search. If nothing arrives for ten seconds the loop ends and Holding() is false.
        while (fProcess.waitForReadyRead(10000)) {
            fOutput += fProcess.readAll();
            if (fOutput.contains("HOLDING") || fOutput.contains("REFUSED"))
                break;
        }
    }
    ~Holder() { Release(); }
    bool Holding() const { return fOutput.contains("HOLDING"); }
    // Closing the child's standard input ends its read loop, which destroys its stream and frees
    // the file. The wait lets that happen before the caller opens the file again. The destructor
    // calls this too, so a test may release early.
    void Release()
    {
        fProcess.closeWriteChannel();
        fProcess.waitForFinished(10000);
    }

private:
    QProcess fProcess;
    QByteArray fOutput;
};

} // namespace

TEST(FileStreamHolder, DISABLED_Hold)
{
    const QString path = qEnvironmentVariable("ZEL_HOLD_FILE");
    try {
        TFileStream stream(path, std::uint16_t(qEnvironmentVariableIntValue("ZEL_HOLD_MODE")));
        // std::endl flushes, which the parent depends on: a buffered word would stay here while
        // this process blocks on its input.
        std::cout << "HOLDING" << std::endl;
        char c;
        // Blocks until the parent closes the pipe, keeping the stream open and the file held
        // meanwhile.
        while (std::fread(&c, 1, 1, stdin) == 1) {
        }
    } catch (const EStreamError &) {
        std::cout << "REFUSED" << std::endl;
    }
}

// Started as a child by the closed-folder test below when that runs as root. The parent looks for
// SAVED in the output, so the word must stay the same in both places.
TEST(SafeSaveHelper, DISABLED_Save)
{
    try {
        SafeSaveFile(qEnvironmentVariable("ZEL_SAVE_FILE"), "rewritten in place");
        std::cout << "SAVED" << std::endl;
    } catch (const EStreamError &e) {
        std::cout << "FAILED " << GetLastError() << std::endl;
    }
}

TEST(FileStream, ShareModesBetweenOpeners)
{
    // Sharing is checked both ways: the second opener's access against what the first denies, and
    // the first one's access against what the second denies. So 34 then 64 passes, since the first
    // denies only writing and the second denies nothing. A write-only opener may join a holder
    // that denies reading, because it does not read.
    const struct {
        std::uint16_t first, second;
        bool allowed;
    } rows[] = {
        {34, 34, false},                                  // read-write deny-write twice
        {34, 64, true},                                   // a reader that denies nothing
        {64, 34, true},
        {64, 64, true},
        {fmOpenRead | fmShareDenyWrite, 34, false},       // would write where writes are denied
        {34, fmOpenRead | fmShareDenyWrite, false},       // would deny the writer already there
        {fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite, true},
        {fmCreate, 64, false},                            // created files are exclusive
        {fmOpenRead | fmShareExclusive, 64, false},
        {fmOpenRead | fmShareCompat, 64, false},
        {fmOpenReadWrite | fmShareDenyRead, 64, false},
        {fmOpenReadWrite | fmShareDenyRead, fmOpenWrite | fmShareDenyNone, true},
        {fmOpenWrite | fmShareDenyNone, 34, false},       // the writer would be denied
        {fmOpenWrite | fmShareDenyNone, fmOpenWrite | fmShareDenyNone, true},
    };
    const QString path = FreshFile("shared.bin");
    for (const auto &row : rows) {
        std::unique_ptr<TFileStream> first;
        ASSERT_EQ(OpenCode(path, row.first, &first), 0u) << row.first;
        EXPECT_EQ(OpenCode(path, row.second), row.allowed ? 0u : ERROR_SHARING_VIOLATION)
            << row.first << " then " << row.second;
        // The same second mode must work once the first stream is gone. This shows that the
        // refusal came from sharing alone and that closing gives up the hold.
        first.reset();
        EXPECT_EQ(OpenCode(path, row.second), 0u) << "after close " << row.second;
    }
}

TEST(FileStream, SharingHoldsAcrossProcesses)
{
    const QString path = FreshFile("process.bin", "keep me");
    {
        Holder holder(path, 34);
        ASSERT_TRUE(holder.Holding());
        try {
            TFileStream(path, 34);
            ADD_FAILURE() << "opened a file held with deny-write";
        } catch (const EFOpenError &e) {
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
            EXPECT_EQ(e.Message(), "Impossible d'ouvrir le fichier \"" + path
                                       + "\". Le processus ne peut pas accéder au fichier car ce fichier est "
                                         "utilisé par un autre processus.");
        }
        // Creating over it is refused before anything is cut.
        EXPECT_EQ(OpenCode(path, fmCreate), ERROR_SHARING_VIOLATION);
        EXPECT_THROW(SafeSaveFile(path, "overwritten"), EFCreateError);
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        // The holder has the file open for writing, so this reader must not deny writes: hence 64.
        // The old content proves that the refused create and save cut nothing.
        EXPECT_EQ(ReadWholeFile(path, 64), "keep me");

        holder.Release();
        EXPECT_EQ(OpenCode(path, 34), 0u);
    }
    {
        // The roles are swapped: this process holds the file, and the child may read beside it but
        // is refused as a second writer.
        std::unique_ptr<TFileStream> mine;
        ASSERT_EQ(OpenCode(path, 34, &mine), 0u);
        Holder reader(path, 64);
        EXPECT_TRUE(reader.Holding());
        Holder writer(path, 34);
        EXPECT_FALSE(writer.Holding());
    }
}

TEST(FileStream, OpenErrorsSetTheLastError)
{
    const QString missing = Sandbox("missing.bin");
    try {
        TFileStream(missing, fmOpenRead);
        ADD_FAILURE() << "opened a missing file";
    } catch (const EFOpenError &e) {
        EXPECT_EQ(e.Message(), "Impossible d'ouvrir le fichier \"" + missing + "\". Le fichier spécifié est introuvable.");
    }
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // A missing folder has another code than a missing file. Opening or creating over a folder is
    // an access error, and the two malformed modes fail as invalid parameters although their file
    // exists.
    const struct {
        QString path;
        std::uint16_t mode;
        DWORD code;
    } rows[] = {
        {Sandbox("no/folder.bin"), fmOpenRead, ERROR_PATH_NOT_FOUND},
        {Sandbox("no/folder.bin"), fmCreate, ERROR_PATH_NOT_FOUND},
        {zeltest::SandboxRoot(), fmOpenRead, ERROR_ACCESS_DENIED},
        {zeltest::SandboxRoot(), fmCreate, ERROR_ACCESS_DENIED},
        {FreshFile("bad-mode.bin"), 0x0003, ERROR_INVALID_PARAMETER},
        {FreshFile("bad-mode.bin"), 0x0050, ERROR_INVALID_PARAMETER},
    };
    for (const auto &row : rows) {
        // Cleared for each row, so that a code left by the row before cannot pass for this one's.
        SetLastError(ERROR_SUCCESS);
        // The exception type depends on the mode: fmCreate raises EFCreateError, the other modes
        // EFOpenError.
        const bool create = row.mode == fmCreate;
        try {
            TFileStream(row.path, row.mode);
            ADD_FAILURE() << row.path.toStdString();
        } catch (const EFCreateError &e) {
            EXPECT_TRUE(create) << row.path.toStdString();
            EXPECT_TRUE(e.Message().startsWith("Impossible de créer le fichier \"" + row.path + "\". "));
        } catch (const EFOpenError &) {
            EXPECT_FALSE(create) << row.path.toStdString();
        }
        EXPECT_EQ(GetLastError(), row.code) << row.path.toStdString() << " " << row.mode;
    }
}

TEST(FileStream, CreateTruncatesAndUsesTheUmask)
{
    const QString path = FreshFile("created.bin", "old and long content");
    // 027 takes writing from the group and everything from others: 0666 less 027 is the 0640
    // checked below. The umask belongs to the whole process, so it is put back before the checks.
    const mode_t saved = ::umask(027);
    {
        TFileStream stream(path, fmCreate);
        EXPECT_EQ(stream.Size(), 0);
        stream.WriteBytes("new");
    }
    // The umask acts only when a file is created; one left by an earlier run would keep its old
    // rights.
    QFile::remove(Sandbox("brand-new.bin"));
    { TFileStream stream(Sandbox("brand-new.bin"), fmCreate); }
    ::umask(saved);
    EXPECT_EQ(ReadWholeFile(path), "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Sandbox("brand-new.bin")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(Streams, PositionsSizesAndTruncation)
{
    const QString path = FreshFile("positions.bin", "");
    TFileStream file(path, fmOpenReadWrite | fmShareExclusive);
    TMemoryStream memory;
    // The same steps run on a file and in memory, which holds both to one behaviour. Each ends up
    // containing ab, and the copies after the loop rely on that.
    for (TStream *stream : {static_cast<TStream *>(&file), static_cast<TStream *>(&memory)}) {
        stream->WriteBytes("0123456789");
        EXPECT_EQ(stream->Position(), 10);
        EXPECT_EQ(stream->Size(), 10);
        // Three back from the end at 10 is 7. Asking for 100 bytes then gives the three that
        // remain and leaves the position at 10, so two back is 8.
        EXPECT_EQ(stream->Seek(-3, soEnd), 7);
        EXPECT_EQ(stream->ReadBytes(100), "789");
        EXPECT_EQ(stream->Seek(-2, soFromCurrent), 8);
        EXPECT_EQ(stream->Seek(-20, soCurrent), -1); // refused; position kept
        EXPECT_EQ(stream->Position(), 8);
        char buffer[4];
        // Read reports a short count, 2 of the 4 asked for, where ReadBuffer raises if it cannot
        // fill the request.
        EXPECT_EQ(stream->Read(buffer, 4), 2);
        EXPECT_THROW(stream->ReadBuffer(buffer, 1), EReadError);

        // Past the end: reads give nothing, a write fills the gap with zeros.
        stream->SetPosition(12);
        EXPECT_EQ(stream->Read(buffer, 1), 0);
        stream->WriteBytes("X");
        stream->SetPosition(0);
        // Ten digits, two filler zeros and the X make 13. The length is spelled out because a
        // plain C string would end at the first zero.
        EXPECT_EQ(stream->ReadAll(), QByteArray("0123456789\0\0X", 13));

        // The position stood at 13, past the new size, and is pulled back to the new end.
        stream->SetSize(4);
        EXPECT_EQ(stream->Size(), 4);
        EXPECT_EQ(stream->Position(), 4);
        stream->SetPosition(1);
        stream->SetSize(0);
        stream->WriteBytes("ab"); // a cut stream is written from its start
        EXPECT_EQ(stream->Size(), 2);
        stream->SetPosition(0);
        EXPECT_EQ(stream->ReadAll(), "ab");
    }

    TMemoryStream copy;
    // Starting at 1 tells the two uses apart: a count of 0 ignores the position and copies both
    // bytes, while a count of 1 starts there and appends only the b.
    file.SetPosition(1);
    EXPECT_EQ(copy.CopyFrom(file, 0), 2); // 0: the whole source
    EXPECT_EQ(copy.Memory(), "ab");
    file.SetPosition(1);
    EXPECT_EQ(copy.CopyFrom(file, 1), 1);
    EXPECT_EQ(copy.Memory(), "abb");
    file.SetPosition(1);
    EXPECT_THROW(copy.CopyFrom(file, 5), EReadError);

    // On a read-only stream Write just reports 0 bytes, while WriteBuffer and ReplaceContent
    // raise.
    TFileStream reader(FreshFile("readonly.bin"), fmOpenRead | fmShareDenyNone);
    EXPECT_EQ(reader.Write("x", 1), 0);
    EXPECT_THROW(reader.WriteBuffer("x", 1), EWriteError);
    EXPECT_THROW(reader.ReplaceContent("x"), EWriteError);
}

TEST(SafeSave, ReplacesWholeFilesOnly)
{
    const QString path = FreshFile("safe.ini", "old");
    // The save puts a new file under the old name, so these rights survive only if they are
    // carried over to it.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    {
        TFileStream reader(path, 64); // readers do not stop a save
        SafeSaveFile(path, "new content");
        EXPECT_EQ(reader.ReadAll(), "old"); // they keep what they opened
    }
    EXPECT_EQ(ReadWholeFile(path), "new content");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Saving through a link has to reach its target. Replacing the name itself would leave a plain
    // file in place of the link and the target unchanged.
    const QString link = Sandbox("link.ini");
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(path, link));
    SafeSaveFile(link, "through the link");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadWholeFile(path), "through the link");

    EXPECT_THROW(SafeSaveFile(Sandbox("no/folder/x.ini"), "x"), EFCreateError);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // Neither the finished saves nor the failed one may leave a temporary file behind. The names
    // begin with a dot, so they are listed only with QDir::Hidden.
    const QStringList leftovers = QDir(zeltest::SandboxRoot()).entryList({".*.tmp"}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(' ').toStdString();

    TMemoryStream memory(QByteArray("memory"));
    memory.SaveToFile(path);
    TMemoryStream back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.Memory(), "memory");
}

TEST(SafeSave, AHeldDocumentIsReplacedWithoutLosingItsShareMode)
{
    const QString path = FreshFile("document.doc", "version 1");
    // The denial applies to this process too: SafeSaveFile is refused while the stream is open,
    // and only the stream's own ReplaceContent gets through.
    TFileStream document(path, 34);
    EXPECT_THROW(SafeSaveFile(path, "intruder"), EFCreateError);
    document.ReplaceContent("version 2, longer");
    EXPECT_EQ(document.Position(), document.Size());
    EXPECT_EQ(ReadWholeFile(path, 64), "version 2, longer");
    EXPECT_EQ(OpenCode(path, 34), ERROR_SHARING_VIOLATION); // the new file is held as the old one was
    document.SetPosition(0);
    EXPECT_EQ(document.ReadAll(), "version 2, longer");
    // Reading everything left the position at the end, so this appends. Finding the mark under the
    // path shows that the stream now writes to the new file, not to the one it replaced.
    document.WriteBytes("!");
    document.FlushToDisk();
    EXPECT_EQ(ReadWholeFile(path, 64), "version 2, longer!");
}

TEST(SafeSave, KeepsExtendedAttributes)
{
    const QString path = FreshFile("attributes.ini", "old");
    const QByteArray name = QFile::encodeName(path);
    if (::setxattr(name.constData(), "user.zel", "granted", 7, 0) != 0)
        GTEST_SKIP() << "no user attributes on this file system";
    SafeSaveFile(path, "new");
    // The attribute is stored as seven bytes without a closing zero; the zeroed buffer supplies it
    // for the string comparison.
    char value[16] = {};
    EXPECT_EQ(::getxattr(name.constData(), "user.zel", value, sizeof value), 7);
    EXPECT_STREQ(value, "granted");
}

TEST(SafeSave, AFileWritableInAClosedFolderIsRewrittenInPlace)
{
    const QString folder = Sandbox("closed");
    QDir().mkpath(folder);
    const QString path = folder + "/granted.ini";
    QFile::remove(path);
    // Longer than the text saved later, so bytes left over from an uncut file would show.
    SafeSaveFile(path, "a longer original content");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    // Without write permission on the folder no new file can be created or renamed into it, so the
    // usual replacement is impossible. The file's own 0666 still lets anyone write to it, which
    // leaves rewriting it where it is.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    struct stat before {};
    ::stat(QFile::encodeName(path).constData(), &before);

    if (::geteuid() != 0) {
        SafeSaveFile(path, "rewritten in place");
    } else {
        // Root ignores folder rights: the save runs as nobody in a child process.
        const QString root = zeltest::SandboxRoot();
        ::chmod(QFile::encodeName(root).constData(), 0711);
        // With 0711 the other user can pass through the sandbox folder to reach the file but
        // cannot list it; 0700 returns after the child has finished.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZEL_SAVE_FILE", path);
        env.insert("TMPDIR", QFileInfo(root).absolutePath());
        child.setProcessEnvironment(env);
        // Root's extra groups are cleared as well, since the child would otherwise keep them and
        // the rights they give.
        child.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                QCoreApplication::applicationFilePath(), "--gtest_also_run_disabled_tests",
                                "--gtest_filter=SafeSaveHelper.DISABLED_Save"});
        ASSERT_TRUE(child.waitForFinished(30000));
        ::chmod(QFile::encodeName(root).constData(), 0700);
        EXPECT_TRUE(child.readAllStandardOutput().contains("SAVED"));
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(ReadWholeFile(path), "rewritten in place");
    struct stat after {};
    ::stat(QFile::encodeName(path).constData(), &after);
    // The same inode proves that the file was rewritten; a replacement would have brought another
    // one.
    EXPECT_EQ(after.st_ino, before.st_ino);
}
