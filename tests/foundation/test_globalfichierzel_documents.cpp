// Document files on disk: reading plain and compressed files, the opening checks and their
// warnings, the save sequence and its copies, safe replacement, the reading thread.
#include "foundation/GlobalFichierZEL.h"

#include "foundation/GlobalAppQuorlin.h"
#include "foundation/GlobalFenetres.h"
#include "foundation/GlobalTypes.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/LastError.h"
#include "platform/rtl/Streams.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/peer_process.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Compared whole with the recorded box text, so a change of wording, accent or spacing in the
// application makes the extension test fail.
const QString kExtension = QStringLiteral("L'extension de ce fichier n'est pas compatible avec l'action demandée !");
const QString kVersion = QStringLiteral("Vous ne pouvez pas utiliser ce dossier avec cette version de l'application. "
                                        "Vous devez mettre à jour l'application pour l'utiliser !");

// Reads raw bytes, so line ends and encodings are compared exactly. A file that cannot be opened
// gives "<absent>", which keeps it apart from an empty file, for which the result is "".
QByteArray lire(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

void ecrire(const QString &path, const QByteArray &octets)
{
    // The fatal assertion leaves this helper only. The calling test goes on, and its later checks
    // then fail on the content.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(octets);
}

QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(ZEL_TEST_DATA "/documents/") + name);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// A kind of document as the suite's applications derive them.
class TDocument : public TFichierInfos {
public:
    // The two versions decide the checks and the migration copy. With the defaults, a file
    // recording VersionFichier=2 is too new; with (3, 3) the same file is old and is due a copy at
    // its next save.
    explicit TDocument(int version = 1, int necessitantSauvegarde = 0)
    {
        FExtDossier = "zel";
        FExtModele = "mzel";
        FExtAncienModele = "mod";
        FVersionFichierApplication = version;
        FVersionFichierNecessitantSauvegarde = necessitantSauvegarde;
    }
    QString Nom;
    int Lectures = 0;
    // Taken inside LireFichierComplet, since the busy cursor is closed again by the time the
    // opening returns.
    bool SablierPendantLecture = false;
    // Runs at the start of EcrireFichierComplet, before a section is written. It can throw to make
    // the building of the content fail, or change Nom, which is written afterwards.
    std::function<void()> PendantEcriture;

    void LireFichierComplet() override
    {
        ++Lectures;
        SablierPendantLecture = !SablierInactif();
        Fic().LireChaineSection("Client", "Nom", Nom, "");
    }
    // Writes two keys and nothing else. Whatever else the file held is therefore lost at a
    // complete save, which the save test relies on.
    void EcrireFichierComplet() override
    {
        if (PendantEcriture)
            PendantEcriture();
        Fic().EcrireChaineSection("Extension", "Extension", "zel", "");
        Fic().EcrireChaineSection("Client", "Nom", Nom, "");
    }
    // Gives 0 when no stream is open, so the modes can be compared without a null check.
    std::uint16_t Mode() const { return FicStream() ? FicStream()->Mode() : 0; }
};

// The password prompt, scripted.
class SaisieScriptee {
public:
    // Installs a dialog that gives the same answer at each call and leaves the password text
    // alone. The lambda keeps a pointer to this object, so the destructor must put the former
    // dialog back before the object is gone.
    explicit SaisieScriptee(bool reponse) : fReponse(reponse)
    {
        fAncienne = DefinirSaisieMotDePasse([this](int type, QString &mdp, int aide, bool obligatoire,
                                                   const QString &label, const TProcCtrlMotDePasse &ctrl) {
            // One string per call, in the order type, password, help, required, label, check
            // present. Booleans show as 0 or 1, so "1|Secret|0|0||0" is type 1, password "Secret",
            // help 0, not required, an empty label and no check function.
            Appels << QStringLiteral("%1|%2|%3|%4|%5|%6").arg(type).arg(mdp).arg(aide).arg(obligatoire).arg(label).arg(bool(ctrl));
            return fReponse;
        });
    }
    ~SaisieScriptee() { DefinirSaisieMotDePasse(fAncienne); }
    QStringList Appels;

private:
    bool fReponse;
    TSaisieMotDePasse fAncienne;
};

class Documents : public ::testing::Test {
protected:
    void SetUp() override
    {
        rtl::Application().SetTitle("ZEL Test");
        IdentiteApplication().NomApplication = "Testeur";
        // One folder per test, named after it, so tests do not see each other's files. The final
        // slash is needed because chemin() simply appends the file name.
        dossier = zeltest::SandboxRoot() + "/documents/"
                  + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        // Clears what an earlier run may have left; the tests that list the folder expect exact
        // contents.
        QDir(dossier).removeRecursively();
        QDir().mkpath(dossier);
    }
    void TearDown() override { rtl::Application().Reset(); }

    QString chemin(const QString &nom) const { return dossier + nom; }
    // Encodes the text in the ANSI code page without a byte order mark, writes it over an existing
    // file of that name, and returns the full path.
    QString document(const QString &nom, const QString &texte)
    {
        ecrire(chemin(nom), rtl::AnsiEncode(texte));
        return chemin(nom);
    }
    // The texts of the boxes recorded since the last ui.Clear(), in order. A test that loops must
    // either clear them or count from where it stood.
    QStringList messages() const
    {
        QStringList out;
        for (const auto &c : ui.Boxes())
            out << c.text;
        return out;
    }
    // Whether another program could open the file for writing now.
    static bool inscriptiblePourAutrui(const QString &path)
    {
        try {
            // The probe itself denies nothing to others, so a refusal comes from the way the file
            // is already held. The stream is closed on return and leaves the file as it was.
            rtl::TFileStream autre(path, rtl::fmOpenReadWrite | rtl::fmShareDenyNone);
            return true;
        } catch (const rtl::EFOpenError &) {
            return false;
        }
    }

    QString dossier;
    zeltest::RecordingUiServices ui;
    // Must stay declared after ui: members are destroyed in reverse order, so the services are
    // uninstalled while the recorder still exists.
    rtl::ScopedUiServices scoped{ui};
};

} // namespace

// ==================================================================== reading and writing

TEST_F(Documents, ReadsPlainCompressedAndMarkedFiles)
{
    // The files differ in compression and encoding but carry the same two values. The accents and
    // the euro sign would come out wrong if one encoding were taken for another.
    const char *fichiers[] = {"niveau1.zel", "niveau6.zel", "niveau9.zel", "utf8_bom.zel",
                              "utf16le_bom.zel", "utf16be_bom.zel", "ansi.zel"};
    for (const char *nom : fichiers) {
        ecrire(chemin(nom), fixture(nom));
        TDocument doc;
        ASSERT_TRUE(doc.OuvrirFichier(chemin(nom))) << nom;
        QString s;
        doc.Fic().LireChaineSection("Client", "Nom", s, "");
        EXPECT_EQ(s, "Société Générale") << nom;
        doc.Fic().LireChaineSection("Client", "Note", s, "");
        EXPECT_EQ(s, "Prix en €") << nom;
        EXPECT_EQ(doc.NomFichierEnCours(), chemin(nom));
        EXPECT_EQ(doc.Mode(), ModeLectureEcriture);
    }
    ecrire(chemin("vide.zel"), QByteArray());
    TDocument vide;
    // Put in memory before the opening, so that the empty text checked below shows the opening
    // discards earlier content even when the file has no bytes.
    vide.Fic().WriteString("Ancien", "k", "v");
    EXPECT_TRUE(vide.OuvrirFichier(chemin("vide.zel")));
    EXPECT_EQ(vide.Fic().Text(), "");
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(Documents, APlainFileBeginningWithXIsTakenForACompressedOne)
{
    for (const char *nom : {"x_en_clair.zel", "tronque.zel", "corrompu.zel"}) {
        ecrire(chemin(nom), fixture(nom));
        TDocument doc;
        EXPECT_THROW(doc.OuvrirFichier(chemin(nom)), EZDecompressionError) << nom;
        EXPECT_TRUE(doc.VerifierFichierOuvert()) << nom; // open until closed
        // The document still holds the file after the exception. It must let go before a second
        // document can open the same path.
        doc.FermerFichier();
        TDocument complet;
        // The complete opening passes the decompression error on to its caller instead of turning
        // it into a refusal, and must still close the busy cursor on the way out.
        EXPECT_THROW(complet.OuvrirFichierComplet(chemin(nom), false, true, false), EZDecompressionError) << nom;
        EXPECT_TRUE(SablierInactif());
    }
}

TEST_F(Documents, CompressionOnWritingDependsOnlyOnTheFlags)
{
    // Starts from a compressed file on purpose: the plain result of the first write shows that the
    // way the file was read does not carry over to the way it is written.
    ecrire(chemin("c.zel"), fixture("niveau6.zel"));
    TDocument doc;
    ASSERT_TRUE(doc.OuvrirFichier(chemin("c.zel")));
    doc.EcrireFichier(false);
    const QByteArray clair = lire(chemin("c.zel"));
    EXPECT_TRUE(clair.startsWith("[Extension]\r\nExtension=zel\r\n\r\n[Client]\r\n"));
    EXPECT_TRUE(clair.contains(rtl::AnsiEncode("Nom=Société Générale\r\n")));
    EXPECT_FALSE(clair.startsWith("\xEF\xBB\xBF"));

    doc.EcrireFichier(true);
    // 78 01 is a zlib header. Here the argument alone asks for compression, while the document's
    // own EcrireZIP flag has not been set.
    EXPECT_TRUE(lire(chemin("c.zel")).startsWith("\x78\x01"));
    doc.SetEcrireZIP(true);
    doc.Fic().WriteString("Client", "Ajout", "oui");
    // The argument is false but the flag set above is enough: either of the two leads to a
    // compressed file.
    doc.EcrireFichier(false);
    EXPECT_TRUE(lire(chemin("c.zel")).startsWith("\x78\x01"));
    // The file stays held after a write, and reads back what was written.
    EXPECT_FALSE(inscriptiblePourAutrui(chemin("c.zel")));
    TDocument relu;
    // The first document still has the file open, so the second asks for read-only access, which
    // can live beside it.
    relu.SetLectureSeule(true);
    ASSERT_TRUE(relu.OuvrirFichier(chemin("c.zel")));
    EXPECT_EQ(relu.Fic().Text(), doc.Fic().Text());
    EXPECT_EQ(relu.Mode(), ModeLecture);
}

TEST_F(Documents, WritesWithoutAnOpenFileOrOnAReadOnlyOneRaiseAndChangeNothing)
{
    TDocument doc;
    // Without an open file there is no stream to write to, and the write raises rather than
    // returning quietly.
    EXPECT_THROW(doc.EcrireFichier(false), rtl::EInvalidOperation);
    const QString f = document("l.zel", "[Client]\r\nNom=Avant\r\n");
    doc.SetLectureSeule(true);
    ASSERT_TRUE(doc.OuvrirFichier(f));
    // Changes the text in memory only. The write then fails on the read-only stream, and the bytes
    // on disk must be those from before.
    doc.Fic().WriteString("Client", "Nom", "Apres");
    EXPECT_THROW(doc.EcrireFichier(false), rtl::EWriteError);
    EXPECT_EQ(lire(f), "[Client]\r\nNom=Avant\r\n");
}

// ==================================================================== opening with checks

TEST_F(Documents, VersionRules)
{
    // Each section has its own limit, and a recorded version equal to the limit still passes.
    // VersionFichier is measured against the document's own version, 1 here, so 1 opens and 2 is
    // refused; the limits seen for the other two are 13 and 4.
    struct {
        const char *texte;
        bool accepte;
    } cas[] = {
        {"", true},
        {"[Param]\r\nVersionFichier=1\r\n", true},
        {"[Param]\r\nVersionFichier=2\r\n", false},
        {"[Diaporama]\r\nVersionDiaporama=13\r\n", true},
        {"[Diaporama]\r\nVersionDiaporama=14\r\n", false},
        {"[Rapport]\r\nVersionRapport=4\r\n", true},
        {"[Rapport]\r\nVersionRapport=5\r\n", false},
    };
    for (const auto &c : cas) {
        ui.Clear();
        const QString f = document("v.zel", QString("[Client]\r\nNom=Dupont\r\n") + c.texte);
        TDocument doc(1);
        EXPECT_EQ(doc.OuvrirFichierComplet(f, true, true, false), c.accepte) << c.texte;
        EXPECT_EQ(doc.VerifierFichierOuvert(), c.accepte) << c.texte;
        EXPECT_EQ(messages(), c.accepte ? QStringList() : QStringList{kVersion}) << c.texte;
        // A refusal comes before the reading: LireFichierComplet has not run at all for a version
        // that is too new.
        EXPECT_EQ(doc.Lectures, c.accepte ? 1 : 0);
    }
}

TEST_F(Documents, ExtensionRules)
{
    // The type comes from the file name: 0 for "zel", 1 for the two template extensions, -1 for an
    // unknown one. The recorded extension, when there is one, must then agree, without regard to
    // case. For example "a.zel" recording "mzel" has type 0 but is refused with the message.
    struct {
        const char *nom, *enregistree;
        bool accepte;
        int type;
        const char *message; // null: none
    } cas[] = {
        {"a.zel", nullptr, true, 0, nullptr},
        {"a.ZEL", "zel", true, 0, nullptr},
        {"a.mzel", "MZEL", true, 1, nullptr},
        {"a.mod", nullptr, true, 1, nullptr},       // the former template extension, nothing recorded
        {"a.mod", "mod", false, 1, "ext"},          // passes the file's own check, not the kind's
        {"a.mod", "mzel", false, 1, "ext"},         // refused by the file's own check
        {"a.zel", "mzel", false, 0, "ext"},
        {"a.txt", nullptr, false, -1, nullptr},     // no kind: refused without a word
    };
    for (const auto &c : cas) {
        ui.Clear();
        QString texte = "[Client]\r\nNom=Dupont\r\n";
        if (c.enregistree)
            texte += QString("[Extension]\r\nExtension=") + c.enregistree + "\r\n";
        const QString f = document(c.nom, texte);
        TDocument doc;
        // The second argument is false, so no optional check is asked for, and the extension is
        // verified all the same.
        EXPECT_EQ(doc.OuvrirFichierComplet(f, false, true, false), c.accepte) << c.nom << " " << c.enregistree;
        EXPECT_EQ(doc.TypeFichier(), c.type) << c.nom;
        EXPECT_EQ(messages(), c.message ? QStringList{kExtension} : QStringList()) << c.nom << " " << c.enregistree;
        EXPECT_EQ(doc.VerifierFichierOuvert(), c.accepte);
        // Depends on the type found, not on the file being open: the refused "a.zel" that records
        // "mzel" still answers true here.
        EXPECT_EQ(doc.VerifierFichierDossier(), c.type == 0);
        QFile::remove(f);
    }
}

TEST_F(Documents, MissingOrHeldFilesAreRefused)
{
    TDocument doc;
    EXPECT_FALSE(doc.OuvrirFichier(chemin("absent.zel")));
    EXPECT_FALSE(doc.OuvrirFichierComplet(chemin("absent.zel"), true, true, false));
    // An absent file is refused without a box, even though the complete opening was allowed to
    // show messages.
    EXPECT_TRUE(messages().isEmpty());

    const QString f = document("pris.zel", "[Client]\r\nNom=Dupont\r\n");
    // A second stream in the same process is enough to stand for another user of the file. It
    // stays open until the end of the test.
    rtl::TFileStream autre(f, ModeLectureEcriture);
    EXPECT_FALSE(doc.OuvrirFichierComplet(f, true, true, false));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains("en cours d'utilisation")) << messages()[0];
    EXPECT_FALSE(doc.VerifierFichierOuvert());
}

TEST_F(Documents, AReadOnlyFileOpensWithTheLockedWarningAndLetsOthersWrite)
{
    const QString f = document("ro.zel", "[Client]\r\nNom=Dupont\r\n");
    // Takes the write permission away for everybody, so the document has to fall back to reading.
    ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0444), 0);
    for (bool affMessage : {true, false}) {
        ui.Clear();
        TDocument doc;
        ASSERT_TRUE(doc.OuvrirFichierComplet(f, true, affMessage, false));
        // Nobody called SetLectureSeule: the opening turned the document to read-only by itself.
        EXPECT_TRUE(doc.LectureSeule());
        EXPECT_EQ(doc.Mode(), ModeLecture);
        EXPECT_EQ(doc.Nom, "Dupont");
        // The third argument silences the warning but does not change the outcome; the file opens
        // and is read in both passes.
        EXPECT_EQ(messages().size(), affMessage ? 1 : 0);
        if (affMessage) {
            EXPECT_TRUE(messages()[0].contains("verrouillé")) << messages()[0];
        }
    }
}

TEST_F(Documents, PasswordIsAskedOnlyWhenTheDocumentHasOne)
{
    // An MDP key that is present but empty counts as no password, so the dialog must not appear
    // for this file.
    const QString sans = document("sans.zel", "[Options]\r\nMDP=\r\n");
    const QString avec = document("avec.zel", "[Options]\r\nMDP=Secret\r\n[Client]\r\nNom=Dupont\r\n");
    {
        SaisieScriptee saisie(false);
        TDocument doc;
        EXPECT_TRUE(doc.OuvrirFichierComplet(sans, true, true, false));
        EXPECT_TRUE(doc.OuvrirFichierComplet(avec, false, true, false)); // no check asked
        EXPECT_TRUE(saisie.Appels.isEmpty());
        doc.FermerFichier(); // an open document is held: opening it again would find it in use
        // Cancelled: refused, closed, and no message beside the dialog.
        EXPECT_FALSE(doc.OuvrirFichierComplet(avec, true, true, false));
        // A single call for the three openings so far. The dialog receives the document's password
        // as its starting text and no check function.
        EXPECT_EQ(saisie.Appels, QStringList{"1|Secret|0|0||0"});
        EXPECT_FALSE(doc.VerifierFichierOuvert());
        EXPECT_TRUE(messages().isEmpty());
    }
    {
        SaisieScriptee saisie(true);
        TDocument doc;
        EXPECT_TRUE(doc.OuvrirFichierComplet(avec, true, true, false));
        EXPECT_EQ(doc.Nom, "Dupont");
    }
    // Without a dialog, nobody can type the password.
    TDocument doc;
    // The scripted dialogs have been uninstalled by their destructors. A protected document is
    // then refused rather than opened unprotected.
    EXPECT_FALSE(doc.OuvrirFichierComplet(avec, true, true, false));
}

TEST_F(Documents, RecoveryInformationAndTheDescendantsLastWord)
{
    // Counts the readings of recovery information and lets the test choose the answer of the last
    // check, which is made after the file has been read.
    struct TRecup : TDocument {
        int recup = 0;
        bool reprise = true;
        void LireInfosDeRecup() override { ++recup; }
        bool VerifierRepriseVersionPrecedente() override { return reprise; }
    } doc;
    const QString f = document("r.zel", "[Client]\r\nNom=Dupont\r\n");
    EXPECT_TRUE(doc.OuvrirFichierComplet(f, false, true, true));
    EXPECT_EQ(doc.recup, 1);
    // In recovery mode LireInfosDeRecup takes the place of the full reading, so the ordinary
    // counter has not moved.
    EXPECT_EQ(doc.Lectures, 0);
    doc.reprise = false;
    doc.FermerFichier();
    EXPECT_TRUE(doc.OuvrirFichierComplet(f, false, true, true)); // recovery skips the last word
    doc.FermerFichier();
    // Same file and same answer, but outside recovery: the false answer now counts, and the
    // opening is undone without a message.
    EXPECT_FALSE(doc.OuvrirFichierComplet(f, false, true, false));
    EXPECT_FALSE(doc.VerifierFichierOuvert());
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(Documents, TheBusyCursorIsOpenWhileReadingAndClosedHoweverItEnds)
{
    const QString f = document("b.zel", "[Client]\r\nNom=Dupont\r\n");
    TDocument doc;
    ASSERT_TRUE(doc.OuvrirFichierComplet(f, false, true, false));
    EXPECT_TRUE(doc.SablierPendantLecture);
    EXPECT_TRUE(SablierInactif());
    doc.FermerFichier();

    struct TEchec : TDocument {
        // Fails while the busy cursor is open, so the check after it shows that the cursor is
        // closed on the exception path too.
        void LireFichierComplet() override { throw rtl::EConvertError("illisible"); }
    } echec;
    EXPECT_THROW(echec.OuvrirFichierComplet(f, false, true, false), rtl::EConvertError);
    EXPECT_TRUE(SablierInactif());
}

// ==================================================================== the reading thread

namespace {

class TDocumentLuParThread;

class TLecteur : public TFichierInfosThread {
public:
    using TFichierInfosThread::TFichierInfosThread;

protected:
    // Defined after TDocumentLuParThread, because its body needs the members of that class.
    void Execute() override;
};

class TDocumentLuParThread : public TDocument {
public:
    bool Suspendu = true;
    bool Echouer = false;
    QString LuParThread;
    // Only creates the thread and returns. Starting a suspended one, waiting for its end and
    // freeing it are left to OuvrirFichierComplet, so the document's content is not complete when
    // this method returns.
    void LireFichierComplet() override
    {
        // The first argument says whether the thread is created suspended. Nothing in this class
        // resumes it, so in that case the opening has to.
        FFichierInfosThread.reset(Suspendu ? new TLecteur(true, this) : rtl::TThread::New<TLecteur>(false, this));
        FFichierLuParThread = true;
    }
    bool ThreadPresent() const { return FFichierInfosThread != nullptr; }
};

void TLecteur::Execute()
{
    // The cast holds because only TDocumentLuParThread creates a TLecteur, passing itself. The
    // thread writes into the document without a lock, and the test looks at the result after the
    // opening has waited for it.
    auto *doc = static_cast<TDocumentLuParThread *>(fFichierDossier);
    doc->Fic().LireChaineSection("Client", "Nom", doc->LuParThread, "");
    if (doc->Echouer)
        throw rtl::EReadError("lecture interrompue");
}

} // namespace

TEST_F(Documents, TheOpeningWaitsForTheReadingThreadAndFreesIt)
{
    const QString f = document("t.zel", "[Client]\r\nNom=Dupont\r\n");
    // Both ways of starting must end alike: a thread the opening has to resume, and one that may
    // already have finished when the opening comes to wait.
    for (bool suspendu : {true, false}) {
        TDocumentLuParThread doc;
        doc.Suspendu = suspendu;
        ASSERT_TRUE(doc.OuvrirFichierComplet(f, false, true, false));
        EXPECT_EQ(doc.LuParThread, "Dupont") << suspendu;
        EXPECT_FALSE(doc.ThreadPresent());
    }
    // A reading that failed does not pass for a document read.
    TDocumentLuParThread doc;
    doc.Echouer = true;
    // The exception is thrown in the reading thread but must reach the caller of the opening with
    // its type, once the thread is freed and the cursor closed.
    EXPECT_THROW(doc.OuvrirFichierComplet(f, false, true, false), rtl::EReadError);
    EXPECT_FALSE(doc.ThreadPresent());
    EXPECT_TRUE(SablierInactif());
}

// ==================================================================== saving

TEST_F(Documents, ASaveKeepsOnlyWhatTheDescendantWritesAndATildeCopy)
{
    // "Autre" is a key EcrireFichierComplet does not write. Its disappearance shows that a save
    // rebuilds the content instead of updating the old one.
    const QString f = document("s.zel", "[Extension]\r\nExtension=zel\r\n[Client]\r\nNom=Dupont\r\nAutre=perdu\r\n");
    const QByteArray avant = lire(f);
    TDocument doc;
    ASSERT_TRUE(doc.OuvrirFichierComplet(f, false, true, false));
    doc.Nom = "Durand";
    doc.EnregistrerFichierComplet(f, 0, false, QString());
    EXPECT_EQ(lire(f), "[Extension]\r\nExtension=zel\r\n\r\n[Client]\r\nNom=Durand\r\n\r\n");
    // The copy has the name with a tilde added and the exact bytes from before the save.
    EXPECT_EQ(lire(f + "~"), avant);
    EXPECT_TRUE(doc.VerifierFichierOuvert());
    EXPECT_FALSE(inscriptiblePourAutrui(f));

    // Saving again over the open file, told so: no in-use warning.
    doc.Nom = "Martin";
    doc.EnregistrerFichierComplet(f, 0, true, f);
    EXPECT_TRUE(lire(f).contains("Nom=Martin"));
    // There is one copy, replaced at each save: after Dupont, Durand, Martin the file says Martin
    // and the copy says Durand, and Dupont is gone.
    EXPECT_TRUE(lire(f + "~").contains("Nom=Durand"));
    EXPECT_TRUE(messages().isEmpty());

    // Under another name: a new file, no copy of a file that did not exist.
    doc.EnregistrerFichierComplet(chemin("autre.zel"), 0, true, QString());
    EXPECT_EQ(doc.NomFichierEnCours(), chemin("autre.zel"));
    EXPECT_TRUE(lire(chemin("autre.zel")).contains("Nom=Martin"));
    EXPECT_FALSE(QFileInfo::exists(chemin("autre.zel~")));
    EXPECT_TRUE(inscriptiblePourAutrui(f)); // the former file was let go
}

TEST_F(Documents, ASaveStopsBeforeChangingAFileHeldByAnotherProgram)
{
    const QString f = document("h.zel", "[Client]\r\nNom=Dupont\r\n");
    rtl::TFileStream autre(f, ModeLectureEcriture);
    TDocument doc;
    // Without the tilde copy, nothing but the save itself could touch the held file.
    doc.SetSauvegarderAvantEnregistrement(false);
    doc.Nom = "Durand";
    // The document has no open file here, so the whole save rests on getting hold of the target.
    // It gives one warning, does not raise, and leaves the document without a file.
    doc.EnregistrerFichierComplet(f, 0, true, QString());
    EXPECT_EQ(lire(f), "[Client]\r\nNom=Dupont\r\n");
    EXPECT_FALSE(doc.VerifierFichierOuvert());
    EXPECT_EQ(messages().size(), 1);
}

// Saving the open document under the name of a file that another process holds: the
// in-use warning, then nothing changes (neither file, no copy, the document stays open and
// its migration is still due); once the file is let go, the same save goes through.
TEST_F(Documents, SavingUnderTheNameOfAFileAnotherProcessHoldsChangesNothing)
{
    for (const bool nommeOuvert : {false, true}) {
        SCOPED_TRACE(nommeOuvert ? "previous name given" : "no previous name");
        // The recorder is not cleared between the two passes, so each one looks only at the boxes
        // added after this count.
        const qsizetype dejaVus = messages().size();
        QDir(dossier).removeRecursively();
        QDir().mkpath(dossier);
        const QString f = document("Ouvert.zel", "[Param]\r\nVersionFichier=2\r\n[Client]\r\nNom=Dupont\r\n");
        const QString cible = document("Cible.zel", "[Client]\r\nNom=Autre\r\n");
        const QByteArray avant = lire(f), cibleAvant = lire(cible);
        const QString migration = RecupererRepertoireSauvegarde() + "SauvegardeMigration/MigrationVers3/Ouvert.zelorigine";
        // The migration copy lies outside the test's folder, which the cleaning above does not
        // reach. A leftover would spoil the check that no copy was made.
        QFile::remove(migration);

        auto detenteur = zeltest::StartPeer({QStringLiteral("hold"), cible});
        // Waits until the other process says it has the file. Saving earlier would be a race, and
        // the target might still be free.
        ASSERT_EQ(zeltest::ReadPeerLine(*detenteur), "held");

        // The file records version 2 and the document is at 3, so a migration copy is due. The
        // refused save must not use it up.
        TDocument doc(3, 3);
        ASSERT_TRUE(doc.OuvrirFichierComplet(f, false, true, false));
        ASSERT_TRUE(doc.SauvegarderAvantChangementVersionFichierApplication());
        doc.Nom = "Durand";
        doc.EnregistrerFichierComplet(cible, 0, true, nommeOuvert ? f : QString());

        EXPECT_EQ(messages().mid(dejaVus), QStringList{QStringLiteral("ATTENTION ! Le fichier \"%1\" est peut-être déjà en cours "
                                                         "d'utilisation !").arg(cible)});
        EXPECT_EQ(lire(f), avant);
        EXPECT_EQ(lire(cible), cibleAvant);
        // Hidden files are listed too, so a temporary file or a tilde copy left by the abandoned
        // save would show.
        EXPECT_EQ(QDir(dossier).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{"Cible.zel", "Ouvert.zel"}));
        EXPECT_FALSE(QFileInfo::exists(migration));
        EXPECT_TRUE(doc.SauvegarderAvantChangementVersionFichierApplication());
        EXPECT_EQ(doc.NomFichierEnCours(), f);
        EXPECT_TRUE(doc.VerifierFichierOuvert());
        EXPECT_FALSE(inscriptiblePourAutrui(f)); // still held as the open document
        // The edit made in memory survives the refusal, which is what lets the second save below
        // succeed without typing it again.
        EXPECT_EQ(doc.Nom, "Durand");
        EXPECT_TRUE(SablierInactif());

        // Closing the channel tells the other process to end. Its exit is awaited before the
        // second save, so the target is certainly free.
        detenteur->closeWriteChannel();
        ASSERT_EQ(zeltest::FinishPeer(*detenteur), 0);
        doc.EnregistrerFichierComplet(cible, 0, true, nommeOuvert ? f : QString());
        EXPECT_EQ(doc.NomFichierEnCours(), cible);
        EXPECT_TRUE(lire(cible).contains("Nom=Durand"));
        EXPECT_EQ(lire(cible + "~"), cibleAvant);
        EXPECT_EQ(lire(f), avant);
        EXPECT_EQ(lire(migration), cibleAvant); // the migration copy is taken of the target
        EXPECT_TRUE(inscriptiblePourAutrui(f));
        EXPECT_EQ(messages().size(), dejaVus + 1);
        QFile::remove(migration);
    }
}

TEST_F(Documents, ACreatedFileKeepsItsContentUntilTheNewOneIsWritten)
{
    const QString f = document("k.zel", "[Client]\r\nNom=Dupont\r\n");
    TDocument doc;
    ASSERT_TRUE(doc.CreerFichierComplet(f, true, QString()));
    // Creating over an existing name opens the file but leaves its bytes alone; they are replaced
    // when the new content is written.
    EXPECT_EQ(lire(f), "[Client]\r\nNom=Dupont\r\n");
    EXPECT_EQ(doc.NomFichierEnCours(), f);
    // With a file open and no new folder asked, nothing is created.
    EXPECT_FALSE(doc.CreerFichierComplet(chemin("n.zel"), false, QString()));
    EXPECT_FALSE(QFileInfo::exists(chemin("n.zel")));
    // CreerFichier itself asks for an empty file.
    doc.CreerFichier(f);
    EXPECT_EQ(lire(f), "");
    EXPECT_EQ(doc.Mode(), ModeLectureEcriture);
}

TEST_F(Documents, AFailedSaveLeavesTheFormerFileAsItWas)
{
    const QString f = document("e.zel", "[Extension]\r\nExtension=zel\r\n[Client]\r\nNom=Dupont\r\n");
    const QByteArray avant = lire(f);
    TDocument doc;
    // No tilde copy, so the folder must hold "e.zel" alone when it is listed after the failures.
    doc.SetSauvegarderAvantEnregistrement(false);
    ASSERT_TRUE(doc.OuvrirFichierComplet(f, false, true, false));

    // The descendant fails while building the content.
    doc.PendantEcriture = [] { throw rtl::EConvertError("donnée incorrecte"); };
    EXPECT_THROW(doc.EnregistrerFichierComplet(f, 0, false, QString()), rtl::EConvertError);
    EXPECT_EQ(lire(f), avant);

    // The disk refuses the new content half-way (a file-size limit stands for a full disk).
    doc.PendantEcriture = [&] { doc.Nom = QString(20000, u'z'); };
    {
        rlimit ancienne{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &ancienne), 0);
        // SIGXFSZ ends the process by default. Once ignored, a write beyond the limit returns an
        // error instead, which the stream reports as EWriteError.
        const auto ancienSignal = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit goes down to 4096 bytes; the hard one is kept so the former value
        // can be restored. The name of 20000 letters is sure to go beyond it.
        rlimit limite{4096, ancienne.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
        bool leve = false;
        try {
            doc.EnregistrerFichierComplet(f, 0, false, QString());
        } catch (const rtl::EWriteError &) {
            leve = true;
        }
        ::setrlimit(RLIMIT_FSIZE, &ancienne);
        std::signal(SIGXFSZ, ancienSignal);
        // Checked after the limit and the signal are back as they were, because both apply to the
        // whole process and not just to this document.
        EXPECT_TRUE(leve);
    }
    EXPECT_EQ(lire(f), avant);
    EXPECT_EQ(QDir(dossier).entryList(QDir::Files | QDir::Hidden), QStringList{"e.zel"}); // nothing left beside
    EXPECT_TRUE(doc.VerifierFichierOuvert());
    EXPECT_FALSE(inscriptiblePourAutrui(f));
    EXPECT_TRUE(SablierInactif());

    // Once the disk has room again, the same document saves.
    doc.PendantEcriture = nullptr;
    // The hook had to be removed first, as it would put the long name back at each save.
    doc.Nom = "Durand";
    doc.EnregistrerFichierComplet(f, 0, false, QString());
    EXPECT_TRUE(lire(f).contains("Nom=Durand"));
}

TEST_F(Documents, AnOldVersionGetsOneMigrationCopyAtItsNextSave)
{
    const QString f = document("Client.zel", "[Param]\r\nVersionFichier=2\r\n[Client]\r\nNom=Dupont\r\n");
    const QByteArray original = lire(f);
    TDocument doc(3, 3);
    // Turns off the tilde copy only; the migration copy is made regardless.
    doc.SetSauvegarderAvantEnregistrement(false);
    ASSERT_TRUE(doc.OuvrirFichierComplet(f, false, true, false));
    EXPECT_TRUE(doc.SauvegarderAvantChangementVersionFichierApplication());
    doc.EnregistrerFichierComplet(f, 0, false, QString());
    const QString copie = RecupererRepertoireSauvegarde() + "SauvegardeMigration/MigrationVers3/Client.zelorigine";
    EXPECT_EQ(lire(copie), original);
    EXPECT_FALSE(doc.SauvegarderAvantChangementVersionFichierApplication());
    // Deleted so that its absence after another save shows that the copy was not made a second
    // time.
    QFile::remove(copie);
    doc.EnregistrerFichierComplet(f, 0, false, QString());
    EXPECT_FALSE(QFileInfo::exists(copie));

    // A file at the current version asks for none.
    TDocument recent(3, 3);
    const QString g = document("Recent.zel", "[Param]\r\nVersionFichier=3\r\n");
    ASSERT_TRUE(recent.OuvrirFichierComplet(g, false, true, false));
    EXPECT_FALSE(recent.SauvegarderAvantChangementVersionFichierApplication());
}

TEST(NomDocument, CodeAndNameJoinedByADashWhenBothAreGiven)
{
    TFichierInfos doc;
    struct {
        const char *code, *nom, *attendu;
    } cas[] = {{"0042", "Dupont", "0042-Dupont"}, {"0042", "", "0042"}, {"", "Dupont", "Dupont"}, {"", "", ""}};
    for (const auto &c : cas) {
        StructDescription d;
        d.CodeDossier = c.code;
        d.RaisonSociale = c.nom;
        EXPECT_EQ(doc.RecupererNomFichier(d), c.attendu);
    }
}

TEST(SaisirMotDePasse, AnswersThroughTheInstalledDialogAndRefusesWithoutOne)
{
    // Installing an empty function removes the dialog. The former one is kept so that the end of
    // the test can restore it.
    const TSaisieMotDePasse aucune = DefinirSaisieMotDePasse({});
    QString mdp = QStringLiteral("avant");
    EXPECT_FALSE(SaisirMotDePasse(1, mdp, 0, true, QStringLiteral("Mot de passe"), {}));
    EXPECT_EQ(mdp, "avant");

    // The dialog types a text, asks the check, and validates only a right one.
    struct Row {
        QString tape;
        bool valide;
        // What the caller's variable holds afterwards. For "faux" the check answers false and the
        // variable goes back to, or stays at, "avant", although the dialog wrote in its own text.
        QString apres;
    } rows[] = {{"juste", true, "juste"}, {"faux", false, "avant"}, {"", false, "avant"}};
    for (const Row &r : rows) {
        QStringList vus;
        DefinirSaisieMotDePasse([&](int type, QString &texte, int aide, bool obligatoire, const QString &label,
                                    const TProcCtrlMotDePasse &ctrl) {
            // Recorded before the text is replaced, so it shows what the caller passed in:
            // "1|avant|1002|0|Dossier".
            vus << QStringLiteral("%1|%2|%3|%4|%5").arg(type).arg(texte).arg(aide).arg(obligatoire).arg(label);
            texte = r.tape;
            return ctrl && ctrl(texte);
        });
        mdp = QStringLiteral("avant");
        EXPECT_EQ(SaisirMotDePasse(1, mdp, 1002, false, QStringLiteral("Dossier"),
                                   [](const QString &t) { return t == "juste"; }),
                  r.valide)
            << r.tape.toStdString();
        EXPECT_EQ(mdp, r.apres);
        EXPECT_EQ(vus, QStringList{"1|avant|1002|0|Dossier"});
    }
    // The last dialog refers to variables of the loop that no longer exist, so it must not stay
    // installed.
    DefinirSaisieMotDePasse(aucune);
}
