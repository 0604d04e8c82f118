/*
 * Checks version texts, file dates and access rights against real files. Version numbers come from
 * PE fixtures and from the running test binary. The file system tests start from a folder rebuilt
 * by dossier, and checks made as another user run through AsUnprivileged, which hands back an
 * integer for the parent to compare.
 */
#include "foundation/GlobalVersionsFichiers.h"

#include "platform/os/AccessRights.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/expect_raises.h"
#include "tests/support/sandbox.h"
#include "tests/support/unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

QString dossier(const QString &name, mode_t mode = 0755)
{
    const QString path = zeltest::SandboxRoot() + "/versions/" + name;
    // Clears what an earlier run left, so that old files and rights cannot influence the result.
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    // Set explicitly because the mode of a folder made by mkpath depends on the umask.
    chmod(QFile::encodeName(path).constData(), mode);
    zeltest::OpenForUnprivileged(path);
    return path;
}

} // namespace

TEST(Versions, CompleteAndShortTexts)
{
    const QString pe = ZEL_PE_FIXTURES "/";
    struct Row {
        QString file;
        const char *complete, *shortText;
    } rows[] = {
        {pe + "v5_2_0_17.dll", "5.2.0.17", "5.2"},
        {pe + "v6_0_3_1.dll", "6.0.3.1", "6"},
        {pe + "no_resource.dll", "", ""},
        {pe + "missing.dll", "", ""},
        {QCoreApplication::applicationFilePath(), ZEL_PROJECT_VERSION, ""},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(RecupererVersionFichier(r.file, true), r.complete) << r.file.toStdString();
        // An empty shortText means the short form is not checked for that row.
        if (*r.shortText) {
            EXPECT_EQ(RecupererVersionFichier(r.file, false), r.shortText);
        }
    }
}

TEST(Versions, DatesAreLocalTextsOrEmpty)
{
    const QString f = dossier("dates") + "/f.txt";
    QFile(f).open(QIODevice::WriteOnly);
    // 01/07/2024 22:30:00 UTC is 02/07/2024 00:30:00 in Paris.
    const timespec times[2] = {{1719873000, 0}, {1719873000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(f).constData(), times, 0), 0);
    // The instant falls on different days in UTC and Paris, so reading it as UTC would already
    // fail on the date.
    EXPECT_EQ(RecupererDateFichier(f), "02/07/2024");
    EXPECT_EQ(RecupererDateHeureFichier(f), "02/07/2024 00:30:00");
    EXPECT_EQ(RecupererDateFichier(f + ".absent"), "");
    EXPECT_EQ(RecupererDateHeureFichier(f + ".absent"), "");
}

TEST(DroitEcriture, ReadOnlyMissingAndUnprivilegedPaths)
{
    const QString d = dossier("droits");
    const QString f = d + "/lecture-seule.txt";
    QFile(f).open(QIODevice::WriteOnly);
    chmod(QFile::encodeName(f).constData(), 0444);
    EXPECT_FALSE(VerifierDroitEcriture(f)) << "read-only without any further check, even for root";
    EXPECT_TRUE(VerifierDroitEcriture(d)) << "the owner's own folder";
    // A missing path raises instead of returning false, so callers have to handle both outcomes.
    EXPECT_TRUE(RaisesWithMessage<rtl::EInOutError>([&] { VerifierDroitEcriture(d + "/absent"); },
                                                     "Le fichier spécifié est introuvable."));
    // Another user may not write to a folder that is not open to them.
    EXPECT_EQ(zeltest::AsUnprivileged([&] { return VerifierDroitEcriture(d) ? 1 : 0; }), 0);
}

TEST(DroitEcriture, EveryoneGetsReadAndExecuteOnlyAndNewFilesInheritIt)
{
    // Mode 0700 gives others nothing, so what they can do later must come from the granted right.
    const QString d = dossier("tout-le-monde", 0700);
    ASSERT_TRUE(DonnerAccesToutLeMonde(d));
    QFile nouveau(d + "/nouveau.txt");
    ASSERT_TRUE(nouveau.open(QIODevice::WriteOnly));
    nouveau.write("lisible");
    nouveau.close();
    // Returns 1 when the inherited read right is missing, 2 when the other user may write to the
    // folder or the file, and 0 when the rights are as expected.
    EXPECT_EQ(zeltest::AsUnprivileged([&] {
                  QFile f(d + "/nouveau.txt");
                  if (!f.open(QIODevice::ReadOnly) || f.readAll() != "lisible")
                      return 1;
                  return VerifierDroitEcriture(d) || VerifierDroitEcriture(d + "/nouveau.txt") ? 2 : 0;
              }),
              0);
    // An unknown account is reported through the return value.
    EXPECT_FALSE(DonnerAccesFichier(d, "compte-inconnu-zel", os::GENERIC_READ));
}
