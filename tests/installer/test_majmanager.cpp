/*
 * Runs the update manager end to end against a fake server or an offline folder, from the search
 * through the download to the point where deployment may start. A typical test registers
 * deliveries, injects faults, runs a manager over a list of products until its state settles, then
 * compares product states, the requests the server received, the journal and the files on disk.
 * The search and download work on threads, so tests wait on conditions instead of reading results
 * straight after a start. The update URL is a global, and the download folder outlives a manager,
 * which lets a second run find the files of the first.
 */
#include "installer/TelechargerMAJ.h"
#include "tests/installer/majmanager_fixture.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/pipe_waits.h"
#include "foundation/GlobalPipes.h"
#include "installer/ThreadServeurPipeMAJ.h"
#include "tests/support/qstring_printer.h"
#include <QDirIterator>
#include <limits>

using zeltest::Fault;
using zeltest::FaultKind;

namespace {

// 2500 bytes make three chunks of 1000, 1000 and 500. The values repeat with period 251, which
// does not divide 1000, so the chunks start with different bytes (0, 223, 195) and a swapped or
// repeated chunk would change the content.
const QByteArray Gros = [] {
    QByteArray b;
    for (int i = 0; i < 2500; ++i)
        b.append(char(i * 7 % 251));
    return b;
}();

} // namespace

TEST_F(MAJManagerTest, OneProductFromSearchToReadyAndValidFilesAreNotFetchedAgain)
{
    // Four kinds of entry in one delivery: a file sent in chunks, one sent by the CDN (the last
    // argument), a folder, marked by its trailing backslash, and a file with no content. The last
    // two need no request but still have to reach efADeployer.
    serveur.AddDelivery(Livraison(2, 3,
                                  {Fichier(11, "Compta.bin", Gros, 1000), Fichier(12, "lisezmoi.txt", "bonjour", 0, "<EXE>\\Aide", true),
                                   Fichier(13, "Modeles\\", {}), Fichier(14, "ancien.dll", {}, 0, "<DLL>")}));
    auto m = Executer(Liste(Produit(2, {Config(1)})));
    EXPECT_EQ(m->EtatMAJ(), TEtatMAJManager::emmPretADeployer);
    EXPECT_EQ(EtatDe(*m, 0), TEtatMiseAJour::emMAJPrete);
    // Without Automatisation_Install the manager stops at ready and notifies; the deployment is
    // left to a later request.
    EXPECT_EQ(m->Notifications, QStringList{"FinTelecharge"});
    EXPECT_EQ(m->Deploiements, 0);
    EXPECT_GT(m->Affichages, 0);

    const auto infos = serveur.Requests("InfoMAJ");
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].Params.at("logiciel"), GuidDe(2).toStdString());
    EXPECT_EQ(infos[0].Params.at("version"), "1");
    // versioncible goes out only for a product that has a target delivery, as the test on
    // suspended products shows.
    EXPECT_EQ(infos[0].Params.count("versioncible"), 0u);
    std::vector<std::string> morceaux;
    for (const auto &r : serveur.Requests("Fichier"))
        morceaux.push_back(r.Params.at("NoMorceau"));
    EXPECT_EQ(morceaux, (std::vector<std::string>{"0", "1", "2"}));
    // CDN transfers are counted under their own name, so lisezmoi.txt does not appear among the
    // numbered chunks above.
    EXPECT_EQ(serveur.Count("cdn"), 1);
    // 2.5 chunks: 40 after the first, 80 after the second.
    EXPECT_NE(std::find(m->Avancements.begin(), m->Avancements.end(), 40), m->Avancements.end());
    EXPECT_NE(std::find(m->Avancements.begin(), m->Avancements.end(), 80), m->Avancements.end());

    TMiseAJour &maj = *m->InfosProduits()[0].MiseAJour;
    EXPECT_EQ(maj.CodeAppCourt(), OrdreInstallation()[2]); // aligned on the product
    for (int i = 0; i < maj.FichierCount(); ++i)
        EXPECT_EQ(maj.FichierMAJ(i)->EtatFichier(), TEtatFichier::efADeployer) << i;
    const QString dossier = m->DossierTelechargement();
    EXPECT_TRUE(dossier.endsWith("/MAJZEL/PROD/"));
    const QString code = m->InfosProduits()[0].CodeApplication;
    // The <EXE> marker becomes an EXE folder under the product's code, and a subfolder in the
    // destination, such as <EXE>\Aide, is carried over below it.
    EXPECT_EQ(maj.FichierMAJ(0)->FichierTemp(), dossier + code + "/EXE/Compta.bin");
    EXPECT_EQ(rtl::ReadWholeFile(maj.FichierMAJ(0)->FichierTemp()), Gros);
    EXPECT_EQ(rtl::ReadWholeFile(dossier + code + "/EXE/Aide/lisezmoi.txt"), "bonjour");
    const QString journal = Journal();
    // In the journal texts expected here, the first number is 0 for the search and 1 for the
    // download; the next is -1 for normal progress and 0 for a failure.
    EXPECT_TRUE(journal.contains(";0;-1;" + OrdreInstallation()[2] + ";-1;Mise à jour disponible, nouvelle version : V3\r\n"));
    EXPECT_TRUE(journal.contains(";1;-1;" + OrdreInstallation()[2] + ";-1;Téléchargement de 4 fichier(s).\r\n"));
    EXPECT_TRUE(journal.contains("Fichier <EXE>\\Compta.bin téléchargé. ("));
    EXPECT_TRUE(journal.contains(";-1;Mise à jour prête\r\n"));
    // The first manager is gone before the file is damaged, so the second run has only the folder
    // on disk to go by.
    m.reset();

    // A second run keeps the valid files; a damaged one is fetched again.
    QFile abime(dossier + code + "/EXE/Aide/lisezmoi.txt");
    ASSERT_TRUE(abime.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // "bonsoir" has the same seven bytes of length as "bonjour": comparing sizes would not notice
    // the damage, the content has to be checked.
    abime.write("bonsoir");
    abime.close();
    serveur.ClearRequests();
    m = Executer(Liste(Produit(2, {Config(1)})));
    EXPECT_EQ(m->EtatMAJ(), TEtatMAJManager::emmPretADeployer);
    // Compta.bin is kept, so no chunk is asked for; the single CDN request is for the damaged
    // file.
    EXPECT_EQ(serveur.Count("Fichier"), 0);
    EXPECT_EQ(serveur.Count("cdn"), 1);
    EXPECT_TRUE(Journal().contains("Fichier <EXE>\\Compta.bin déjà présent et valide."));
    EXPECT_TRUE(Journal().contains("Fichier <EXE>\\Aide\\lisezmoi.txt déjà présent et NON valide, suppression."));
    EXPECT_EQ(rtl::ReadWholeFile(dossier + code + "/EXE/Aide/lisezmoi.txt"), "bonjour");
}

TEST_F(MAJManagerTest, SeveralProductsWithTheCommonFiles)
{
    // Product 1 stands for the common files. Product 3 is already at its delivery 5, and product 5
    // has no delivery registered.
    serveur.AddDelivery(Livraison(1, 4, {Fichier(21, "commun.ini", "[Commun]", 100)}));
    serveur.AddDelivery(Livraison(2, 3, {Fichier(31, "a.bin", "AAAA", 100)}));
    serveur.AddDelivery(Livraison(3, 5, {Fichier(41, "b.bin", "BBBB", 100)}));
    // The common files are at 4 where they stand alone, at 2 inside the mode-2 products.
    auto m = Executer(Liste(Produit(1, {Config(4)}), Produit(2, {Config(1, 2, 2)}), Produit(3, {Config(5, 2, 2)}),
                       Produit(4, {}), Produit(5, {Config(1)})));
    EXPECT_EQ(m->EtatMAJ(), TEtatMAJManager::emmPretADeployer);
    std::map<std::string, std::string> versions;
    for (const auto &r : serveur.Requests("InfoMAJ"))
        versions[r.Params.at("logiciel")] = r.Params.at("version");
    // The common files are asked for at the lowest version found: 2 inside the products wins over
    // the 4 of the standalone configuration.
    EXPECT_EQ(versions[GUIDCommun.toStdString()], "2");
    EXPECT_EQ(versions[GuidDe(2).toStdString()], "1");
    EXPECT_EQ(versions.count(GuidDe(4).toStdString()), 0u); // no configuration: never asked
    EXPECT_EQ(versions.size(), 4u);

    EXPECT_EQ(EtatDe(*m, 0), TEtatMiseAJour::emPasDeMAJ);   // travels inside the others
    // Product 2 has a delivery of its own and also carries the common files.
    EXPECT_EQ(EtatDe(*m, 1), TEtatMiseAJour::emMAJPrete);
    EXPECT_EQ(EtatDe(*m, 2), TEtatMiseAJour::emMAJPrete);   // up to date, but its common files are not
    EXPECT_TRUE(m->InfosProduits()[0].MiseAJour);           // kept for the merge
    // Products 2 and 3 both need the common files, yet commun.ini is fetched once. b.bin is not
    // fetched, product 3 being at version 5 already.
    EXPECT_EQ(serveur.Count("Fichier"), 2);                  // common and a.bin
}

TEST_F(MAJManagerTest, VersionRealignmentAfterNoDelivery)
{
    // Product 2 has configurations at 5 and 7 while the server delivers 5. Asked at 5, the lowest,
    // it gets nothing; as its configurations differ, the one at 7 is put back to 0 and the
    // question is asked again at 0, which brings delivery 5. Product 3 has both configurations at
    // 5, so one request is enough.
    serveur.AddDelivery(Livraison(2, 5, {Fichier(51, "a.bin", "A", 10)}));
    serveur.AddDelivery(Livraison(3, 5, {}));
    auto m = Executer(Liste(Produit(2, {Config(5), Config(7)}), Produit(3, {Config(5), Config(5)})));
    std::vector<std::string> demandes;
    for (const auto &r : serveur.Requests("InfoMAJ"))
        demandes.push_back(r.Params.at("logiciel").substr(1, 4) + ":" + r.Params.at("version"));
    const std::string a = GuidDe(2).toStdString().substr(1, 4), b = GuidDe(3).toStdString().substr(1, 4);
    EXPECT_EQ(demandes, (std::vector<std::string>{a + ":5", a + ":0", b + ":5"}));
    // The realignment stays visible in the product's data: the configuration that was at 7 is now
    // at 0.
    EXPECT_EQ(m->InfosProduits()[0].Configurations[1].VersionEnCours, 0);
    EXPECT_EQ(EtatDe(*m, 0), TEtatMiseAJour::emMAJPrete);
    EXPECT_EQ(EtatDe(*m, 1), TEtatMiseAJour::emPasDeMAJ);
}

TEST_F(MAJManagerTest, AllUpToDateEndsDoneAndEndlessNoDeliveryDoesNotLoop)
{
    // As loading leaves them: no configuration, no GUID.
    auto pasInstalle = Produit(3, {});
    // These states are set by hand because the products do not go through loading here. Neither
    // product is asked about, which leaves one request, for product 2.
    pasInstalle.EtatInfoMAJ = TEtatMiseAJour::emPasInstalle;
    auto sansGuid = Produit(4, {Config(1)});
    sansGuid.GUIDApp = QUuid();
    sansGuid.EtatInfoMAJ = TEtatMiseAJour::emPasDeGUID;
    auto m = Executer(Liste(Produit(2, {Config(5), Config(5)}), std::move(pasInstalle), std::move(sansGuid)));
    EXPECT_EQ(m->EtatMAJ(), TEtatMAJManager::emmTermine);
    EXPECT_EQ(m->ToutTermine, 1);
    // Both configurations of product 2 are at 5, so the absence of a delivery leads to no second
    // question at version 0.
    EXPECT_EQ(serveur.Count("InfoMAJ"), 1);
    m.reset();

    // The common files differ only through another product: realigning cannot help.
    serveur.ClearRequests();
    // The 204 applies to every InfoMAJ request, so asking again at version 0 brings no delivery
    // either. The search must accept that second refusal and end instead of realigning once more.
    serveur.InjectFault({"InfoMAJ", {}, FaultKind::Status, 204});
    m = Executer(Liste(Produit(1, {Config(5)}), Produit(2, {Config(5, 2, 3)})));
    EXPECT_EQ(m->EtatMAJ(), TEtatMAJManager::emmTermine);
    EXPECT_EQ(serveur.Count("InfoMAJ"), 3); // common files at 3 then 0, the product once
}

TEST_F(MAJManagerTest, AnswerThatIsNoDeliveryFailsThatProductOnly)
{
    for (FaultKind kind : {FaultKind::NotJsonObject, FaultKind::NotJson, FaultKind::EmptyBody, FaultKind::NullBody}) {
        // The set-up is repeated and the lists of faults and requests emptied for each kind of
        // answer, so the count of file requests below belongs to this pass alone.
        SetUp();
        serveur.ClearFaults();
        serveur.ClearRequests();
        serveur.AddDelivery(Livraison(2, 3, {Fichier(61, "a.bin", "A", 10)}));
        serveur.AddDelivery(Livraison(3, 3, {Fichier(62, "b.bin", "B", 10)}));
        // The filter on logiciel limits the bad answer to product 2; product 3 is answered
        // normally.
        serveur.InjectFault({"InfoMAJ", {{"logiciel", GuidDe(2).toStdString()}}, kind});
        auto m = Executer(Liste(Produit(2, {Config(1)}), Produit(3, {Config(1)})));
        EXPECT_EQ(EtatDe(*m, 0), TEtatMiseAJour::emEchecAutre) << int(kind);
        // Product 3 stays at available and does not reach ready: its update was found, but the
        // failure of product 2 ends the run before the download phase.
        EXPECT_EQ(EtatDe(*m, 1), TEtatMiseAJour::emMAJDispo) << int(kind);
        EXPECT_EQ(m->EtatMAJ(), TEtatMAJManager::emmTermineEnEchec);
        EXPECT_EQ(m->RaisonErreur, TEtatMiseAJour::emEchecAutre);
        EXPECT_EQ(serveur.Count("Fichier"), 0); // failure wins: nothing downloaded
        EXPECT_TRUE(Journal().contains(";0;0;" + OrdreInstallation()[2] + ";-1;Échec de la recherche de mise à jour : "))
            << int(kind);
    }
}

TEST_F(MAJManagerTest, ChannelAndConnectionFailures)
{
    // The same 204 has two outcomes. A manual search reports the overloaded service and the
    // manager goes back to waiting, so the user can try again; an automatic one counts as having
    // no update and ends done. A refused code (401) and a server error (500) end in failure in
    // either the access or the general form.
    const struct { int statut; bool manuel; TEtatMiseAJour produit; TEtatMAJManager manager; const char *texte; } cas[] = {
        {401, true, TEtatMiseAJour::emEchecAccesCanal, TEtatMAJManager::emmTermineEnEchec,
         "Erreur à la récupération des informations du canal PROD, vérifier votre code d'accès!"},
        {204, true, TEtatMiseAJour::emServiceSurcharge, TEtatMAJManager::emmEnAttente, "Erreur : serveur surchargé, ré-essayer plus tard."},
        {204, false, TEtatMiseAJour::emPasDeMAJ, TEtatMAJManager::emmTermine,
         "Erreur : serveur surchargé, mode automatique, MAJ remise à plus tard."},
        {500, true, TEtatMiseAJour::emEchecAutre, TEtatMAJManager::emmTermineEnEchec,
         "Erreur de connexion à Internet, vérifiez vos paramètres!"},
    };
    for (const auto &c : cas) {
        SetUp();
        serveur.ClearFaults();
        serveur.InjectFault({"AccesCanal", {}, FaultKind::Status, c.statut});
        // The manager is built empty and filled by hand because the manual flag has to be set
        // between its creation and the start of the search.
        auto m = TGlobalMAJManager::New<ManagerDeTest>(ArrayStructInfoMAJ{});
        m->InfosProduits().push_back(Produit(2, {Config(1)}));
        m->InfosProduits().push_back(Produit(3, {}));
        m->InfosProduits()[1].EtatInfoMAJ = TEtatMiseAJour::emPasInstalle;
        m->SetAccesManuel(c.manuel);
        m->StartRechercheMAJ();
        // Two waits are needed because emmEnAttente is both the state before the search and the
        // final state of the manual 204 row. The first wait sees the search begin, the second sees
        // it settle; waiting for a stable state alone could return before anything had started.
        ASSERT_TRUE(Attendre([&] { return m->EtatMAJ() != TEtatMAJManager::emmEnAttente; }));
        ASSERT_TRUE(Attendre([&] { return EtatStable(m->EtatMAJ()); }));
        EXPECT_EQ(EtatDe(*m, 0), c.produit) << c.statut;
        // The channel failure is given to the product that was to be searched; one that is not
        // installed keeps its state.
        EXPECT_EQ(EtatDe(*m, 1), TEtatMiseAJour::emPasInstalle);
        EXPECT_EQ(m->EtatMAJ(), c.manager) << c.statut;
        EXPECT_TRUE(Journal().contains(QString::fromUtf8(";0;0;") + OrdreInstallation()[2] + ";-1;Échec de la recherche de mise à jour : " +
                                       QString::fromUtf8(c.texte)))
            << c.statut;
        // The channel check comes first, and when it does not grant access no product is asked
        // about.
        EXPECT_EQ(serveur.Count("InfoMAJ"), 0);
    }
    EXPECT_EQ(serveur.Requests("AccesCanal").back().Params.at("accesmanuel"), "1"); // reset after each search
}

TEST_F(MAJManagerTest, ConnectionLostDuringTheSearchFailsEveryProduct)
{
    serveur.AddDelivery(Livraison(2, 3, {}));
    // Closing the connection without a body is treated as a lost connection, not as a bad answer
    // for one product: all three products fail, even the first, whose delivery the server could
    // serve. An unreadable answer, by contrast, fails its own product only.
    serveur.InjectFault({"InfoMAJ", {{"logiciel", GuidDe(3).toStdString()}}, FaultKind::CloseWithoutBody});
    auto m = Executer(Liste(Produit(2, {Config(1)}), Produit(3, {Config(1)}), Produit(5, {Config(1)})));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(EtatDe(*m, i), TEtatMiseAJour::emEchecAutre) << i;
    EXPECT_EQ(m->EtatMAJ(), TEtatMAJManager::emmTermineEnEchec);
    EXPECT_TRUE(Journal().contains("Erreur de connexion à Internet, vérifiez vos paramètres!"));
}

TEST_F(MAJManagerTest, DownloadFaultsFailTheFileAndTheOthersAreStillFetched)
{
    // Four ways to fail, then a good file: a chunk answered with 404, a chunk size of 0 without
    // the CDN, a destination that climbs out of the download folder, and a CDN transfer cut short.
    // bon.bin comes last to show that the loop goes on after each failure.
    serveur.AddDelivery(Livraison(2, 3,
                                  {Fichier(71, "manque.bin", Gros, 1000), Fichier(72, "zero.bin", "XYZ", 0),
                                   Fichier(73, "evade.bin", "E", 10, "<EXE>\\..\\..\\..\\.."), Fichier(74, "coupe.bin", Gros, 0, "<EXE>", true),
                                   Fichier(75, "bon.bin", "BON", 10)}));
    serveur.InjectFault({"Fichier", {{"ID", "71"}, {"NoMorceau", "1"}}, FaultKind::Status, 404});
    serveur.InjectFault({"cdn", {{"ID", "74"}}, FaultKind::CutShort});
    auto m = Executer(Liste(Produit(2, {Config(1)})));
    EXPECT_EQ(m->EtatMAJ(), TEtatMAJManager::emmTermineEnEchec);
    // One file in error is enough to fail the whole product, even though bon.bin itself is ready.
    EXPECT_EQ(EtatDe(*m, 0), TEtatMiseAJour::emEchecAutre);
    TMiseAJour &maj = *m->InfosProduits()[0].MiseAJour;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(maj.FichierMAJ(i)->EtatFichier(), TEtatFichier::efErreur) << i;
    EXPECT_EQ(maj.FichierMAJ(4)->EtatFichier(), TEtatFichier::efADeployer);
    std::vector<std::string> demandes;
    for (const auto &r : serveur.Requests("Fichier"))
        demandes.push_back(r.Params.at("ID") + "/" + r.Params.at("NoMorceau"));
    // File 71 stops at its refused chunk 1, so chunk 2 is not requested. Files 72 and 73 are
    // refused before any request, 74 goes through the CDN, and the three bytes of 75 fit in one
    // chunk of 10.
    EXPECT_EQ(demandes, (std::vector<std::string>{"71/0", "71/1", "75/0"}));
    const QString journal = Journal();
    EXPECT_TRUE(journal.contains(";1;0;" + OrdreInstallation()[2] + ";-1;Erreur lors du téléchargement du fichier <EXE>\\manque.bin\r\n"));
    // The reason for the refusal follows on its own line, directly after the message naming the
    // file.
    EXPECT_TRUE(journal.contains(";1;0;" + OrdreInstallation()[2] +
                                 ";-1;Erreur lors du téléchargement du fichier <EXE>\\..\\..\\..\\..\\evade.bin\r\n"
                                 "Chemin refusé : il sort du dossier de téléchargement.\r\n"));
    EXPECT_TRUE(journal.contains(";-1;Erreur lors du téléchargement de la mise à jour\r\n"));
    // Nothing was written outside the download folder, nor for the failed files.
    EXPECT_FALSE(QFileInfo::exists(QDir::cleanPath(m->DossierTelechargement() + "../../../evade.bin")));
    const QString exe = m->DossierTelechargement() + m->InfosProduits()[0].CodeApplication + "/EXE/";
    EXPECT_FALSE(QFileInfo::exists(exe + "manque.bin"));
    EXPECT_FALSE(QFileInfo::exists(exe + "coupe.bin"));
    EXPECT_TRUE(QFileInfo::exists(exe + "bon.bin"));
}

// A file is streamed under a temporary name and put in place only once whole: a transfer
// that fails after some of its bytes were written leaves nothing of them.
TEST_F(MAJManagerTest, AFailedDownloadLeavesNoPartOfItBehind)
{
    serveur.AddDelivery(Livraison(2, 3,
                                  {Fichier(81, "morceaux.bin", Gros, 1000), Fichier(82, "cdn.bin", Gros, 0, "<EXE>", true),
                                   Fichier(83, "bon.bin", Gros, 0, "<EXE>", true)}));
    // The last of three chunks fails, after the first two have brought 2000 bytes, so there is a
    // partial file to remove.
    serveur.InjectFault({"Fichier", {{"ID", "81"}, {"NoMorceau", "2"}}, FaultKind::Status, 404});
    serveur.InjectFault({"cdn", {{"ID", "82"}}, FaultKind::CutShort});
    auto m = Executer(Liste(Produit(2, {Config(1)})));
    EXPECT_EQ(EtatDe(*m, 0), TEtatMiseAJour::emEchecAutre);
    const QString exe = m->DossierTelechargement() + m->InfosProduits()[0].CodeApplication + "/EXE/";
    // Hidden and system files are listed too, so a leftover temporary file would show up whatever
    // its attributes.
    EXPECT_EQ(QDir(exe).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"bon.bin"});
    EXPECT_EQ(rtl::ReadWholeFile(exe + "bon.bin"), Gros);
}

// A delivery that names one file more than once: the later entries find what the earlier
// ones wrote in this run, in a folder this run made, as they find a file of an earlier run.
TEST_F(MAJManagerTest, AFileNamedTwiceInOneDeliveryIsFoundByItsSecondEntry)
{
    // Entry 91 is fetched; 92 has the same content, finds the file valid and is skipped; 93
    // expects "autre", finds the file invalid, removes it and fetches its own. Entry 94 writes
    // vide.bin, and 95, which has no content, removes it without a request.
    serveur.AddDelivery(Livraison(2, 3,
                                  {Fichier(91, "double.bin", Gros, 0, "<EXE>\\Neuf", true),
                                   Fichier(92, "double.bin", Gros, 0, "<EXE>\\Neuf", true),
                                   Fichier(93, "double.bin", "autre", 0, "<EXE>\\Neuf", true),
                                   Fichier(94, "vide.bin", "plein", 0, "<EXE>\\Neuf", true),
                                   Fichier(95, "vide.bin", {}, 0, "<EXE>\\Neuf", true)}));
    auto m = Executer(Liste(Produit(2, {Config(1)})));
    EXPECT_EQ(EtatDe(*m, 0), TEtatMiseAJour::emMAJPrete);
    std::vector<std::string> telecharges;
    for (const auto &r : serveur.Requests("cdn"))
        telecharges.push_back(r.Params.at("ID"));
    // 92 and 95 are missing from the requests: the first found a valid file, the second has
    // nothing to fetch.
    EXPECT_EQ(telecharges, (std::vector<std::string>{"91", "93", "94"}));
    const QString journal = Journal();
    EXPECT_EQ(journal.count("Fichier <EXE>\\Neuf\\double.bin déjà présent et valide."), 1);
    EXPECT_EQ(journal.count("Fichier <EXE>\\Neuf\\double.bin déjà présent et NON valide, suppression."), 1);
    const QString neuf = m->DossierTelechargement() + m->InfosProduits()[0].CodeApplication + "/EXE/Neuf/";
    // When entries disagree, the last one decides the content.
    EXPECT_EQ(rtl::ReadWholeFile(neuf + "double.bin"), "autre");
    EXPECT_FALSE(QFileInfo::exists(neuf + "vide.bin")) << "an empty entry removes what an earlier one wrote";
}

// Names, destinations and sizes come from the server: none may forge a journal line,
// create a file with control characters or overflow a computation.
TEST_F(MAJManagerTest, HostileDeliveriesFailTheirFileOrProduct)
{
    // This text has the shape of a complete journal line. Placed after a CR LF in a file name it
    // would read as an entry of its own if the name were logged as received.
    const QString forge = "2026/01/01-00:00:00:000;2;-1;ZCPT;0;Installation terminé";
    // Changes the announced size and leaves the content alone, so that the two can disagree.
    auto declare = [](zeltest::FakeFile f, qint64 taille) {
        f.TailleDeclaree = taille;
        return f;
    };
    // A control character shows up in the journal in escaped form, CR LF as \x0D\x0A, which keeps
    // the name on one line. Sizes are refused at the search: with a size of 2^63-1 and chunks of
    // 2^62, rounding the chunk count up by adding the two would overflow 64 bits. For g.bin, 20
    // announced bytes make one chunk of 30, and the 30 bytes received are too many. The CDN row
    // expects 0 because CDN transfers are not counted as Fichier requests.
    struct Cas {
        const char *nom;
        zeltest::FakeFile fichier;
        bool produitRefuse; // at the search, before anything is fetched
        QString texte;
        int requetes; // file requests made
    } cas[] = {
        {"CR LF dans le nom", Fichier(91, "a.bin\r\n" + forge, "A", 10), false,
         "Erreur lors du téléchargement du fichier <EXE>\\a.bin\\x0D\\x0A" + forge +
             "\r\nChemin refusé : il contient des caractères de contrôle.",
         0},
        {"contrôle dans la destination", Fichier(92, "b.bin", "B", 10, QString("<EXE>\\so") + QChar(1) + "us"), false,
         "Erreur lors du téléchargement du fichier <EXE>\\so\\x01us\\b.bin\r\nChemin refusé : il contient des caractères de contrôle.",
         0},
        {"tabulation dans le nom", Fichier(93, "c\t.bin", "C", 10), false, "Chemin refusé : il contient des caractères de contrôle.", 0},
        {"taille énorme et gros morceaux", declare(Fichier(94, "d.bin", "D", qint64(1) << 62), std::numeric_limits<qint64>::max()),
         true, "Échec de la recherche de mise à jour : taille du fichier <EXE>\\d.bin refusée : 9223372036854775807", 0},
        {"morceaux énormes", Fichier(95, "e.bin", "E", std::numeric_limits<qint64>::max()), true,
         "Échec de la recherche de mise à jour : taille des morceaux du fichier <EXE>\\e.bin refusée : 9223372036854775807", 0},
        {"taille négative", declare(Fichier(96, "f.bin", "F", 10), -5), true,
         "Échec de la recherche de mise à jour : taille du fichier <EXE>\\f.bin refusée : -5", 0},
        {"plus d'octets que déclarés", declare(Fichier(97, "g.bin", QByteArray(40, 'g'), 30), 20), false,
         "Erreur lors du téléchargement du fichier <EXE>\\g.bin\r\n", 1},
        {"plus d'octets que déclarés par le CDN", declare(Fichier(98, "h.bin", QByteArray(300000, 'h'), 0, "<EXE>", true), 20),
         false, "Erreur lors du téléchargement du fichier <EXE>\\h.bin\r\n", 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TearDown();
        SetUp();
        // A server for each row starts without requests or earlier deliveries, so the counts below
        // need no clearing.
        zeltest::FakeUpdateServer local;
        local.AddChannel("PROD");
        local.AddDelivery(Livraison(2, 3, {c.fichier}));
        URLServeurMAJ = local.BaseUrl();
        auto m = Executer(Liste(Produit(2, {Config(1)})));
        // The global goes back to the fixture's server before the checks, as the local one
        // disappears at the end of this pass.
        URLServeurMAJ = serveur.BaseUrl();
        EXPECT_EQ(m->EtatMAJ(), TEtatMAJManager::emmTermineEnEchec);
        EXPECT_EQ(EtatDe(*m, 0), TEtatMiseAJour::emEchecAutre);
        const QString journal = Journal();
        EXPECT_TRUE(journal.contains(c.texte)) << journal;
        // No line of the journal starts with the forged text.
        EXPECT_FALSE(journal.contains("\r\n" + forge)) << journal;
        EXPECT_EQ(local.Count("Fichier"), c.requetes);
        // A delivery refused at the search leaves no update attached to the product. One refused
        // at the download keeps it, with its file in error.
        if (c.produitRefuse) {
            EXPECT_EQ(m->InfosProduits()[0].MiseAJour, nullptr);
        } else {
            // Stops here if no update is attached, since the next line dereferences it.
            ASSERT_NE(m->InfosProduits()[0].MiseAJour, nullptr);
            EXPECT_EQ(m->InfosProduits()[0].MiseAJour->FichierMAJ(0)->EtatFichier(), TEtatFichier::efErreur);
        }
        // Nothing was written under a name with control characters.
        QDirIterator it(m->DossierTelechargement(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            EXPECT_FALSE(ContientCaracteresControle(it.next())) << it.filePath();
    }
}

TEST_F(MAJManagerTest, EveryPipeMessageRefreshesTheDisplayAnInvalidOneToo)
{
    auto m = TGlobalMAJManager::New<ManagerDeTest>(ArrayStructInfoMAJ{});
    // The function handed over captures the local m by reference, so it must be withdrawn before
    // this test returns.
    DefinirAccesMAJManager([&] { return static_cast<TGlobalMAJManager *>(m.get()); });
    const QString nom = m->GetNomServeurPipe();
    // The pipe is opened in the background; a message sent before it listens would have no
    // receiver.
    ASSERT_TRUE(Attendre([&] { return zeltest::PipeListening(nom); }));
    // The first text has no known form, the second starts like an installation result but has an
    // unusable body. Both must still lead to a display refresh.
    for (const QString &message : {QStringLiteral("n'importe quoi"), QStringLiteral("INSTALL?pas un résultat")}) {
        // The count is taken before sending, since the refresh may come at any moment afterwards.
        const int avant = m->Affichages;
        ASSERT_TRUE(EnvoyerMessagePipe(nom, message));
        EXPECT_TRUE(Attendre([&] { return m->Affichages > avant; }, 10000)) << message;
    }
    // The manager goes first and the access function second, so that the function is still in
    // place while the manager shuts down.
    m.reset();
    DefinirAccesMAJManager(nullptr);
}

TEST_F(MAJManagerTest, OfflineSource)
{
    const QString source = zeltest::SandboxRoot() + "/horsligne";
    // What an earlier run left in the source folder would otherwise mix with the deliveries
    // written below.
    QDir(source).removeRecursively();
    auto a = Livraison(2, 3, {Fichier(81, "a.bin", "AAAA"), Fichier(82, "Doc\\", {})});
    a.Fichiers[0].Destination = "<EXE>\\sous";
    auto commun = Livraison(1, 2, {Fichier(83, "c.ini", "[C]")});
    auto b = Livraison(3, 4, {Fichier(84, "b.bin", "BBBB")});
    auto p2 = Produit(2, {Config(1)}), p1 = Produit(1, {Config(2)}), p3 = Produit(3, {Config(1)}), p5 = Produit(5, {Config(1)});
    // The source is written before the products are moved into the list, while their codes can
    // still be read from these variables. Product 5 is left out on purpose.
    serveur.WriteOfflineSource(source, p2.CodeApplication, a);
    serveur.WriteOfflineSource(source, p1.CodeApplication, commun);
    serveur.WriteOfflineSource(source, p3.CodeApplication, b);
    // b's file on the source is not what its delivery says.
    QFile faux(source + "/" + p3.CodeApplication + "/b.bin");
    ASSERT_TRUE(faux.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Same length as "BBBB", so only the hash tells the two apart.
    faux.write("bbbb");
    faux.close();

    auto m = Executer(Liste(std::move(p2), std::move(p1), std::move(p3), std::move(p5)), source);
    // With an offline source the server is not contacted at all, not even for the channel check.
    EXPECT_EQ(serveur.Requests().size(), 0u);
    EXPECT_EQ(EtatDe(*m, 0), TEtatMiseAJour::emMAJPrete);
    // The common files are at 2, the version on the source, so there is nothing to install for
    // them alone.
    EXPECT_EQ(EtatDe(*m, 1), TEtatMiseAJour::emPasDeMAJ);
    EXPECT_TRUE(m->InfosProduits()[1].MiseAJour); // the common files' delivery is kept
    EXPECT_EQ(EtatDe(*m, 2), TEtatMiseAJour::emEchecAutre);
    // A product missing from the source does not hold back the others: product 2 was still
    // downloaded and is ready. A failed search, in the other tests, prevents the download.
    EXPECT_EQ(EtatDe(*m, 3), TEtatMiseAJour::emLogicielNonDisponible);
    EXPECT_EQ(m->EtatMAJ(), TEtatMAJManager::emmTermineEnEchec);
    const QString code = m->InfosProduits()[0].CodeApplication;
    EXPECT_EQ(rtl::ReadWholeFile(m->DossierTelechargement() + code + "/EXE/sous/a.bin"), "AAAA");
    const QString journal = Journal();
    EXPECT_TRUE(journal.contains("Logiciel non disponible"));
    // The two messages must follow each other: the copy is found invalid and removed, then the
    // source file is named as the cause, with the expected and the actual hash.
    EXPECT_TRUE(journal.contains(
        QStringLiteral("Fichier <EXE>\\b.bin déjà présent et NON valide, suppression.\r\nHash du fichier source (%1) faux. Attendu : %2 Trouvé : %3")
            .arg(source + "/" + m->InfosProduits()[2].CodeApplication + "/b.bin", zeltest::FakeUpdateServer::Md5Hex("BBBB"),
                 zeltest::FakeUpdateServer::Md5Hex("bbbb"))));
}

TEST_F(MAJManagerTest, SecondSearchRequestAndWrongStateRequestsAreDropped)
{
    // The delay of 200 ms keeps the first search busy while the second one is requested.
    serveur.InjectFault({"AccesCanal", {}, FaultKind::Delay, 0, 200});
    auto m = TGlobalMAJManager::New<ManagerDeTest>(ArrayStructInfoMAJ{});
    m->InfosProduits().push_back(Produit(2, {Config(1)}));
    m->StartRechercheMAJ();
    m->StartRechercheMAJ();
    ASSERT_TRUE(Attendre([&] { return m->EtatMAJ() == TEtatMAJManager::emmTermine; }));
    // Lets events still queued run, so that a second search waiting there would show up in the
    // count.
    QCoreApplication::processEvents();
    EXPECT_EQ(serveur.Count("AccesCanal"), 1);
    zeltest::RecordingUiServices ui;
    // Beeps are recorded here while this object lives, so the refusals can be counted.
    rtl::ScopedUiServices avecUi(ui);
    m->StartMiseAJourDesFichiers(); // beeps, posts nothing
    m->StartTelechargementDesFichiers();
    QCoreApplication::processEvents();
    EXPECT_EQ(m->Deploiements, 0);
    EXPECT_EQ(serveur.Count("Fichier"), 0);
    // Two requests in the wrong state make two calls, one for each refusal.
    ASSERT_EQ(ui.Calls().size(), 2);
    EXPECT_EQ(ui.Calls()[0].kind, zeltest::RecordingUiServices::Kind::Beep);
}

TEST_F(MAJManagerTest, AutomaticInstallPostsTheDeployment)
{
    serveur.AddDelivery(Livraison(2, 3, {Fichier(91, "a.bin", "A", 10)}));
    auto m = TGlobalMAJManager::New<ManagerDeTest>(ArrayStructInfoMAJ{});
    m->InfosProduits().push_back(Produit(2, {Config(1)}));
    m->InfosMAJ().Automatisation_Install = true;
    m->StartRechercheMAJ();
    // The deployment is requested through an event, so it is waited for instead of being read
    // straight after the download. The test manager counts it, and the state stays at ready.
    ASSERT_TRUE(Attendre([&] { return m->Deploiements == 1; }));
    EXPECT_EQ(m->EtatMAJ(), TEtatMAJManager::emmPretADeployer);
    // In automatic mode the deployment replaces the FinTelecharge notification seen in the first
    // test.
    EXPECT_TRUE(m->Notifications.isEmpty());
}

TEST_F(MAJManagerTest, DestructionWhileThreadsWorkDoesNotDeadlock)
{
    // Search: the thread sits in its request while the display is called often.
    serveur.InjectFault({"InfoMAJ", {}, FaultKind::Delay, 0, 300});
    {
        auto m = TGlobalMAJManager::New<ManagerDeTest>(ArrayStructInfoMAJ{});
        m->InfosProduits().push_back(Produit(2, {Config(1)}));
        m->InfosProduits().push_back(Produit(3, {Config(1)}));
        m->StartRechercheMAJ();
        ASSERT_TRUE(Attendre([&] {
            // The search thread changes the product states, so they are read under the lock they
            // share.
            std::lock_guard verrou(m->Produits().Verrou);
            return EtatDe(*m, 0) == TEtatMiseAJour::emRecuperationEnCours;
        }));
    }
    // Without this the delay on InfoMAJ would also slow the second half of the test.
    serveur.ClearFaults();
    // Download: many slow chunks, each preceded by a synchronised display call.
    serveur.AddDelivery(Livraison(2, 3, {Fichier(95, "lent.bin", Gros, 50)}));
    serveur.InjectFault({"Fichier", {}, FaultKind::Delay, 0, 20});
    auto m = TGlobalMAJManager::New<ManagerDeTest>(ArrayStructInfoMAJ{});
    m->InfosProduits().push_back(Produit(2, {Config(1)}));
    m->StartRechercheMAJ();
    ASSERT_TRUE(Attendre([&] { return serveur.Count("Fichier") >= 3; }));
    QDeadlineTimer limite(5000);
    m.reset();
    EXPECT_FALSE(limite.hasExpired());
    // Fewer than 50 requests shows that the transfer was given up, not run to its end by the
    // destructor.
    EXPECT_LT(serveur.Count("Fichier"), 50);
}

TEST_F(MAJManagerTest, SuspendedProductsAreTakenBackAfterASearchThatEndsDone)
{
    serveur.AddDelivery(Livraison(2, 3, {}));
    // The product is left as an earlier suspension would leave it: automatic installation on, and
    // delivery 3 as its target.
    auto suspendu = Produit(2, {Config(1)});
    suspendu.EtatInfoMAJ = TEtatMiseAJour::emMAJSuspendue;
    suspendu.Configurations[0].InstallAuto = true;
    suspendu.NumLivraisonCible = 3;
    auto m = TGlobalMAJManager::New<ManagerDeTest>(Liste(std::move(suspendu), Produit(3, {Config(5)})));
    m->StartRechercheMAJ();
    // First search: the suspended product is passed over and the search ends done, which
    // takes it back and searches again.
    ASSERT_TRUE(Attendre([&] { return serveur.Count("AccesCanal") == 2 && EtatStable(m->EtatMAJ()) &&
                                      m->EtatMAJ() != TEtatMAJManager::emmEnAttente; }));
    ASSERT_TRUE(Attendre([&] { return m->EtatMAJ() == TEtatMAJManager::emmPretADeployer; }));
    const auto demandes = serveur.Requests("InfoMAJ");
    // The first request is product 3 alone, in the search that passes over the suspended product.
    // The second search then asks for product 2 with its target, and for product 3 again without
    // one.
    ASSERT_EQ(demandes.size(), 3u);
    EXPECT_EQ(demandes[0].Params.at("logiciel"), GuidDe(3).toStdString());
    EXPECT_EQ(demandes[1].Params.at("logiciel"), GuidDe(2).toStdString());
    EXPECT_EQ(demandes[1].Params.at("versioncible"), "3");
    EXPECT_EQ(demandes[2].Params.count("versioncible"), 0u);
    // Taking the product back switches off its automatic installation, so the run stops at ready
    // and does not go on to deploy.
    EXPECT_FALSE(m->InfosProduits()[0].Configurations[0].InstallAuto);
    EXPECT_EQ(m->ToutTermine, 0); // a product was suspended at the first end
}

TEST_F(MAJManagerTest, DownloadFolderKeepsItsFirstChannel)
{
    auto m = TGlobalMAJManager::New<ManagerDeTest>(ArrayStructInfoMAJ{});
    m->InfosMAJ().CanalDistribution = "BETA";
    // The first call fixes the folder for the life of the manager. Changing the channel afterwards
    // must not move it, or files already downloaded would be looked for elsewhere.
    const QString dossier = m->DossierTelechargement();
    EXPECT_TRUE(dossier.endsWith("/MAJZEL/BETA/"));
    m->InfosMAJ().CanalDistribution = "PROD";
    EXPECT_EQ(m->DossierTelechargement(), dossier);
    // A new manager is needed, since the previous one holds on to its BETA folder. An empty
    // channel falls back to PROD.
    m = TGlobalMAJManager::New<ManagerDeTest>(ArrayStructInfoMAJ{});
    m->InfosMAJ().CanalDistribution.clear();
    EXPECT_TRUE(m->DossierTelechargement().endsWith("/MAJZEL/PROD/"));
}

TEST_F(MAJManagerTest, CorruptedDownloadIsFetchedAgainByTheNextRun)
{
    serveur.AddDelivery(Livraison(2, 3, {Fichier(97, "a.bin", "ABCDEFGH", 4)}));
    // One byte of the first chunk is altered while the length stays right, so the transfer itself
    // looks complete. The fault is spent after one use, and the second run receives the true
    // content.
    serveur.InjectFault({"Fichier", {{"ID", "97"}, {"NoMorceau", "0"}}, FaultKind::CorruptByte, 0, 0, 1});
    auto m = Executer(Liste(Produit(2, {Config(1)})));
    // Fresh files are checked by the deployer, not here.
    EXPECT_EQ(m->EtatMAJ(), TEtatMAJManager::emmPretADeployer);
    const QString fichier = m->InfosProduits()[0].MiseAJour->FichierMAJ(0)->FichierTemp();
    EXPECT_NE(rtl::ReadWholeFile(fichier), "ABCDEFGH");
    m.reset();
    m = Executer(Liste(Produit(2, {Config(1)})));
    EXPECT_EQ(rtl::ReadWholeFile(fichier), "ABCDEFGH");
    EXPECT_TRUE(Journal().contains("Fichier <EXE>\\a.bin déjà présent et NON valide, suppression."));
    // Eight bytes in chunks of 4 make two requests per run. The second run fetches both chunks
    // again, not just the damaged one.
    EXPECT_EQ(serveur.Count("Fichier"), 4);
}

TEST_F(MAJManagerTest, SearchThatEndsEarlyLeavesItsProductCancelled)
{
    serveur.AddDelivery(Livraison(2, 3, {}));
    auto m = TGlobalMAJManager::New<ManagerDeTest>(Liste(Produit(2, {Config(1)}), Produit(3, {Config(1)})));
    // Makes the search break off while it is working on the first product, before its request is
    // sent.
    m->LeverPendantRecherche = true;
    m->StartRechercheMAJ();
    // The manager ends in the state it started from, so the test first waits to see it leave
    // emmEnAttente and then waits for it to settle.
    ASSERT_TRUE(Attendre([&] { return m->EtatMAJ() != TEtatMAJManager::emmEnAttente; }));
    ASSERT_TRUE(Attendre([&] { return EtatStable(m->EtatMAJ()); }));
    EXPECT_EQ(m->EtatMAJ(), TEtatMAJManager::emmEnAttente);
    // The product being worked on is marked cancelled instead of staying in progress; the next one
    // was not reached and is still to be done.
    EXPECT_EQ(EtatDe(*m, 0), TEtatMiseAJour::emRecuperationAnnule);
    EXPECT_EQ(EtatDe(*m, 1), TEtatMiseAJour::emRecuperationAFaire);
    EXPECT_EQ(serveur.Count("InfoMAJ"), 0);
    // The manager takes a new search once the thread is released.
    m->LeverPendantRecherche = false;
    QCoreApplication::processEvents();
    m->StartRechercheMAJ();
    // Reaching ready proves that the cancelled product is searched again, as product 2 is the one
    // with a delivery.
    ASSERT_TRUE(Attendre([&] { return m->EtatMAJ() == TEtatMAJManager::emmPretADeployer; }));
}

TEST_F(MAJManagerTest, UnreadableOfflineSourceFailsItsProductOnly)
{
    const QString source = zeltest::SandboxRoot() + "/horsligne-illisible";
    QDir(source).removeRecursively();
    auto p2 = Produit(2, {Config(1)}), p3 = Produit(3, {Config(1)});
    QDir().mkpath(source);
    // The delivery description is looked up as the product's code followed by .JSON. A file that
    // exists but cannot be parsed is a failure of the product, unlike a missing one, which means
    // that the software is not available.
    QFile illisible(source + "/" + p2.CodeApplication + ".JSON");
    ASSERT_TRUE(illisible.open(QIODevice::WriteOnly));
    illisible.write("{pas du json");
    illisible.close();
    serveur.WriteOfflineSource(source, p3.CodeApplication, Livraison(3, 4, {}));
    auto m = Executer(Liste(std::move(p2), std::move(p3)), source);
    EXPECT_EQ(EtatDe(*m, 0), TEtatMiseAJour::emEchecAutre);
    // The update of product 3 is found but not prepared: as with the server, a failed search stops
    // the run before the download.
    EXPECT_EQ(EtatDe(*m, 1), TEtatMiseAJour::emMAJDispo);
    EXPECT_EQ(m->EtatMAJ(), TEtatMAJManager::emmTermineEnEchec);
    EXPECT_TRUE(Journal().contains(";0;0;" + OrdreInstallation()[2] + ";-1;Échec de la recherche de mise à jour : "));
}
