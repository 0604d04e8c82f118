/*
 * Checks that sealed bytes open again only under the key that sealed them, and that the key file
 * is created and guarded as expected. Each test points ZEL_PROTECTED_DATA_KEY into a folder that
 * does not exist yet, so the first ProtectData call has to make both the folder and the key.
 * UnprotectData returns false for data it cannot open, but a key file that others can read makes
 * both calls throw.
 */
#include "platform/os/ProtectedData.h"

#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace os;

namespace {

class ProtectedDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int counter = 0;
        fFolder = zeltest::SandboxRoot() + QStringLiteral("/protect-%1/zel").arg(++counter);
        fKey = fFolder + "/protected-data.key";
        qputenv("ZEL_PROTECTED_DATA_KEY", fKey.toLocal8Bit());
    }
    void TearDown() override { qunsetenv("ZEL_PROTECTED_DATA_KEY"); }

    static mode_t modeOf(const QString &path)
    {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Keeps only the permission bits, without the file type, so the result compares directly
        // with 0600 or 0700.
        return st.st_mode & 0777;
    }

    QString fFolder;
    QString fKey;
};

TEST_F(ProtectedDataTest, RoundTripsUnderAPrivateKeyMadeOnFirstUse)
{
    EXPECT_FALSE(QFileInfo::exists(fKey));
    // The length is given for the last value because it starts with a zero byte, which would
    // otherwise end it at once.
    for (const QByteArray &plain : {QByteArray(), QByteArray("eyJhbGciOi.token"), QByteArray("\0\xff\x01", 3)}) {
        const QByteArray sealed = ProtectData(plain);
        EXPECT_TRUE(IsProtectedData(sealed));
        // Every array contains the empty one, so the empty value is left out of this check.
        EXPECT_FALSE(sealed.contains(plain) && !plain.isEmpty());
        // Filled beforehand so that opening the sealed empty value must really clear it.
        QByteArray back("left over");
        ASSERT_TRUE(UnprotectData(sealed, back));
        EXPECT_EQ(back, plain);
    }
    EXPECT_EQ(modeOf(fKey), 0600u);
    EXPECT_EQ(modeOf(fFolder), 0700u);
    EXPECT_EQ(QFileInfo(fKey).size(), 32);
}

TEST_F(ProtectedDataTest, EachValueHasItsOwnNonce)
{
    const QByteArray a = ProtectData("same");
    const QByteArray b = ProtectData("same");
    EXPECT_NE(a, b);
}

TEST_F(ProtectedDataTest, PlainAlteredOrForeignValuesAreRefused)
{
    const QByteArray sealed = ProtectData("secret token");
    QByteArray plain;
    // Old plain values (no tag), a truncated value, one flipped bit.
    EXPECT_FALSE(UnprotectData("secret token", plain));
    EXPECT_FALSE(UnprotectData(sealed.left(20), plain));
    QByteArray flipped = sealed;
    flipped[flipped.size() - 20] = char(flipped[flipped.size() - 20] ^ 0x01);
    EXPECT_FALSE(UnprotectData(flipped, plain));
    EXPECT_TRUE(plain.isEmpty());

    // Another user's key (a fresh key file) cannot read it.
    qputenv("ZEL_PROTECTED_DATA_KEY", (fFolder + "/other.key").toLocal8Bit());
    // Creates other.key, so the refusal below comes from a wrong key and not from a missing one.
    ProtectData("makes the other key");
    EXPECT_FALSE(UnprotectData(sealed, plain));
}

TEST_F(ProtectedDataTest, ReadingWithoutAKeyMakesNone)
{
    QByteArray plain;
    EXPECT_FALSE(UnprotectData(QByteArray("ZELP\x01") + QByteArray(40, 'x'), plain));
    // A key made while reading could not open anything that was sealed earlier.
    EXPECT_FALSE(QFileInfo::exists(fKey));
}

TEST_F(ProtectedDataTest, AKeyOthersCanReadIsRefused)
{
    ProtectData("x");
    ASSERT_EQ(::chmod(QFile::encodeName(fKey).constData(), 0644), 0);
    EXPECT_THROW(ProtectData("y"), EProtectedDataException);
    QByteArray plain;
    EXPECT_THROW(UnprotectData(QByteArray("ZELP\x01") + QByteArray(40, 'x'), plain), EProtectedDataException);
}

} // namespace
