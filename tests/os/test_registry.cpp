/*
 * Exercises a registry stored in hive files: typed values, key paths, deletion, several writing
 * processes, damaged files and the classes root. The fixture points both hives at a new folder
 * through environment variables, and TRegistry objects, even in different processes, must see each
 * other's writes through them. A key has to be opened before its values can be written. Opening
 * reports failure by returning false, while a wrong type or a forbidden write throws
 * ERegistryException. Names match without regard to case.
 */
#include "platform/os/Registry.h"

#include "tests/support/expect_raises.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace os;

namespace {

// Each test gets its own hive files so that tests never see each other's keys.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int counter = 0;
        // Only the name is made here, not the folder, so a first write has to create it. Forked
        // children inherit the variables and so work on the same files.
        fFolder = zeltest::SandboxRoot() + QStringLiteral("/registry-%1").arg(++counter);
        qputenv("ZEL_REGISTRY_HKCU", (fFolder + "/HKCU.reg").toLocal8Bit());
        qputenv("ZEL_REGISTRY_HKLM", (fFolder + "/HKLM.reg").toLocal8Bit());
    }
    void TearDown() override
    {
        qunsetenv("ZEL_REGISTRY_HKCU");
        qunsetenv("ZEL_REGISTRY_HKLM");
    }
    QString fFolder;
};

// Runs `body` in a child process and returns its exit status.
template <typename Body>
int inChild(Body body)
{
    // The child works on a copy of the memory, so only its exit status and what it wrote to files
    // reach the parent.
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 1;
        try {
            code = body();
        } catch (...) {
            // Kept apart from the codes a body returns itself, so a failed status shows that an
            // exception got out.
            code = 99;
        }
        // Ends the child here. Returning would let it carry on with the test run as a second copy.
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // -1 stands for a child ended by a signal and cannot be mistaken for an exit status, which is
    // 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST_F(RegistryTest, TypedValuesSurviveAReopenFromAnotherProcess)
{
    const int status = inChild([] {
        TRegistry reg;
        if (!reg.OpenKey("\\Software\\ZEL\\ZELSuite", true))
            return 2;
        // The quote, the line break and the backslash would break a quoted, line-based file if
        // they were stored unescaped.
        reg.WriteString("AppExe", QStringLiteral("/opt/ZEL/é \"quoted\"\nline\\"));
        reg.WriteInteger("Count", -7);
        reg.WriteFloat("When", 45000.25);
        reg.WriteBinaryData("Raw", QByteArray("\x00\x01\xff", 3));
        return 0;
    });
    ASSERT_EQ(status, 0);

    TRegistry reg(KEY_READ);
    // Opened in lower case on purpose: the lookup ignores case, yet CurrentPath gives the spelling
    // used at creation.
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\software\\zel\\zelsuite"));
    EXPECT_EQ(reg.CurrentPath(), "Software\\ZEL\\ZELSuite");  // case as created
    EXPECT_EQ(reg.ReadString("appexe"), QStringLiteral("/opt/ZEL/é \"quoted\"\nline\\"));
    EXPECT_EQ(reg.ReadInteger("COUNT"), -7);
    // 45000.25 has an exact binary form, so it can be compared without a tolerance.
    EXPECT_EQ(reg.ReadFloat("When"), 45000.25);
    EXPECT_EQ(reg.ReadBinaryData("Raw"), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(reg.GetDataType("Count"), rdInteger);
    EXPECT_EQ(reg.GetDataSize("Raw"), 3);
    // -1 rather than 0, since 0 could also be the size of an empty value.
    EXPECT_EQ(reg.GetDataSize("Missing"), -1);
    // Names come in the order they were written, not sorted.
    EXPECT_EQ(reg.GetValueNames(), QStringList({"AppExe", "Count", "When", "Raw"}));

    const QString file = HiveFile(HKEY_CURRENT_USER);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, ConcurrentWritersFromSeveralProcessesLoseNothing)
{
    constexpr int kProcesses = 6;
    constexpr int kValues = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            try {
                // Each child has its own object on the same key, so a write that started from an
                // outdated copy of the hive would drop the values of the others.
                TRegistry reg;
                if (!reg.OpenKey("\\Software\\ZEL\\Shared", true))
                    _exit(2);
                // Process and index make each name and number unique: process 3 at index 7 writes
                // p3_v7 = 3007.
                for (int i = 0; i < kValues; ++i)
                    reg.WriteInteger(QStringLiteral("p%1_v%2").arg(p).arg(i), p * 1000 + i);
                // _exit skips the destructor of reg, so each value must already be stored when its
                // WriteInteger returns.
                _exit(0);
            } catch (...) {
                _exit(3);
            }
        }
        // The children are waited for only after all have been started, so their writes can
        // overlap.
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\ZEL\\Shared"));
    // 6 processes with 25 values each give 150 names, and a lost write would leave fewer.
    EXPECT_EQ(reg.GetValueNames().size(), kProcesses * kValues);
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kValues; ++i)
            EXPECT_EQ(reg.ReadInteger(QStringLiteral("P%1_V%2").arg(p).arg(i)), p * 1000 + i);
    // Writers leave no temporary files beside the hive.
    const QStringList left = QDir(fFolder).entryList(QDir::Files);
    EXPECT_EQ(left, QStringList({"HKCU.reg", "HKCU.reg.lock"}));
}

TEST_F(RegistryTest, KeysOpenRelativeAndDeleteWithTheirChildren)
{
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey("\\Software\\Missing", false));
    ASSERT_TRUE(reg.OpenKey("\\Software\\ZEL", true));
    ASSERT_TRUE(reg.OpenKey("Child\\Grand", true));  // relative to the open key
    EXPECT_EQ(reg.CurrentPath(), "Software\\ZEL\\Child\\Grand");
    reg.WriteString("", "default value");
    reg.CloseKey();

    ASSERT_TRUE(reg.OpenKey("\\Software\\ZEL", false));
    // Lists direct children only: Grand lies one level deeper and does not appear.
    EXPECT_EQ(reg.GetKeyNames(), QStringList({"Child"}));
    // A leading backslash counts from the root, whichever key is open.
    EXPECT_TRUE(reg.KeyExists("\\SOFTWARE\\zel\\child\\GRAND"));
    EXPECT_TRUE(reg.DeleteKey("\\Software\\ZEL\\Child"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\ZEL\\Child\\Grand"));
    // The first call removed the key with everything below it, so a second one finds nothing and
    // says so.
    EXPECT_FALSE(reg.DeleteKey("\\Software\\ZEL\\Child"));
    EXPECT_TRUE(reg.KeyExists("\\Software\\ZEL"));
}

TEST_F(RegistryTest, TypeMismatchesAndForbiddenWritesRaise)
{
    TRegistry reg;
    EXPECT_THROW(reg.WriteString("x", "no key open"), ERegistryException);
    ASSERT_TRUE(reg.OpenKey("\\Software\\ZEL", true));
    // Text that looks like a number is still text: ReadInteger must refuse it rather than convert
    // it.
    reg.WriteString("Text", "12");
    reg.WriteInteger("Number", 12);
    // Four bytes are too few for an eight-byte double, so ReadFloat must refuse them.
    reg.WriteBinaryData("Short", QByteArray(4, 'a'));
    EXPECT_THROW(reg.ReadInteger("Text"), ERegistryException);
    EXPECT_THROW(reg.ReadString("Number"), ERegistryException);
    EXPECT_THROW(reg.ReadFloat("Short"), ERegistryException);
    EXPECT_THROW(reg.ReadInteger("Missing"), ERegistryException);
    // A missing string reads as empty, whereas a missing integer raises.
    EXPECT_EQ(reg.ReadString("Missing"), QString());
    EXPECT_TRUE(RaisesWithMessage<ERegistryException>([&] { reg.ReadInteger("Text"); },
                                                       "Type de données incorrect pour 'Text'"));
    EXPECT_TRUE(reg.DeleteValue("text"));
    EXPECT_FALSE(reg.ValueExists("Text"));

    TRegistry readOnly(KEY_READ);
    ASSERT_TRUE(readOnly.OpenKey("\\Software\\ZEL", false));
    EXPECT_THROW(readOnly.WriteInteger("Number", 1), ERegistryException);
    // The request to create does not override read-only access: the call returns false instead of
    // throwing.
    EXPECT_FALSE(readOnly.OpenKey("\\Software\\New", true));
    // The refused write through the other object left the old number in place.
    EXPECT_EQ(reg.ReadInteger("Number"), 12);
}

TEST_F(RegistryTest, HivesAreSeparate)
{
    TRegistry user;
    ASSERT_TRUE(user.OpenKey("\\Software\\ZEL", true));
    user.WriteInteger("Where", 1);
    TRegistry machine;
    // An object works on the current user's hive until it is told otherwise, so the key written
    // above is in the other file.
    machine.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(machine.OpenKey("\\Software\\ZEL", false));
    EXPECT_NE(HiveFile(HKEY_CURRENT_USER), HiveFile(HKEY_LOCAL_MACHINE));
}

TEST_F(RegistryTest, ADamagedLineCostsOnlyThatLine)
{
    QDir().mkpath(fFolder);
    QFile hive(fFolder + "/HKCU.reg");
    ASSERT_TRUE(hive.open(QIODevice::WriteOnly));
    // Three lines are broken: "Bad" has no hex digits, "garbage" has no name or value, and "Cut"
    // never closes its quote. That open quote must not swallow the "Also" line after it. The good
    // number 0000002a is 2 * 16 + 10 = 42.
    hive.write("ZELREG 1\n[\"Software\\\\ZEL\"]\n\"Good\"=dword:0000002a\n\"Bad\"=dword:zz\ngarbage\n"
               "\"Cut\"=sz:\"no end\n\"Also\"=sz:\"fine\"\n");
    hive.close();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\ZEL", false));
    EXPECT_EQ(reg.ReadInteger("Good"), 42);
    EXPECT_EQ(reg.ReadString("Also"), "fine");
    EXPECT_EQ(reg.GetValueNames(), QStringList({"Good", "Also"}));
    reg.WriteInteger("New", 1);  // a write keeps what could be read
    EXPECT_EQ(reg.ReadInteger("Good"), 42);
}

TEST_F(RegistryTest, ClassesRootShowsOnlyTheRegisteredKeysReadOnly)
{
    RegisterClassesRootKey(QStringLiteral("Vendor.Provider.1"));
    TRegistry reg;
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\vendor.provider.1")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Vendor.Provider.2")));
    // Opening, even allowed to create, never adds a key there.
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("Vendor.Provider.2"), true));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Vendor.Provider.2")));
    // Asking to create is harmless for a key that exists, but the object still cannot write there,
    // although it was not made with KEY_READ.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Vendor.Provider.1"), true));
    EXPECT_THROW(reg.WriteString(QStringLiteral("x"), QStringLiteral("y")), ERegistryException);
    reg.CloseKey();
    EXPECT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("VENDOR.PROVIDER.1")));
    EXPECT_TRUE(reg.GetValueNames().isEmpty());
    reg.CloseKey();

    EXPECT_TRUE(UnregisterClassesRootKey(QStringLiteral("Vendor.Provider.1")));
    // The first call already took the key away, so there is nothing left to unregister.
    EXPECT_FALSE(UnregisterClassesRootKey(QStringLiteral("Vendor.Provider.1")));
    EXPECT_FALSE(reg.OpenKeyReadOnly(QStringLiteral("Vendor.Provider.1")));
    // Nothing of it reached the stored hives.
    TRegistry user;
    EXPECT_FALSE(user.KeyExists(QStringLiteral("\\Vendor.Provider.1")));
}
