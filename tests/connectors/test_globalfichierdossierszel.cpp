#include "connectors/GlobalFichierDossiersZEL.h"

#include "connectors/GlobalListeConnecteurs.h"
#include "tests/connectors/liste_de_tour.h"
#include "platform/os/ProtectedData.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/UiServices.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/peer_process.h"
#include "tests/web/debug_trace.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString Param = QStringLiteral("Param");
QUuid G(const char *text) { return QUuid::fromString(QLatin1String(text)); }
const QUuid Fulll = G("{CAB7E0C5-E7CF-4637-B5D3-738C4C2263CC}");

// The catalogue: every connector but Fulll, Pennylane active.
class CatalogueFactice {
public:
    CatalogueFactice()
    {
        const ArrayPlug sauve = ParamsPlug.TabPlugs;
        ParamsPlug.TabPlugs = TabPlugsDefaut;
        for (const QUuid &guid : GuidsSectionsConnecteurs) {
            if (guid == Fulll)
                continue;
            const auto connecteur = CreerConnecteur(guid);
            connecteur->SetActif(IndicePlugDepuisGuid(guid) == 10);
            ListeConnecteurs.Add(connecteur);
        }
        ParamsPlug.TabPlugs = sauve;
    }
    ~CatalogueFactice() { ListeConnecteurs.Vider(); }
};

class FichierParams : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int compteur = 0;
        fDossier = zeltest::SandboxRoot() + QStringLiteral("/params-%1").arg(++compteur);
        qputenv("ZEL_PROTECTED_DATA_KEY", (fDossier + "/cle/protected-data.key").toLocal8Bit());
        fSauve = ParamsPlug;
        fParams.TabPlugs = TabPlugsDefaut;
        fParams.CheminFichiersParametrage = fDossier + "/Parametrage";
        fParams.NomDossiersZEL = fParams.CheminFichiersParametrage + "/Dossiers.lzel";
    }
    void TearDown() override
    {
        ParamsPlug = fSauve;
        qunsetenv("ZEL_PROTECTED_DATA_KEY");
    }
    // The file's content as the calling application reads it.
    std::unique_ptr<TFichierInfosParams> Relire(const QString &fichier)
    {
        auto f = std::make_unique<TFichierInfosParams>();
        EXPECT_TRUE(f->OuvrirFichier(fichier)) << fichier.toStdString();
        return f;
    }
    QString Valeur(const QString &section, const QString &cle)
    {
        return Relire(fParams.NomDossiersZEL)->Fic().ReadString(section, cle, QStringLiteral("<absente>"));
    }

    QString fDossier;
    StructParamsPlug fParams;
    StructParamsPlug fSauve;
    CatalogueFactice fCatalogue;
};

TEST_F(FichierParams, RoundTripOfEveryKey)
{
    fParams.TabPlugs[0].Actif = true;
    fParams.TabPlugs[9].Actif = true;
    fParams.TabPlugs[-1].DossiersExclus = "X0";
    fParams.TabPlugs[3].DossiersExclus = "P1,P2";
    fParams.UtiliserListeDossiers = 1;
    fParams.MotDePasse = "secret du cabinet";
    fParams.CegidPGIServeur = "SRV\\SQL";
    fParams.CegidPGILogin = "sa";
    fParams.CegidPGIMotDePasse = "mdp PGI";
    fParams.CegidPGIListeDossiersExclus = "DB1";
    fParams.CegidQuadratusRepertoireCPTA = "/srv/CPTA";
    fParams.CegidQuadratusUtiliserListeDossiers = 0;
    fParams.CoalaEmplacementExecutable = "/opt/coala/core.exe";
    fParams.CoalaUtiliserListeDossiers = 1;
    fParams.CoalaListeDossiersExclus = "C9";
    fParams.NomServeurdOdede = "https://acd.example";
    fParams.ACDdodedeTypeImport = TTypeImportDonnees::tidFEC;
    EcrireFichierParamsPlug(fParams);

    // The file is one zlib stream, like every parameter file.
    QFile brut(fParams.NomDossiersZEL);
    ASSERT_TRUE(brut.open(QIODevice::ReadOnly));
    EXPECT_EQ(brut.read(1), "x");
    brut.close();

    auto f = Relire(fParams.NomDossiersZEL);
    TFichierApp &ini = f->Fic();
    const auto v = [&](const QString &cle) { return ini.ReadString(Param, cle, "<absente>"); };
    struct Row {
        const char *cle;
        QString valeur;
    } rows[] = {
        {"PlugActif", "9"}, // the last active slot
        {"DossiersExclusPlug", "X0"},
        {"DossiersExclusPlug0", ""}, // written even when empty
        {"DossiersExclusPlug3", "P1,P2"},
        {"DossiersExclusPlug10", ""},
        {"UtiliserListeDossiers", "1"},
        {"NomServeurPGI", "SRV\\SQL"},
        {"LoginPGI", "sa"},
        {"CegidPGIListeDossiersExclus", "DB1"},
        {"RepertoireCPTA", "/srv/CPTA"},
        {"CegidQuadratusUtiliserListeDossiers", "0"},
        {"NomExeCOALA", "/opt/coala/core.exe"},
        {"COALAUtiliserListeDossiers", "1"},
        {"COALAListeDossiersExclus", "C9"},
        {"ServeurdOdede", "https://acd.example"},
        {"ACDdodedeTypeImport", "1"},
        {"QuadraOnDemandTypeImport", "0"},
        {"ModePlug", "<absente>"},
        {"TypeImportDonnees", "<absente>"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(v(r.cle), r.valeur) << r.cle;
    // Passwords are stored protected and read back.
    for (const auto &[cle, clair] : {std::pair{"MotDePasse", "secret du cabinet"}, {"MotDePassePGI", "mdp PGI"}}) {
        const QString stocke = v(cle);
        EXPECT_FALSE(stocke.contains(clair)) << cle;
        EXPECT_TRUE(os::IsProtectedData(QByteArray::fromBase64(stocke.toLatin1()))) << cle;
        EXPECT_EQ(LireValeurParametreProtegee(stocke), clair) << cle;
    }

    // One section per connector of the list, in the fixed order; none for Fulll.
    rtl::TStringList sections;
    ini.ReadSections(sections);
    QStringList noms;
    for (int i = 0; i < sections.Count(); ++i)
        noms << sections[i];
    QStringList attendues{"Param"};
    for (const QUuid &guid : GuidsSectionsConnecteurs)
        if (guid != Fulll)
            attendues << guid.toString(QUuid::WithBraces).toUpper();
    EXPECT_EQ(noms, attendues);
    EXPECT_EQ(ini.ReadString("{523A3B85-AEB1-4CDA-A1F9-C17EB837E537}", "#NomDuConnecteur", ""), "Pennylane");
    EXPECT_EQ(ini.ReadString("{523A3B85-AEB1-4CDA-A1F9-C17EB837E537}", "Actif", ""), "1");
    EXPECT_EQ(ini.ReadString("{8EBF7519-1705-4775-A98E-5844A0F501BA}", "Actif", ""), "0");
}

TEST_F(FichierParams, AnExistingFileKeepsWhatTheWriteLeavesAlone)
{
    QDir().mkpath(fParams.CheminFichiersParametrage);
    {
        TFichierInfosParams f;
        f.CreerFichier(fParams.NomDossiersZEL);
        f.Fic().WriteString(Param, "ModePlug", "3");
        f.Fic().WriteString(Param, "TypeImportDonnees", "1");
        f.Fic().WriteString(Param, "PlugActif", "4");
        f.Fic().WriteString(Param, "DossiersExclusPlug4", "Q1,Q2");
        f.Fic().WriteString(Param, "AutreCle", "de l'application");
        f.Fic().WriteString("{CAB7E0C5-E7CF-4637-B5D3-738C4C2263CC}", "Actif", "1");
        f.EcrireFichier(true);
    }
    // Cegid Quadratus mode, no slot active.
    fParams.ModeQUADRA = true;
    fParams.TabPlugs[4].DossiersExclus = "autre";
    EcrireFichierParamsPlug(fParams);

    EXPECT_EQ(Valeur(Param, "PlugActif"), "4");           // no active slot: the earlier value stays
    EXPECT_EQ(Valeur(Param, "DossiersExclusPlug4"), "Q1,Q2"); // not written in Quadratus mode
    EXPECT_EQ(Valeur(Param, "DossiersExclusPlug0"), "<absente>");
    EXPECT_EQ(Valeur(Param, "AutreCle"), "de l'application");
    EXPECT_EQ(Valeur(Param, "ModePlug"), "<absente>");
    EXPECT_EQ(Valeur(Param, "TypeImportDonnees"), "<absente>");
    // Fulll has no descriptor: its section keeps its keys.
    EXPECT_EQ(Valeur("{CAB7E0C5-E7CF-4637-B5D3-738C4C2263CC}", "Actif"), "1");
    EXPECT_EQ(Valeur("{CAB7E0C5-E7CF-4637-B5D3-738C4C2263CC}", "#NomDuConnecteur"), "<absente>");

    // With an empty catalogue no section is written.
    ListeConnecteurs.Vider();
    QFile::remove(fParams.NomDossiersZEL);
    EcrireFichierParamsPlug(fParams);
    rtl::TStringList sections;
    Relire(fParams.NomDossiersZEL)->Fic().ReadSections(sections);
    EXPECT_EQ(sections.Count(), 1);
}

TEST_F(FichierParams, PasswordsWrittenInTheClearByOlderVersionsStillRead)
{
    struct Row {
        QString stocke, lu;
    } rows[] = {
        {"", ""},
        {"motdepasse", "motdepasse"},
        {"YWJj", "YWJj"}, // Base64 of plain bytes: still the text as stored
        {ProtegerValeurParametre("é secret"), "é secret"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(LireValeurParametreProtegee(r.stocke), r.lu) << r.stocke.toStdString();
    // A protected value that was altered reads as nothing.
    QByteArray altere = QByteArray::fromBase64(ProtegerValeurParametre("abc").toLatin1());
    altere[altere.size() - 1] = char(altere[altere.size() - 1] ^ 1);
    EXPECT_EQ(LireValeurParametreProtegee(QString::fromLatin1(altere.toBase64())), "");
}

TEST_F(FichierParams, QuadratusExclusionFile)
{
    ParamsPlug.CegidQuadratusRepertoireCPTA = fDossier + "/CPTA";
    QDir().mkpath(ParamsPlug.CegidQuadratusRepertoireCPTA);
    EXPECT_EQ(FichierDossiersExclusQuadra(), fDossier + "/CPTA/DossiersExclus.quadra");
    EXPECT_FALSE(LireDossiersExclusQuadra());

    ParamsPlug.TabPlugs[4].DossiersExclus = "Q1,Q2";
    EcrireDossiersExclusQuadra();
    ParamsPlug.TabPlugs[4].DossiersExclus.clear();
    ASSERT_TRUE(LireDossiersExclusQuadra());
    EXPECT_EQ(ParamsPlug.TabPlugs[4].DossiersExclus, "Q1,Q2");

    // "*" writes no key over the former file's content; a fresh file then reads empty.
    ParamsPlug.TabPlugs[4].DossiersExclus = "*";
    EcrireDossiersExclusQuadra();
    ASSERT_TRUE(LireDossiersExclusQuadra());
    EXPECT_EQ(ParamsPlug.TabPlugs[4].DossiersExclus, "Q1,Q2");
    QFile::remove(FichierDossiersExclusQuadra());
    ParamsPlug.TabPlugs[4].DossiersExclus = "*";
    EcrireDossiersExclusQuadra();
    ASSERT_TRUE(QFileInfo(FichierDossiersExclusQuadra()).isFile());
    ASSERT_TRUE(LireDossiersExclusQuadra());
    EXPECT_EQ(ParamsPlug.TabPlugs[4].DossiersExclus, "");

    // A file that says it is of another kind is refused with the warning, then made anew.
    zeltest::RecordingUiServices boites;
    rtl::ScopedUiServices ui(boites);
    {
        QFile autre(FichierDossiersExclusQuadra());
        ASSERT_TRUE(autre.open(QIODevice::WriteOnly | QIODevice::Truncate));
        autre.write("[Extension]\r\nExtension=lzel\r\n[Param]\r\nDossiersExclusPlug4=ancien\r\n");
    }
    ParamsPlug.TabPlugs[4].DossiersExclus = "garde";
    EXPECT_FALSE(LireDossiersExclusQuadra());
    EXPECT_EQ(ParamsPlug.TabPlugs[4].DossiersExclus, "garde");
    ASSERT_EQ(boites.Boxes().size(), 1);
    EXPECT_EQ(boites.Boxes()[0].text, "L'extension de ce fichier n'est pas compatible avec l'action demandée !");
    ParamsPlug.TabPlugs[4].DossiersExclus = "Q3";
    EcrireDossiersExclusQuadra();
    ParamsPlug.TabPlugs[4].DossiersExclus.clear();
    ASSERT_TRUE(LireDossiersExclusQuadra());
    EXPECT_EQ(ParamsPlug.TabPlugs[4].DossiersExclus, "Q3");
}

TEST_F(FichierParams, AReadOnlyFileIsNotWrittenAndTheErrorReachesTheCaller)
{
    EcrireFichierParamsPlug(fParams);
    QFile fichier(fParams.NomDossiersZEL);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    const QByteArray avant = fichier.readAll();
    fichier.close();
    ASSERT_TRUE(fichier.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    fParams.CegidPGILogin = "nouveau";
    EXPECT_THROW(EcrireFichierParamsPlug(fParams), rtl::EStreamError);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    EXPECT_EQ(fichier.readAll(), avant);
}

TEST_F(FichierParams, TheWriteIsTraced)
{
    ScopedDebugTrace trace(QStringLiteral("TraceParams"));
    ASSERT_TRUE(ModeDebugActif());
    EcrireFichierParamsPlug(fParams);
    EcrireFichierParamsPlug(fParams);
    const QString log = ScopedDebugTrace::AllTraces();
    const QString debut = "TFichierInfosDossiersZEL.EcrireFichierDossiersLZEL - ";
    for (const QString &ligne : {debut + "deb", debut + "Repertoire = " + fParams.CheminFichiersParametrage,
                                 debut + "Fichier = " + fParams.NomDossiersZEL, debut + "NouveauDossier = True",
                                 debut + "NouveauDossier = False", debut + "fin"})
        EXPECT_TRUE(log.contains(ligne)) << ligne.toStdString() << "\n" << log.toStdString();
}

TEST_F(FichierParams, ASaveKilledInTheMiddleOfItsWriteLeavesTheFormerFile)
{
    const int longueur = 600000;
    fParams.TabPlugs[0].DossiersExclus = ListeDeTour(1000000, longueur);
    EcrireFichierParamsPlug(fParams);
    const qint64 taille = QFileInfo(fParams.NomDossiersZEL).size();
    ASSERT_GT(taille, longueur / 2); // it does not compress
    // The kernel ends the saver once it has written a third of the new content.
    auto saver = zeltest::StartPeer({fParams.NomDossiersZEL, QString::number(longueur), QString::number(taille / 3)}, {},
                                    QStringLiteral(ZEL_CONNECTORS_SAVER_EXE));
    ASSERT_EQ(zeltest::ReadPeerLine(*saver, 30000), "limited");
    ASSERT_TRUE(saver->waitForFinished(60000));
    ASSERT_EQ(saver->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(QFileInfo(fParams.NomDossiersZEL).size(), taille);
    EXPECT_EQ(TourDeListe(Valeur(Param, "DossiersExclusPlug0"), longueur), 1000000);
}

TEST_F(FichierParams, ASaveKilledAtAnyMomentLeavesAWholeFile)
{
    const int longueur = 2000000;
    // Saved once before: the killed saver only ever rewrites a whole file.
    fParams.TabPlugs[0].DossiersExclus = ListeDeTour(1000000, longueur);
    EcrireFichierParamsPlug(fParams);
    long long tourPrecedent = 1000000;
    for (int essai = 0; essai < 3; ++essai) {
        SCOPED_TRACE(essai);
        auto saver = zeltest::StartPeer({fParams.NomDossiersZEL, QString::number(longueur)}, {},
                                        QStringLiteral(ZEL_CONNECTORS_SAVER_EXE));
        ASSERT_EQ(zeltest::ReadPeerLine(*saver, 60000), "saved");
        QThread::msleep(static_cast<unsigned long>(3 + 7 * essai));
        saver->kill();
        saver->waitForFinished();
        ASSERT_EQ(saver->exitStatus(), QProcess::CrashExit);

        ASSERT_GT(QFileInfo(fParams.NomDossiersZEL).size(), 0);
        // One whole round's list: the former file or one the saver finished.
        const long long tour = TourDeListe(Valeur(Param, "DossiersExclusPlug0"), longueur);
        EXPECT_TRUE(tour == tourPrecedent || (tour >= 0 && tour < 1000000)) << tour;
        tourPrecedent = tour;
        EXPECT_EQ(Valeur(Param, "QuadraOnDemandTypeImport"), "0"); // the keys after it are there too
    }
}

} // namespace
