/*
 * Runs ReadFileVersionInfo over PE fixtures, files written into the sandbox and the running test
 * program itself. Good files must give exact numbers, unusable ones must give false and leave the
 * caller's record alone, and damaged ones may do either as long as a reported record carries the
 * right signature. The numbers are compared as dotted text built from the two version words.
 */
#include "platform/os/FileVersion.h"

#include "tests/support/sandbox.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

using namespace os;

namespace {

QString fixture(const char *name) { return QStringLiteral(ZEL_PE_FIXTURES "/") + name; }

QString versionText(const VS_FIXEDFILEINFO &v)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(v.dwFileVersionMS >> 16)
        .arg(v.dwFileVersionMS & 0xFFFF)
        .arg(v.dwFileVersionLS >> 16)
        .arg(v.dwFileVersionLS & 0xFFFF);
}

// The local QFile closes on return, so the bytes are on disk before the caller reads the path.
// WriteOnly truncates, so a name may be reused.
QString writeFile(const QString &name, const QByteArray &content)
{
    const QString path = zeltest::SandboxRoot() + "/" + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
}

} // namespace

TEST(FileVersion, ReadsTheFixedRecordOfPeVersionResources)
{
    const std::pair<const char *, const char *> rows[] = {{"v5_2_0_17.dll", "5.2.0.17"}, {"v6_0_3_1.dll", "6.0.3.1"}};
    for (auto [file, expected] : rows) {
        VS_FIXEDFILEINFO info;
        ASSERT_TRUE(ReadFileVersionInfo(fixture(file), info)) << file;
        EXPECT_EQ(info.dwSignature, VS_FFI_SIGNATURE);
        EXPECT_EQ(versionText(info), expected);
        EXPECT_EQ(info.dwFileType, 2u);  // FILETYPE of the fixture
    }
}

TEST(FileVersion, FilesWithoutVersionGiveFalse)
{
    QFile good(fixture("v5_2_0_17.dll"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray pe = good.readAll();
    const QString cases[] = {
        fixture("no_resource.dll"),
        fixture("rcdata_only.dll"),
        writeFile("text.dll", "MZ but nothing else"),
        writeFile("truncated.dll", pe.left(pe.size() / 2)),
        writeFile("empty.dll", QByteArray()),
        zeltest::SandboxRoot() + "/missing.dll",
    };
    for (const QString &path : cases) {
        VS_FIXEDFILEINFO info;
        // A marker value set beforehand shows whether a failed read wrote into the record.
        info.dwFileVersionMS = 0x12345678;
        EXPECT_FALSE(ReadFileVersionInfo(path, info)) << path.toStdString();
        EXPECT_EQ(info.dwFileVersionMS, 0x12345678u) << "left untouched";
    }
}

TEST(FileVersion, DamagedOffsetsNeverReadOutsideTheFile)
{
    QFile good(fixture("v5_2_0_17.dll"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray pe = good.readAll();
    // Every 4-byte word of the headers and resources set to 0xFFFFFFFF in turn: the reader
    // must refuse or still find a sane record, and never crash (ASan watches).
    for (qsizetype at = 0; at + 4 <= pe.size(); at += 4) {
        // Starting from a fresh copy keeps the damage to one word per round.
        QByteArray damaged = pe;
        damaged.replace(at, 4, QByteArray(4, '\xff'));
        VS_FIXEDFILEINFO info;
        if (ReadFileVersionInfo(writeFile("damaged.dll", damaged), info)) {
            EXPECT_EQ(info.dwSignature, VS_FFI_SIGNATURE);
        }
    }
}

TEST(FileVersion, OurOwnProgramCarriesTheBuildVersionNote)
{
    VS_FIXEDFILEINFO info;
    ASSERT_TRUE(ReadFileVersionInfo(QCoreApplication::applicationFilePath(), info));
    EXPECT_EQ(versionText(info), ZEL_PROJECT_VERSION);
    // The version read from the executable on disk and the one the program reports about itself
    // must agree.
    EXPECT_EQ(versionText(OwnVersionInfo()), ZEL_PROJECT_VERSION);
}
