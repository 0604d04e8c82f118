/*
 * Runs the updater against real files and checks what it leaves on disk, in the registry, in the
 * journal and in the message it sends. A test builds a Livraison, adds files as name, installed
 * content and delivered content, adjusts the delivery where needed, then calls deployer, which
 * hands back the outcome as a Resultat. The expectations then compare the installed files with the
 * old or new contents, and look at the backup folder, the manifest and the journal. Several tests
 * count journal lines, so they rely on the journal starting afresh with each Livraison.
 */
#include "installer/DeployerMAJ.h"

#include "foundation/GlobalFichierZEL.h"
#include "foundation/GlobalRegistre.h"
#include "installer/ProtocoleCommGestionMAJ.h"
#include "platform/rtl/IniFiles.h"
#include "tests/installer/attendre.h"
#include "tests/installer/livraison_fixture.h"
#include "tests/support/peer_process.h"

#include <QDate>
#include <QDateTime>
#include <QDirIterator>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace zeltest;

namespace {

// Given to the updater in deployer and expected again by decoder in the message that comes back.
const QUuid Produit = QUuid::fromString(QStringLiteral("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"));

// The result and the error code are separate: a run can fail with ok false while erreur stays at
// edDeploiementOk, as the failed backup test expects. Tests that care about the cause have to
// check both.
struct Resultat {
    bool ok = false;
    TErreurDeploiement erreur = TErreurDeploiement::edDeploiementOk;
    QStringList messages;
};

// Runs one deployment as product "Compta", configuration 2. The optional copy function replaces
// the updater's copy step, which lets a test fail one file or change the disk in the middle of a
// run.
Resultat deployer(Livraison &l, TCopieFichier copie = nullptr, const QStringList &racines = {})
{
    // Declared before the updater because the message callback keeps a reference to it; locals are
    // destroyed in reverse order, so r outlives metteur.
    Resultat r;
    TMetteurAJour metteur(QStringLiteral("Compta"), Produit, 2, QString());
    metteur.SetEnvoiMessagePipe([&r](const QString &m) { r.messages << m; });
    if (copie)
        metteur.SetCopieFichier(copie);
    // Set even when empty. An empty list does not lift the limits: a destination outside the
    // delivery's folders is still refused without any root.
    metteur.SetRacinesAutorisees(racines);
    r.ok = metteur.EffectuerMiseAJour(l.maj.get(), l.source, false, r.erreur);
    return r;
}

// The decoded install message. In these tests erreur is 1 after a deployment that ended in
// edVerrou and 0 after an invalid download, so 0 alone does not mean success; succes tells that.
struct Message {
    bool valide, succes;
    std::int32_t config, version, commun, offline, erreur;
};
Message decoder(const QString &texte)
{
    // Zeroed first, so the fields hold defined values even if decoding stops early.
    Message m{};
    QUuid guid;
    m.valide = DecoderMessageInstall(texte, guid, m.config, m.version, m.commun, m.offline, m.succes, m.erreur);
    // A non-fatal expectation, so the caller still receives the message and can go on checking it.
    EXPECT_EQ(guid, Produit);
    return m;
}

// Returns bare folder names, which callers must prefix with l.source. The pattern contains the
// product name set in deployer, so backups of another product, such as BackUp_Autre-..., are not
// counted.
QStringList dossiersBackup(const Livraison &l)
{
    return QDir(l.source).entryList({QStringLiteral("BackUp_Compta-*")}, QDir::Dirs);
}

// The copies prepared beside the targets that a deployment left behind.
QStringList copiesRestantes(const QString &dossier)
{
    // Hidden files are included so that a copy whose name starts with a dot is found too. A folder
    // that does not exist also gives an empty list.
    QStringList restes;
    QDirIterator it(dossier, {QStringLiteral("*.zelcopy.*")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        restes << it.next();
    return restes;
}

// Follows a full installation through its outputs: a replaced program, a new file and a replaced
// library in a sub-folder, then the backup, manifest, registry, INI, message and journal.
TEST(Deployeur, InstallationWithBackupManifestAndUninstallEntry)
{
    // The trial's name matters here: it comes back as the last part of the uninstall key checked
    // below.
    Livraison l(QStringLiteral("installation"));
    l.Ajouter({QStringLiteral("ZCPT.exe"), QByteArray("ancien programme"), QByteArray("nouveau programme")});
    // No installed content makes this a new file, so the backup must not contain it.
    l.Ajouter({QStringLiteral("aide/guide.txt"), std::nullopt, QByteArray("guide")});
    l.Ajouter({QStringLiteral("lib/z.so"), QByteArray("ancienne bibliothèque"), QByteArray("nouvelle")});
    const Resultat r = deployer(l);
    ASSERT_TRUE(r.ok);
    l.VerifierContenus(true);
    EXPECT_EQ(copiesRestantes(QFileInfo(l.Installe(QStringLiteral("ZCPT.exe"))).absolutePath()), QStringList());

    // One backup folder mirroring the download folder, holding the replaced originals.
    const QStringList backups = dossiersBackup(l);
    // Fatal, because backups[0] is read just after and would be out of range on an empty list.
    ASSERT_EQ(backups.size(), 1);
    const QString backup = l.source + u'/' + backups[0];
    EXPECT_EQ(Lire(backup + QStringLiteral("/ZCPT.exe")), QByteArray("ancien programme"));
    EXPECT_EQ(Lire(backup + QStringLiteral("/lib/z.so")), QByteArray("ancienne bibliothèque"));
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral("/aide/guide.txt")));

    // The manifest is compressed and lists every file, itself included, sorted.
    EXPECT_EQ(Lire(l.maj->FichierDat()).left(1), QByteArray("x"));
    TFichierInfos dat;
    ASSERT_TRUE(dat.OuvrirFichier(l.maj->FichierDat()));
    TFichierApp &fic = dat.Fic();
    // The expected order ignores case: by character code "ZCPT.exe" would come before
    // "aide/guide.txt", since Z is 0x5A and a is 0x61.
    const QStringList attendus{l.Installe(QStringLiteral("aide/guide.txt")), l.Installe(QStringLiteral("lib/z.so")),
                               l.maj->FichierDat(), l.Installe(QStringLiteral("ZCPT.exe"))};
    // Four entries, numbered Fichier0 to Fichier3. The count is checked first so that a longer
    // list cannot pass unnoticed.
    ASSERT_EQ(fic.ReadInteger(QStringLiteral("Fichier"), QStringLiteral("NbFichier"), 0), attendus.size());
    for (int i = 0; i < attendus.size(); ++i)
        EXPECT_EQ(fic.ReadString(QStringLiteral("Fichier"), QStringLiteral("Fichier%1").arg(i), QString()), attendus[i]);
    EXPECT_EQ(fic.ReadString(QStringLiteral("Logiciel"), QStringLiteral("CodeApplication"), QString()), QStringLiteral("ZCPT"));
    // The manifest stores the folder with a trailing slash, while InstallLocation in the registry
    // has none.
    EXPECT_EQ(fic.ReadString(QStringLiteral("Logiciel"), QStringLiteral("RepertoireInstallation"), QString()), l.app + u'/');
    const QString cle = QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\installation");
    EXPECT_EQ(fic.ReadString(QStringLiteral("Registre"), QStringLiteral("CleUninstall"), QString()), cle);
    dat.FermerFichier();

    TPersoRegistry registre;
    ASSERT_TRUE(registre.OpenKeyReadOnly(cle));
    EXPECT_EQ(registre.ReadString(QStringLiteral("DisplayName")), QStringLiteral("Comptabilité"));
    EXPECT_EQ(registre.ReadString(QStringLiteral("Publisher")), QStringLiteral("ZEL"));
    EXPECT_EQ(registre.ReadString(QStringLiteral("InstallLocation")), l.app);
    EXPECT_EQ(registre.ReadString(QStringLiteral("InstallDate")), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    // The quotes surround the path alone, so the /SILENT switch of the quiet form is added after
    // the closing quote.
    const QString exe = u'"' + l.app + QStringLiteral("/uninstall.exe\"");
    EXPECT_EQ(registre.ReadString(QStringLiteral("UninstallString")), exe);
    EXPECT_EQ(registre.ReadString(QStringLiteral("QuietUninstallString")), exe + QStringLiteral(" /SILENT"));
    EXPECT_FALSE(registre.ValueExists(QStringLiteral("EstimatedSize")));  // every file under 1 KB

    rtl::TMemIniFile ini(l.maj->FichierIni());
    // The version exists in two forms: 57 is the number, also sent in the message, and 5.7 is the
    // display name, also written to the journal.
    EXPECT_EQ(ini.ReadString(QStringLiteral("MiseAJour"), QStringLiteral("Version"), QString()), QStringLiteral("57"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("MiseAJour"), QStringLiteral("NomVersion"), QString()), QStringLiteral("5.7"));

    ASSERT_EQ(r.messages.size(), 1);
    const Message m = decoder(r.messages[0]);
    EXPECT_TRUE(m.valide);
    EXPECT_TRUE(m.succes);
    EXPECT_EQ(m.config, 2);
    EXPECT_EQ(m.version, 57);
    EXPECT_TRUE(LignesJournal().last().endsWith(QStringLiteral(";-1;ZCPT;2;Installation terminé. Nouvelle version : 5.7")));
}

// An INI already installed is merged rather than replaced. A key present on both sides takes the
// delivered value (Serveur becomes nouveau), a key known only to the installed file stays
// (Couleur=rouge), and new keys and sections are added.
TEST(Deployeur, UpdateMergesTheProductIniAndWritesNoUninstallEntry)
{
    Livraison l(QStringLiteral("fusion"));
    // The treatment type decides about the uninstall entry: with ttMAJ neither the registry key
    // nor the manifest's Registre section may appear.
    l.maj->SetTypeTraitement(TTypeTraitement::ttMAJ);
    l.Ajouter({QStringLiteral("ZCPT.ini"), QByteArray("[Options]\r\nCouleur=rouge\r\nServeur=ancien\r\n[Perso]\r\nNom=Dupont\r\n"),
               QByteArray("[Options]\r\nServeur=nouveau\r\nDelai=30\r\n[Neuve]\r\nCle=a=b\r\n")});
    ASSERT_TRUE(deployer(l).ok);
    rtl::TMemIniFile ini(l.Installe(QStringLiteral("ZCPT.ini")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Options"), QStringLiteral("Couleur"), QString()), QStringLiteral("rouge"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Options"), QStringLiteral("Serveur"), QString()), QStringLiteral("nouveau"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Options"), QStringLiteral("Delai"), QString()), QStringLiteral("30"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Perso"), QStringLiteral("Nom"), QString()), QStringLiteral("Dupont"));
    // The line splits at its first equals sign, so "Cle=a=b" gives the key Cle and the value
    // "a=b".
    EXPECT_EQ(ini.ReadString(QStringLiteral("Neuve"), QStringLiteral("Cle"), QString()), QStringLiteral("a=b"));

    TFichierInfos dat;
    ASSERT_TRUE(dat.OuvrirFichier(l.maj->FichierDat()));
    EXPECT_FALSE(dat.Fic().SectionExists(QStringLiteral("Registre")));
    dat.FermerFichier();
    TPersoRegistry registre;
    EXPECT_FALSE(registre.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\fusion")));
}

// The whole download is checked before anything is written: a.txt is valid, yet it must keep A1
// because its neighbours are not, and neither a backup nor a manifest appears.
TEST(Deployeur, InvalidDownloadChangesNothing)
{
    Livraison l(QStringLiteral("invalide"));
    l.Ajouter({QStringLiteral("a.txt"), QByteArray("A1"), QByteArray("A2")});
    l.Ajouter({QStringLiteral("b.txt"), QByteArray("B1"), QByteArray("B2")});
    l.Ajouter({QStringLiteral("c.txt"), QByteArray("C1"), QByteArray("C2")});
    // Indexes follow the order of the Ajouter calls: 1 is b.txt and 2 is c.txt.
    l.maj->FichierMAJ(1)->SetCleControle(QStringLiteral("00000000000000000000000000000000"));
    // The delivered c.txt has two bytes, so a stated size of 99 fails on size while its checksum
    // still matches.
    l.maj->FichierMAJ(2)->SetTailleFichier(99);
    const Resultat r = deployer(l);
    EXPECT_FALSE(r.ok);
    l.VerifierContenus(false);
    EXPECT_TRUE(dossiersBackup(l).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(l.maj->FichierDat()));
    const QStringList journal = LignesJournal();
    // One line for each invalid file and a closing summary: checking goes on after the first bad
    // file, so the journal names both.
    ASSERT_EQ(journal.size(), 3);
    EXPECT_TRUE(journal[0].endsWith(QStringLiteral("Erreur : fichier non valide : ") + l.source + QStringLiteral("/b.txt")));
    EXPECT_TRUE(journal[1].endsWith(QStringLiteral("Erreur : fichier non valide : ") + l.source + QStringLiteral("/c.txt")));
    EXPECT_TRUE(journal[2].endsWith(QStringLiteral("Erreur : au moins un fichier non valide.")));
    ASSERT_EQ(r.messages.size(), 1);
    const Message m = decoder(r.messages[0]);
    EXPECT_FALSE(m.succes);
    EXPECT_EQ(m.erreur, 0);
}

// c.bin fails after other files have been put in place, so the updater has to undo work already
// done and not just stop.
TEST(Deployeur, InjectedCopyFailureRestoresEveryFileByteForByte)
{
    Livraison l(QStringLiteral("echec"));
    // The explicit length of 10 covers eight characters, the NUL and the byte 1. Without it the
    // array would end at the NUL, and a restoration that cuts binary content there would go
    // unnoticed.
    l.Ajouter({QStringLiteral("a.bin"), QByteArray("ancien A\0\1", 10), QByteArray("nouveau A")});
    l.Ajouter({QStringLiteral("sous/b.bin"), QByteArray("ancien B"), QByteArray("nouveau B")});
    l.Ajouter({QStringLiteral("neuf.bin"), std::nullopt, QByteArray("neuf")});
    l.Ajouter({QStringLiteral("c.bin"), QByteArray("ancien C"), QByteArray("nouveau C")});
    l.Ajouter({QStringLiteral("d.bin"), QByteArray("ancien D"), QByteArray("nouveau D")});
    const QString echoue = l.Installe(QStringLiteral("c.bin"));
    const Resultat r = deployer(l, [&](const QString &s, const QString &c) {
        // The comparison comes first, so nothing is written to c.bin before the failure is
        // reported.
        return c != echoue && CopierFichier(s, c);
    });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.erreur, TErreurDeploiement::edVerrou);
    for (const char *nom : {"a.bin", "sous/b.bin", "c.bin", "d.bin"}) {
        // The search result is dereferenced unchecked, so each name in the list must have been
        // added above. neuf.bin cannot join the list: it has no old content to dereference.
        const auto &f = *std::find_if(l.fichiers.begin(), l.fichiers.end(), [&](auto &x) { return x.nom == QLatin1String(nom); });
        EXPECT_EQ(Lire(l.Installe(f.nom)), *f.ancien) << nom;
    }
    // Neither the failed file nor any other stays renamed.
    EXPECT_FALSE(QFileInfo::exists(l.Installe(QStringLiteral("c_AVANTMAJ.bin"))));
    // A file new to the configuration has no backup: it stays, and the journal says so.
    EXPECT_TRUE(QFileInfo::exists(l.Installe(QStringLiteral("neuf.bin"))));
    const QStringList journal = LignesJournal();
    EXPECT_TRUE(journal.filter(QStringLiteral("Erreur lors de la restauration du fichier")).size() == 1);
    EXPECT_TRUE(journal.filter(QStringLiteral("Impossible de mettre à jour car logiciel utilisé. Fichiers originaux restaurés.")).size() == 1);
    ASSERT_EQ(r.messages.size(), 1);
    EXPECT_EQ(decoder(r.messages[0]).erreur, 1);
    EXPECT_FALSE(QFileInfo::exists(l.maj->FichierDat()));
}

// Linux refuses to open a running executable for writing but lets it be renamed. The old program
// therefore moves aside, with the suffix placed before the extension (ZCPT.exe becomes
// ZCPT_AVANTMAJ.exe), and the new one takes its name.
TEST(Deployeur, FileOfARunningProgramIsKeptAsAvantMaj)
{
    Livraison l(QStringLiteral("verrou"));
    // Added without installed content because a real executable is copied there next, and
    // QFile::copy does not overwrite an existing file.
    l.Ajouter({QStringLiteral("ZCPT.exe"), std::nullopt, QByteArray("nouveau programme")});
    const QString exe = l.Installe(QStringLiteral("ZCPT.exe"));
    QFile::copy(PeerProgram(), exe);
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray ancien = Lire(exe);
    l.fichiers[0].ancien = ancien;
    auto enCours = StartPeer({QStringLiteral("sleep"), QStringLiteral("20000")}, {}, exe);
    // If the program were not running, the file would not be in use and the test would prove
    // nothing.
    ASSERT_EQ(enCours->state(), QProcess::Running);

    const Resultat r = deployer(l);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(Lire(exe), QByteArray("nouveau programme"));
    EXPECT_EQ(Lire(l.Installe(QStringLiteral("ZCPT_AVANTMAJ.exe"))), ancien);

    // The next update of the same running file cannot keep it again: the name is taken.
    Livraison l2(QStringLiteral("verrou2"));
    l2.Ajouter({QStringLiteral("ZCPT.exe"), std::nullopt, QByteArray("encore plus nouveau")});
    const QString exe2 = l2.Installe(QStringLiteral("ZCPT.exe"));
    QFile::copy(PeerProgram(), exe2);
    QFile::setPermissions(exe2, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Ecrire(l2.Installe(QStringLiteral("ZCPT_AVANTMAJ.exe")), QByteArray("copie plus ancienne"));
    auto enCours2 = StartPeer({QStringLiteral("sleep"), QStringLiteral("20000")}, {}, exe2);
    const Resultat r2 = deployer(l2);
    EXPECT_FALSE(r2.ok);
    EXPECT_EQ(r2.erreur, TErreurDeploiement::edVerrou);
    // exe2 is a copy of the same peer program as exe, so the bytes read from the first one serve
    // for both comparisons.
    EXPECT_EQ(Lire(exe2), ancien);
    EXPECT_EQ(Lire(l2.Installe(QStringLiteral("ZCPT_AVANTMAJ.exe"))), QByteArray("copie plus ancienne"));
    // Stopped only after the checks, since the files must stay in use during both deployments.
    enCours->kill();
    enCours2->kill();
    enCours->waitForFinished();
    enCours2->waitForFinished();
}

// Covers entries that do more than replace a file in place: a deletion, a deletion of something
// already absent, an empty folder and a move.
TEST(Deployeur, DeletionsFoldersAndMoves)
{
    Livraison l(QStringLiteral("suppression"));
    l.Ajouter({QStringLiteral("vieux.txt"), QByteArray("à supprimer"), std::nullopt});
    // Nothing installed and nothing delivered: deleting a missing file must not make the
    // deployment fail.
    l.Ajouter({QStringLiteral("absent.txt"), std::nullopt, std::nullopt});
    // The trailing backslash marks a folder, so no downloaded file, size or checksum is set.
    auto dossier = std::make_unique<TFichierMAJ>(9, 57, QStringLiteral("vide\\"), l.app, l.app);
    dossier->SetEtatFichier(TEtatFichier::efADeployer);
    l.maj->Add(std::move(dossier));
    // A file that moves from the program folder into a sub-folder.
    Ecrire(l.Installe(QStringLiteral("deplace.txt")), QByteArray("avant"));
    Ecrire(l.source + QStringLiteral("/deplace.txt"), QByteArray("après"));
    // The destination comes before the current location. When they differ, the new content goes to
    // the first and the old file is removed from the second.
    auto deplace = std::make_unique<TFichierMAJ>(10, 57, QStringLiteral("deplace.txt"), l.app + QStringLiteral("\\rangé"), l.app);
    deplace->SetFichierTemp(l.source + QStringLiteral("/deplace.txt"));
    // Size in bytes, not characters: "après" has five letters, but è takes two bytes in UTF-8.
    deplace->SetTailleFichier(6);
    deplace->SetCleControle(CalculerMD5Fichier(l.source + QStringLiteral("/deplace.txt")));
    l.maj->Add(std::move(deplace));

    ASSERT_TRUE(deployer(l).ok);
    EXPECT_FALSE(QFileInfo::exists(l.Installe(QStringLiteral("vieux.txt"))));
    EXPECT_FALSE(QFileInfo::exists(l.Installe(QStringLiteral("vide"))));  // created, then removed as empty
    EXPECT_FALSE(QFileInfo::exists(l.Installe(QStringLiteral("deplace.txt"))));
    EXPECT_EQ(Lire(l.Installe(QStringLiteral("rangé/deplace.txt"))), QByteArray("après"));
    // Deleted files go to the trash, not away.
    const QString corbeille = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash/files");
    // The wildcard allows for a trash that renames a file when its name is already taken.
    EXPECT_FALSE(QDir(corbeille).entryList({QStringLiteral("vieux*.txt")}).isEmpty());
}

TEST(Deployeur, SecondDeploymentKeepsOnlyTheNewestBackup)
{
    Livraison l(QStringLiteral("backups"));
    l.Ajouter({QStringLiteral("a.txt"), QByteArray("A1"), QByteArray("A2")});
    // The inner folder makes the old backup non-empty, so removing it has to be recursive.
    QDir().mkpath(l.source + QStringLiteral("/BackUp_Compta-200001010000/sous"));
    QDir().mkpath(l.source + QStringLiteral("/BackUp_Autre-200001010000"));
    ASSERT_TRUE(deployer(l).ok);
    const QStringList backups = dossiersBackup(l);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_NE(backups[0], QStringLiteral("BackUp_Compta-200001010000"));
    EXPECT_TRUE(QFileInfo::exists(l.source + QStringLiteral("/BackUp_Autre-200001010000")));
}

// Without a backup a file could not be restored, so it must keep its old content. The error stays
// edDeploiementOk because this failure is not a lock.
TEST(Deployeur, FailedBackupFailsTheFileBeforeItIsTouched)
{
    Livraison l(QStringLiteral("sauvegarde"));
    l.Ajouter({QStringLiteral("a.txt"), QByteArray("A1"), QByteArray("A2")});
    // A plain file where this minute's (or the next one's) backup folder would go.
    const QDateTime maintenant = QDateTime::currentDateTime();
    // Backup names stop at the minute. A test that starts at 10:41:59 may create its folder at
    // 10:42, so both names are blocked.
    for (const QDateTime &t : {maintenant, maintenant.addSecs(60)})
        Ecrire(l.source + QStringLiteral("/BackUp_Compta-") + t.toString(QStringLiteral("yyyyMMddHHmm")), "x");
    const Resultat r = deployer(l);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.erreur, TErreurDeploiement::edDeploiementOk);
    l.VerifierContenus(false);
    EXPECT_EQ(copiesRestantes(QFileInfo(l.Installe(QStringLiteral("a.txt"))).absolutePath()), QStringList());
    EXPECT_EQ(LignesJournal().filter(QStringLiteral("Erreur lors de la sauvegarde du fichier")).size(), 1);
}

// One refused destination must stop the whole delivery, including the valid a.txt that travels
// with it.
TEST(Deployeur, DestinationsOutsideTheConfigurationAreRefused)
{
    Livraison l(QStringLiteral("chemins"));
    const QString dehors = l.racine + QStringLiteral("/dehors.txt");
    Ecrire(dehors, "intact");
    l.Ajouter({QStringLiteral("a.txt"), QByteArray("A1"), QByteArray("A2")});
    // Each case: the destination and the allowed roots, from the trial's own folders.
    using Cas = std::function<std::pair<QString, QStringList>(const Livraison &)>;
    // The first two cases pass no roots, so the path itself must be refused. The others test the
    // root comparison: a parent of the root, a sibling whose name merely begins with the root's
    // text (app and appx), and a change of case.
    const Cas cas[] = {
        [](const Livraison &e) { return std::pair{e.app + QStringLiteral("\\..\\"), QStringList{}}; },
        [](const Livraison &) { return std::pair{QStringLiteral("relatif\\dossier"), QStringList{}}; },
        [](const Livraison &e) { return std::pair{e.racine, QStringList{e.app}}; },
        [](const Livraison &e) { return std::pair{e.app + QStringLiteral("x"), QStringList{e.app}}; },
        [](const Livraison &e) {  // the same name in another case is another folder
            const QFileInfo app(e.app);
            return std::pair{app.path() + u'/' + app.fileName().toUpper(), QStringList{e.app}};
        },
    };
    for (const Cas &c : cas) {
        Livraison essai(QStringLiteral("chemins-cas"));
        essai.Ajouter({QStringLiteral("a.txt"), QByteArray("A1"), QByteArray("A2")});
        const auto [destination, racines] = c(essai);
        // Borrows the valid download of a.txt with its true size and checksum, which leaves the
        // destination as the sole reason for refusal.
        auto f = std::make_unique<TFichierMAJ>(5, 57, QStringLiteral("dehors.txt"), destination, destination);
        f->SetFichierTemp(essai.source + QStringLiteral("/a.txt"));
        f->SetTailleFichier(2);
        f->SetCleControle(CalculerMD5Fichier(essai.source + QStringLiteral("/a.txt")));
        essai.maj->Add(std::move(f));
        const Resultat r = deployer(essai, nullptr, racines);
        EXPECT_FALSE(r.ok) << destination.toStdString();
        essai.VerifierContenus(false);
        EXPECT_FALSE(QFileInfo::exists(essai.racine + QStringLiteral("/dehors.txt")));
        EXPECT_EQ(LignesJournal().filter(QStringLiteral("Erreur : destination non autorisée : ")).size(), 1);
    }
    EXPECT_EQ(Lire(dehors), QByteArray("intact"));
    // A root given with a trailing slash must match just as one without it.
    EXPECT_TRUE(CheminAutorise(l.app + QStringLiteral("/sous/f"), {l.app + u'/'}));
    // The counterpart of the refusals: the same kind of delivery passes when its destination lies
    // within the allowed root.
    EXPECT_TRUE(deployer(l, nullptr, {l.app}).ok);
}

// When the INI is not beside the program, a small INI of the same name is written in the program
// folder, and its Application key holds the full path of the real one.
TEST(Deployeur, ProgramAndIniInDifferentFoldersGetARedirection)
{
    Livraison l(QStringLiteral("redirection"));
    l.maj->SetFichierIni(l.racine + QStringLiteral("/donnees/ZCPT.ini"));
    l.Ajouter({QStringLiteral("ZCPT.exe"), std::nullopt, QByteArray("programme")});
    l.Ajouter({QStringLiteral("uninstall.exe"), std::nullopt, QByteArray("désinstalleur")});
    ASSERT_TRUE(deployer(l).ok);
    EXPECT_EQ(l.maj->CheminExe(), l.Installe(QStringLiteral("ZCPT.exe")));
    const QString redirection = l.Installe(QStringLiteral("ZCPT.ini"));
    EXPECT_EQ(l.maj->FichierRedir(), redirection);
    rtl::TMemIniFile ini(redirection);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Repertoire"), QStringLiteral("Application"), QString()), l.maj->FichierIni());
    TFichierInfos dat;
    ASSERT_TRUE(dat.OuvrirFichier(l.maj->FichierDat()));
    QStringList listes;
    // A missing count reads as 0 and leaves the list empty, so the check below fails. The
    // redirection was not delivered as a file, yet the manifest must list it.
    for (int i = 0; i < dat.Fic().ReadInteger(QStringLiteral("Fichier"), QStringLiteral("NbFichier"), 0); ++i)
        listes << dat.Fic().ReadString(QStringLiteral("Fichier"), QStringLiteral("Fichier%1").arg(i), QString());
    EXPECT_TRUE(listes.contains(redirection));
    dat.FermerFichier();
    // The version keys go to the product's INI, not to the redirection.
    EXPECT_TRUE(QFileInfo::exists(l.maj->FichierIni()));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Hostile downloads and deliveries: the download folder may belong to the user while the
// deployment runs as root, and the delivery's texts come from the server.

TEST(DeployeurHostile, AFileSwappedAfterItsCheckIsNotWhatGetsInstalled)
{
    // The bytes that were checked must be the bytes installed. The copy step therefore has to read
    // from something other than the download path, which by then holds different content.
    Livraison l(QStringLiteral("echange"));
    l.Ajouter({QStringLiteral("ZCPT.exe"), QByteArray("ancien"), QByteArray("programme livré")});
    const QString telecharge = l.maj->FichierMAJ(0)->FichierTemp();
    // The copy step stands for "later": the user swaps the downloaded file by then.
    const Resultat r = deployer(l, [&](const QString &s, const QString &c) {
        // Removing before writing puts a new file under the old name instead of changing the
        // existing one in place.
        QFile::remove(telecharge);
        Ecrire(telecharge, QByteArray("programme de l'attaquant"));
        return CopierFichier(s, c);
    });
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(Lire(l.Installe(QStringLiteral("ZCPT.exe"))), QByteArray("programme livré"));
}

// Delivered permissions must not be carried over as they are. One file is new and the other
// replaces an installed one, so both routes are covered.
TEST(DeployeurHostile, InstalledFilesNeverCarrySetIdOrWorldWriteBits)
{
    Livraison l(QStringLiteral("modes"));
    l.Ajouter({QStringLiteral("ZCPT.exe"), std::nullopt, QByteArray("programme")});
    l.Ajouter({QStringLiteral("lib/z.so"), QByteArray("ancienne"), QByteArray("nouvelle")});
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(chmod(QFile::encodeName(l.maj->FichierMAJ(i)->FichierTemp()).constData(), 07777), 0);
    ASSERT_TRUE(deployer(l).ok);
    for (const char *nom : {"ZCPT.exe", "lib/z.so"}) {
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(l.Installe(QLatin1String(nom))).constData(), &st), 0) << nom;
        // 07002 selects set-user-ID, set-group-ID, sticky and write for others. A mode of 0755
        // gives 0 and passes; 0777 would give 2 and fail.
        EXPECT_EQ(st.st_mode & 07002, 0u) << nom;
    }
}

// A source must be a regular file. Both entries are refused and reported, and the installed
// contents stay as they were.
TEST(DeployeurHostile, LinksAndOtherKindsOfFilesAreRefusedAsSources)
{
    Livraison l(QStringLiteral("liens"));
    l.Ajouter({QStringLiteral("a.txt"), QByteArray("A1"), QByteArray("A2")});
    l.Ajouter({QStringLiteral("b.txt"), QByteArray("B1"), QByteArray("B2")});
    // Same content behind a link: its size and MD5 would pass a check by path.
    const QString a = l.maj->FichierMAJ(0)->FichierTemp(), b = l.maj->FichierMAJ(1)->FichierTemp();
    ASSERT_TRUE(QFile::rename(a, a + QStringLiteral(".vrai")));
    ASSERT_EQ(symlink(QFile::encodeName(a + QStringLiteral(".vrai")).constData(), QFile::encodeName(a).constData()), 0);
    QFile::remove(b);
    // Opening a FIFO for reading normally waits for a writer, and none exists here, so the updater
    // must reject it without blocking.
    ASSERT_EQ(mkfifo(QFile::encodeName(b).constData(), 0600), 0);
    const Resultat r = deployer(l);
    EXPECT_FALSE(r.ok);
    l.VerifierContenus(false);
    const QStringList journal = LignesJournal();
    EXPECT_EQ(journal.filter(QStringLiteral("Erreur : fichier non valide : ") + a).size(), 1);
    EXPECT_EQ(journal.filter(QStringLiteral("Erreur : fichier non valide : ") + b).size(), 1);
    EXPECT_EQ(copiesRestantes(l.app), QStringList());
}

// The caller's roots can narrow the delivery's own folders but not widen them: even "/" does not
// open the neighbouring folder.
TEST(DeployeurHostile, DestinationsStayInTheDeliverysOwnFoldersWhateverTheCallerAllows)
{
    struct Cas {
        const char *nom;
        QStringList racines;
    };
    for (const Cas &cas : {Cas{"sans", {}}, Cas{"racine", {QStringLiteral("/")}}}) {
        Livraison l(QStringLiteral("confine-") + QLatin1String(cas.nom));
        l.Ajouter({QStringLiteral("a.txt"), QByteArray("A1"), QByteArray("A2")});
        const QString ailleurs = l.racine + QStringLiteral("/ailleurs");
        l.maj->FichierMAJ(0)->SetDestination(ailleurs);
        // Both paths are changed together, so the entry is not a move out of the program folder.
        l.maj->FichierMAJ(0)->SetEmplacementActuel(ailleurs);
        const Resultat r = deployer(l, nullptr, cas.racines);
        EXPECT_FALSE(r.ok) << cas.nom;
        EXPECT_FALSE(QFileInfo::exists(ailleurs)) << cas.nom;
        EXPECT_EQ(LignesJournal().filter(QStringLiteral("Erreur : destination non autorisée : ") + ailleurs).size(), 1)
            << cas.nom;
        ASSERT_EQ(r.messages.size(), 1);
        EXPECT_FALSE(decoder(r.messages[0]).succes);
    }
}

TEST(DeployeurHostile, AServerCodeWithALineBreakDoesNotRewriteTheManifest)
{
    Livraison l(QStringLiteral("code"));
    l.Ajouter({QStringLiteral("a.txt"), std::nullopt, QByteArray("A")});
    // Written as it stands into the manifest, this value would end its own line and open a second
    // [Fichier] section with a file list of its own. The whole delivery is refused before a.txt or
    // the manifest is written.
    l.maj->SetCodeAppCourt(QStringLiteral("ZCPT\r\n[Fichier]\r\nNbFichier=1\r\nFichier0=/home/autre/.bashrc"));
    const Resultat r = deployer(l);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(QFileInfo::exists(l.Installe(QStringLiteral("a.txt"))));
    EXPECT_FALSE(QFileInfo::exists(l.maj->FichierDat()));
    EXPECT_EQ(LignesJournal().filter(QStringLiteral("Livraison refusée : le champ \"codeAppli\"")).size(), 1);
}

// A backup is compared with what was saved before it is restored. a.bin is already replaced when
// its backup changes, so putting that back would install foreign content; the updater logs a
// restoration error instead.
TEST(DeployeurHostile, ABackupChangedDuringTheDeploymentIsNotPutBack)
{
    Livraison l(QStringLiteral("sauvegarde"));
    l.Ajouter({QStringLiteral("a.bin"), QByteArray("ancien A"), QByteArray("nouveau A")});
    l.Ajouter({QStringLiteral("c.bin"), QByteArray("ancien C"), QByteArray("nouveau C")});
    const QString echoue = l.Installe(QStringLiteral("c.bin"));
    const Resultat r = deployer(l, [&](const QString &s, const QString &c) {
        if (c != echoue)
            return CopierFichier(s, c);
        // Meanwhile the user rewrites a backup in the download folder.
        for (const QString &dossier : dossiersBackup(l))
            Ecrire(l.source + u'/' + dossier + QStringLiteral("/a.bin"), QByteArray("contenu de l'attaquant"));
        // The failure comes after the backup has been rewritten, so the restoration it triggers
        // meets the changed content.
        return false;
    });
    EXPECT_FALSE(r.ok);
    // Only the foreign content is ruled out; what a.bin holds after the failed restoration is left
    // open.
    EXPECT_NE(Lire(l.Installe(QStringLiteral("a.bin"))), QByteArray("contenu de l'attaquant"));
    EXPECT_EQ(Lire(l.Installe(QStringLiteral("c.bin"))), QByteArray("ancien C"));
    EXPECT_EQ(LignesJournal().filter(QStringLiteral("Erreur lors de la restauration du fichier")).size(), 1);
}
