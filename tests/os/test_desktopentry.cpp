/*
 * Writes, rereads and edits desktop entry files in the sandbox. One test sends awkward values
 * through ExecLine, Save, Load and SplitExecLine and expects them back unchanged, then asks an
 * external validator. The other edits a hand-written file and compares the full text, so that
 * untouched lines are checked as well.
 */
#include "platform/os/DesktopEntry.h"

#include "tests/support/qstring_printer.h"
#include "tests/support/sandbox.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>

using os::TDesktopEntry;

TEST(DesktopEntry, ExecLinesKeepEveryArgumentThroughTheFile)
{
    const QStringList awkward = {"/opt/ZEL Suite/ZEL \"Suite\"", "100%", "$HOME", "a\\b", "`id`", "", "tab\there",
                                 "/Configs=a b|c|", "é"};
    TDesktopEntry entry;
    entry.SetValue("Type", "Application");
    // The leading space and the line break both need escaping, or they would be lost or split the
    // entry when read back.
    entry.SetValue("Name", " Espace et\nligne");
    entry.SetValue("Exec", TDesktopEntry::ExecLine(awkward.first(), awkward.mid(1)));
    const QString path = zeltest::SandboxRoot() + "/awkward.desktop";
    ASSERT_TRUE(entry.Save(path));

    TDesktopEntry reread;
    ASSERT_TRUE(reread.Load(path));
    EXPECT_EQ(TDesktopEntry::SplitExecLine(reread.Value("Exec")), awkward);
    EXPECT_EQ(reread.Value("Name"), " Espace et\nligne");
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);  // a desktop launcher must be executable

    QProcess validate;
    // Needs the desktop-file-validate program on the path; without it the wait below fails.
    validate.start("desktop-file-validate", {path});
    ASSERT_TRUE(validate.waitForFinished(10000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
}

TEST(DesktopEntry, NewKeysGoToTheirGroupAndOthersStayAsWritten)
{
    const QString path = zeltest::SandboxRoot() + "/groups.desktop";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The main group comes second on purpose, so a new key added at the top or to the first group
    // would show.
    file.write("[Desktop Action Aide]\r\nName=Aide\r\n\r\n# Notes\r\n[Desktop Entry]\r\nName = Ancien\r\nExec=x\r\n");
    file.close();
    TDesktopEntry entry;
    ASSERT_TRUE(entry.Load(path));
    EXPECT_EQ(entry.Value("Name"), "Ancien");
    EXPECT_EQ(entry.Value("Name", "Desktop Action Aide"), "Aide");
    entry.SetValue("Path", "/opt/zel");
    entry.SetValue("Exec", "y");
    entry.RemoveKey("Name", "Desktop Action Aide");
    // Line ends become plain LF, while "Name = Ancien" keeps its spacing because it was not
    // edited. Exec is replaced where it stood, and Path is added at the end of its group.
    EXPECT_EQ(entry.ToText(), "[Desktop Action Aide]\n\n# Notes\n[Desktop Entry]\nName = Ancien\nExec=y\nPath=/opt/zel\n");
    EXPECT_FALSE(entry.Load(zeltest::SandboxRoot() + "/absent.desktop"));
    // A failed Load leaves the entry empty instead of keeping the text loaded before.
    EXPECT_TRUE(entry.ToText().isEmpty());
}
