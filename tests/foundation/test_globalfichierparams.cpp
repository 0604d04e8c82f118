// Parameter files: always compressed, merged when they exist, no copies, the path kept.
#include "foundation/GlobalFichierParams.h"

#include "platform/rtl/Application.h"
#include "platform/rtl/Streams.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The marker keeps a file that cannot be opened apart from an empty one, which gives an empty
// array.
QByteArray lire(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

class Parametres : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder carries the running test's name, so tests do not see one another's files.
        dossier = zeltest::SandboxRoot() + "/parametres/"
                  + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        // Clears what an earlier run may have left; a leftover file would turn a creation into a
        // merge.
        QDir(dossier).removeRecursively();
        QDir().mkpath(dossier);
        fichier = dossier + "suite.lzel";
    }
    void TearDown() override { rtl::Application().Reset(); }

    // The users' writing steps: create or merge, write keys, write compressed, close.
    void ecrireParametre(const QString &cle, const QString &valeur)
    {
        // The second argument is true just when the file is missing. For an existing file the call
        // fails and OuvrirFichier loads the present keys, so the write adds to them.
        TFichierInfosParams params;
        if (!params.CreerFichierComplet(fichier, !QFileInfo::exists(fichier))) {
            ASSERT_TRUE(params.OuvrirFichier(fichier));
        }
        params.Fic().SetSection("Suite");
        params.Fic().EcrireChaine(cle, valeur, "");
        params.EcrireFichier(false);
        params.FermerFichier();
    }
    QString lireParametre(const QString &cle)
    {
        TFichierInfosParams params;
        params.SetLectureSeule(true);
        // A non-fatal check, because the fatal ASSERT form cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(params.OuvrirFichier(fichier));
        QString valeur;
        params.Fic().SetSection("Suite");
        params.Fic().LireChaine(cle, valeur, "<absent>");
        params.FermerFichier();
        return valeur;
    }

    QString dossier, fichier;
    // Declared before the scope object that refers to it, so it is destroyed after it.
    zeltest::RecordingUiServices ui;
    rtl::ScopedUiServices scoped{ui};
};

} // namespace

TEST_F(Parametres, ConstructorSetsTheParameterFileKind)
{
    TFichierInfosParams params;
    EXPECT_EQ(params.ExtDossier(), "lzel");
    EXPECT_TRUE(params.ExtModele().isEmpty() && params.ExtAncienModele().isEmpty());
    EXPECT_TRUE(params.EcrireZIP());
    EXPECT_FALSE(params.SauvegarderAvantEnregistrement());
}

TEST_F(Parametres, WrittenCompressedAndMergedAtEachWrite)
{
    ecrireParametre("Chemin", "/opt/zel");
    // These two bytes open a zlib stream of the lowest compression levels; plain text would start
    // with a bracket.
    EXPECT_TRUE(lire(fichier).startsWith("\x78\x01"));
    ecrireParametre("Version", "5.2");
    EXPECT_EQ(lireParametre("Chemin"), "/opt/zel");
    EXPECT_EQ(lireParametre("Version"), "5.2");
    // No tilde copy is left beside the file, in line with the backup option being off.
    EXPECT_FALSE(QFileInfo::exists(fichier + "~"));
    EXPECT_TRUE(ui.Boxes().isEmpty());
}

TEST_F(Parametres, AHandWrittenPlainFileIsWrittenBackCompressed)
{
    {
        QFile f(fichier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Suite]\r\nChemin=/opt/zel\r\n");
    }
    ecrireParametre("Version", "6");
    EXPECT_TRUE(lire(fichier).startsWith("\x78\x01"));
    EXPECT_EQ(lireParametre("Chemin"), "/opt/zel");
    EXPECT_EQ(lireParametre("Version"), "6");
}

TEST_F(Parametres, AnExistingFileIsNeverCreatedAgain)
{
    ecrireParametre("Chemin", "/opt/zel");
    const QByteArray avant = lire(fichier);
    TFichierInfosParams params;
    // Returns false although creation is asked for: an existing file wins over the flag, and its
    // bytes stay as they were.
    EXPECT_FALSE(params.CreerFichierComplet(fichier, true));
    EXPECT_FALSE(params.VerifierFichierOuvert());
    EXPECT_EQ(lire(fichier), avant);
    ASSERT_TRUE(params.OuvrirFichier(fichier));
    QString valeur;
    params.Fic().LireChaineSection("Suite", "Chemin", valeur, "");
    EXPECT_EQ(valeur, "/opt/zel");
    // With a file open, a new one is created only when asked for.
    EXPECT_FALSE(params.CreerFichierComplet(dossier + "autre.lzel", false));
    EXPECT_TRUE(params.CreerFichierComplet(dossier + "autre.lzel", true));
    // The new file is on disk but empty; a missing one would read as the marker.
    EXPECT_EQ(lire(dossier + "autre.lzel"), "");
}

TEST_F(Parametres, CreationKeepsTheNameAndClosingKeepsThePath)
{
    TFichierInfosParams params;
    params.CreerFichier(fichier);
    EXPECT_TRUE(params.VerifierFichierOuvert());
    // CreerFichier opens the file without recording its name, whereas OuvrirFichier records it and
    // closing keeps it.
    EXPECT_TRUE(params.NomFichierEnCours().isEmpty());
    params.FermerFichier();
    ASSERT_TRUE(params.OuvrirFichier(fichier));
    params.FermerFichier();
    EXPECT_FALSE(params.VerifierFichierOuvert());
    EXPECT_EQ(params.NomFichierEnCours(), fichier);

    // Its creation empties an existing file, which is then held.
    ecrireParametre("Chemin", "/opt/zel");
    params.CreerFichier(fichier);
    EXPECT_EQ(lire(fichier), "");
    // Even an opening that denies nothing to others fails, so the creator holds the file
    // exclusively.
    EXPECT_THROW(rtl::TFileStream(fichier, rtl::fmOpenReadWrite | rtl::fmShareDenyNone), rtl::EFOpenError);
}

TEST_F(Parametres, AReaderLetsOthersWrite)
{
    ecrireParametre("Chemin", "/opt/zel");
    TFichierInfosParams lecteur;
    lecteur.SetLectureSeule(true);
    ASSERT_TRUE(lecteur.OuvrirFichier(fichier));
    // The reader is still open here; if it denied writing, the helper's own opening would fail.
    ecrireParametre("Chemin", "/srv/zel");
    EXPECT_EQ(lireParametre("Chemin"), "/srv/zel");
}
