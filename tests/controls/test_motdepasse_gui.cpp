// The password dialog through the document files' prompt, in its own modal loop: the form
// as its file makes it, the prompt that the interface module installs and takes back,
// both modes with what each way of closing hands back, the refusals that keep the dialog
// open (each time), the mask button, Enter and the 25-character limit.
#include "controls/DMParametrageInterfaceZEL.h"
#include "controls/MotDePasse.h"
#include "controls/Outils.h"
#include "controls/ValeursControles.h"
#include "controls/VivuRivizo.Edit.h"
#include "controls/VivuRivizo.h"
#include "foundation/GlobalFichierZEL.h"
#include "platform/rtl/UiServices.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/connectors/fiche_modale.h"
#include "tests/support/RecordingUiServices.h"
#include "tests/support/window_system.h"

#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace vcl;
using zeltest::FenetreDe;
using zeltest::PendantModale;

namespace
{

using Fiche = TFicheMotDePasse;

// Refusal texts that the tests compare whole with the recorded message boxes. The first answers a
// typed text that differs from the caller's password, the second a check routine that says no, the
// third an empty entry where a password is required.
const QString kIncorrect = QStringLiteral("Le mot de passe est incorrect !\r\nMerci de vérifier votre saisie.");
const QString kErrone = QStringLiteral("Le mot de passe est erroné !");
const QString kObligatoire = QStringLiteral("Le mot de passe est obligatoire !");

// Gives each test a live interface module, whose presence makes SaisirMotDePasse open the real
// dialog, and a recorder in place of message boxes. A refusal can then be read back through
// ui.BoxTexts() without stopping the test.
class MotDePasseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterControlsClasses(); // the module's form file names them
        module = std::make_unique<TDataModuleParametrageInterfaceZEL>();
    }
    void TearDown() override
    {
        // Forms go before the module, because the dialog's field and buttons point to the module's
        // image list and stylers.
        ResetForms();
        module.reset();
        zeltest::Settle();
    }

    // Types into the field as the user does: its current text replaced.
    static void Taper(Fiche &f, const QString &texte)
    {
        // The keys go to the dialog's window, so the field must hold the focus first. The explicit
        // Delete matters when texte is empty: typing nothing over a selection would leave the old
        // text in place, and the rows that enter an empty password would test the wrong thing.
        f.ZoneMotDePasse->SetFocus();
        f.ZoneMotDePasse->SelectAll();
        QTest::keyClick(FenetreDe(f), Qt::Key_Delete);
        zeltest::TypeText(FenetreDe(f), texte);
    }

    std::unique_ptr<TDataModuleParametrageInterfaceZEL> module;
    zeltest::RecordingUiServices ui;
    // Declared after ui so that it is destroyed first: the scope refers to the recorder and must
    // not outlive it.
    rtl::ScopedUiServices uiScope{ui};
};

// The form is built directly, without SaisirMotDePasse, so the values are those of its form file
// before a call sets the label, the help context or the text. The module must already exist, since
// the image list and the stylers are looked up in it.
TEST_F(MotDePasseTest, ReadsItsFormAsStored)
{
    Fiche f;
    EXPECT_EQ(f.BorderStyle(), bsDialog);
    EXPECT_EQ(f.ClientWidth(), 240);
    EXPECT_EQ(f.ClientHeight(), 90);
    EXPECT_EQ(f.Color(), clWhite);
    EXPECT_EQ(f.Font().Name(), QStringLiteral("Calibri"));
    EXPECT_EQ(f.Font().Height(), -13);
    EXPECT_EQ(f.FormStyle(), fsStayOnTop);
    EXPECT_EQ(f.Position(), poMainFormCenter);

    EXPECT_EQ(f.LblMDP->Caption(), QStringLiteral("Mot de passe"));
    EXPECT_EQ(f.LblMDP->BoundsRect().TopLeft(), TPoint(5, 8));
    EXPECT_EQ(f.ZoneMotDePasse->BoundsRect(), TRect(5, 24, 235, 47));
    EXPECT_EQ(f.ZoneMotDePasse->CharCase(), ccUpper);
    EXPECT_EQ(f.ZoneMotDePasse->MaxLength(), 25);
    EXPECT_EQ(f.ZoneMotDePasse->PasswordChar(), QChar(u'*'));
    EXPECT_EQ(f.ZoneMotDePasse->CheckInput(), ciNone);
    EXPECT_TRUE(f.ZoneMotDePasse->ShowButton());
    EXPECT_EQ(f.ZoneMotDePasse->ButtonWidth(), 23);
    EXPECT_EQ(f.ZoneMotDePasse->ButtonImageIndex(), 89);
    EXPECT_EQ(f.ZoneMotDePasse->ButtonImageList(), module->PngImageListBoutonDeBase);

    EXPECT_EQ(f.FondBouton->Align(), alBottom);
    EXPECT_EQ(f.FondBouton->Height(), 39);
    EXPECT_EQ(f.FondBouton->Color(), TColor(16053490));
    EXPECT_EQ(f.BoutonValider->Parent(), f.Fond2);
    EXPECT_EQ(f.BoutonValider->BoundsRect(), TRect(0, 0, 95, 29));
    EXPECT_EQ(f.BoutonAnnuler->BoundsRect(), TRect(101, 0, 196, 29));
    EXPECT_EQ(f.BoutonValider->Caption(), QStringLiteral("VALIDER"));
    EXPECT_EQ(f.BoutonAnnuler->Caption(), QStringLiteral("ANNULER"));
    EXPECT_TRUE(f.BoutonAnnuler->Cancel());
    EXPECT_EQ(f.BoutonAnnuler->ModalResult(), mrCancel);
    EXPECT_EQ(f.BoutonValider->ModalResult(), mrNone) << "validating checks before closing";
    EXPECT_EQ(f.BoutonValider->Styler(), module->FindComponent(QStringLiteral("StylerBoutonValider")));
    EXPECT_EQ(f.BoutonAnnuler->Styler(), module->FindComponent(QStringLiteral("StylerBoutonAnnuler")));
    EXPECT_EQ(f.BoutonValider->Images(), module->PngImageListBoutonDeBase);
    // the button bar's content sits centred in it
    const int gauche = f.Fond2->Left(), droite = f.FondBouton->Width() - f.Fond2->Left() - f.Fond2->Width();
    // Centring an odd remainder in whole pixels leaves one side a pixel wider, hence the tolerance
    // of 1.
    EXPECT_LE(std::abs(gauche - droite), 1);
}

// Follows who answers SaisirMotDePasse as prompts are installed and removed. The count of dialog
// openings separates a real cancel from a call that had no dialog to show, since both return
// false.
TEST_F(MotDePasseTest, TheInterfaceModuleInstallsTheDialogAndTakesItBack)
{
    PendantModale<Fiche> pendant([](Fiche &f) { f.BoutonAnnuler->Click(); });
    QString mdp = QStringLiteral("abc");
    EXPECT_FALSE(SaisirMotDePasse(1, mdp, 0, false, QString(), {}));
    EXPECT_EQ(pendant.Ouvertures(), 1);

    // Destroying the module removes its prompt. The call then returns false at once and leaves mdp
    // as it was.
    module.reset();
    EXPECT_FALSE(SaisirMotDePasse(1, mdp, 0, false, QString(), {}));
    zeltest::Settle();
    EXPECT_EQ(pendant.Ouvertures(), 1) << "no module, no dialog";
    EXPECT_EQ(mdp, QStringLiteral("abc"));

    // a prompt installed before the module comes back after it
    int scripte = 0;
    // DefinirSaisieMotDePasse returns the prompt it replaces. The scripted one always returns
    // true, because its counter is raised before the comparison, while the dialog is cancelled by
    // the script above and returns false. The result alone therefore shows which of the two
    // answered.
    const TSaisieMotDePasse avant = DefinirSaisieMotDePasse(
        [&](int, QString &, int, bool, const QString &, const TProcCtrlMotDePasse &) { return ++scripte > 0; });
    module = std::make_unique<TDataModuleParametrageInterfaceZEL>();
    EXPECT_FALSE(SaisirMotDePasse(1, mdp, 0, false, QString(), {}));
    EXPECT_EQ(pendant.Ouvertures(), 2);
    // The module puts back the prompt it found when it was created, so the next call reaches the
    // scripted one: scripte becomes 1 and no third dialog opens.
    module.reset();
    EXPECT_TRUE(SaisirMotDePasse(1, mdp, 0, false, QString(), {}));
    EXPECT_EQ(scripte, 1);
    // The scripted prompt captures scripte by reference, so it must be uninstalled before this
    // local variable goes out of scope.
    DefinirSaisieMotDePasse(avant);
}

TEST_F(MotDePasseTest, EachModeHandsBackWhatItShould)
{
    // One call of SaisirMotDePasse: what the caller passes, what the user does in the dialog, then
    // the expected return value, password handed back, warnings in order and window caption.
    struct Row {
        const char *name;
        int mode;
        const char *motDePasse; // the caller's
        bool obligatoire;
        bool avecControle; // a check routine that accepts "BON" only
        std::function<void(MotDePasseTest &, Fiche &)> script;
        bool reponse;
        const char *rendu;
        QStringList boites;
        const char *caption;
    };
    // The returned script keeps only the pointer to the text. That holds because the rows pass
    // string literals, which live as long as the program.
    const auto valider = [](const char *texte) {
        return [texte](MotDePasseTest &, Fiche &f) {
            Taper(f, QString::fromUtf8(texte));
            f.BoutonValider->Click();
        };
    };
    // The field turns input to upper case, so "  abc " becomes "ABC" once trimmed and matches
    // "Abc" when A to Z are folded. Accented letters are not folded: typing the very password of
    // the third row is refused, because its upper-cased form no longer equals the lower-case
    // original.
    const Row rows[] = {
        // mode 1 compares A to Z without regard to case; the expected password comes back
        {"check: typed lower case", 1, "abc", false, false, valider("abc"), true, "abc", {}, "Saisir"},
        {"check: blanks around", 1, "Abc", false, false, valider("  abc "), true, "Abc", {}, "Saisir"},
        {"check: other characters exact",
         1,
         "\xc3\xa9t\xc3\xa9",
         false,
         false,
         valider("\xc3\xa9t\xc3\xa9"),
         false,
         "\xc3\xa9t\xc3\xa9",
         {kIncorrect},
         "Saisir"},
        {"check: routine accepts", 1, "ignored", false, true, valider(" bon "), true, "ignored", {}, "Saisir"},
        // mode 0 takes what was typed, trimmed (and upper-cased as typed)
        {"set: new password", 0, "ancien", false, false, valider(" neuf  "), true, "NEUF", {}, "Modifier"},
        {"set: empty allowed", 0, "ancien", false, false, valider(""), true, "", {}, "Modifier"},
        {"set: blanks only allowed", 0, "ancien", false, false, valider("   "), true, "", {}, "Modifier"},
        {"set: empty refused when required",
         0,
         "ancien",
         true,
         false,
         [](MotDePasseTest &, Fiche &f) {
             Taper(f, QStringLiteral("  "));
             // Blanks are trimmed before the required check, so two spaces count as an empty
             // entry. The dialog stays open and needs the cancel below to end, which is why the
             // caller's password comes back unchanged.
             f.BoutonValider->Click();
             EXPECT_EQ(f.ModalResult(), mrNone) << "stays open";
             f.BoutonAnnuler->Click();
         },
         false,
         "ancien",
         {kObligatoire},
         "Modifier"},
        {"cancel keeps the caller's",
         0,
         "ancien",
         false,
         false,
         [](MotDePasseTest &, Fiche &f) {
             Taper(f, QStringLiteral("autre"));
             f.BoutonAnnuler->Click();
         },
         false,
         "ancien",
         {},
         "Modifier"},
        {"escape cancels",
         1,
         "abc",
         false,
         false,
         [](MotDePasseTest &, Fiche &f) {
             Taper(f, QStringLiteral("abc"));
             QTest::keyClick(FenetreDe(f), Qt::Key_Escape);
             zeltest::Settle();
         },
         false,
         "abc",
         {},
         "Saisir"},
        {"enter validates",
         1,
         "abc",
         false,
         false,
         [](MotDePasseTest &, Fiche &f) {
             Taper(f, QStringLiteral("abc"));
             QTest::keyClick(FenetreDe(f), Qt::Key_Return);
             // The key must have taken effect before the loop below looks at ModalResult.
             // Otherwise its fallback would press cancel and turn the expected true into false.
             zeltest::Settle();
         },
         true,
         "abc",
         {},
         "Saisir"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Warnings accumulate in the recorder, so each row starts from an empty list.
        ui.Clear();
        QString caption;
        // Must be set up before SaisirMotDePasse, which blocks in the modal loop until the dialog
        // closes. The script runs inside that loop, and the caption is copied out there for the
        // check after the call.
        PendantModale<Fiche> pendant([&](Fiche &f) {
            zeltest::Settle();
            caption = f.Caption();
            EXPECT_EQ(f.ActiveControl(), f.ZoneMotDePasse);
            r.script(*this, f);
            // Without this way out, an unexpected refusal would leave the modal loop running and
            // hang the test instead of failing it.
            if (f.ModalResult() == mrNone)
                f.BoutonAnnuler->Click(); // a refusal the row did not expect
        });
        QStringList vus;
        // Left empty, the dialog compares with the caller's password. When set, the routine
        // decides alone: "BON" is accepted although the caller passed "ignored".
        TProcCtrlMotDePasse controle;
        if (r.avecControle)
            controle = [&vus](const QString &texte) {
                vus << texte;
                return texte == QStringLiteral("BON");
            };
        // Passed by reference and used both ways: it brings in the caller's password and receives
        // the result, so it is rebuilt for each row.
        QString mdp = QString::fromUtf8(r.motDePasse);
        EXPECT_EQ(SaisirMotDePasse(r.mode, mdp, 0, r.obligatoire, QString(), controle), r.reponse);
        EXPECT_EQ(mdp, QString::fromUtf8(r.rendu));
        EXPECT_EQ(ui.BoxTexts(), r.boites);
        EXPECT_EQ(caption, QString::fromLatin1(r.caption));
        if (r.avecControle) {
            // One entry exactly, so the routine is asked once per validation, with blanks removed
            // and letters already in upper case.
            EXPECT_EQ(vus, QStringList{QStringLiteral("BON")}) << "the routine sees the trimmed text";
        }
    }
}

TEST_F(MotDePasseTest, AWrongPasswordIsRefusedEachTimeAndTheDialogStaysOpen)
{
    // without a routine: the text stays, selected, under the warning
    QString mdp = QStringLiteral("abc");
    {
        PendantModale<Fiche> pendant([&](Fiche &f) {
            zeltest::Settle();
            // One entry differs in its last letter, one is a shorter prefix of "abc" and one is
            // longer. A comparison that stopped at the shorter length would accept the last two.
            for (const char *faux : {"abd", "ab", "abcd"}) {
                Taper(f, QString::fromLatin1(faux));
                f.BoutonValider->Click();
                EXPECT_EQ(f.ModalResult(), mrNone);
                EXPECT_TRUE(f.Visible());
                EXPECT_EQ(f.ZoneMotDePasse->Text(), QString::fromLatin1(faux).toUpper());
                // The refused text stays selected, so that the user's next keystroke replaces it.
                EXPECT_EQ(f.ZoneMotDePasse->SelText(), f.ZoneMotDePasse->Text());
            }
            // A correct entry still passes after three refusals: they neither close the dialog nor
            // block it.
            Taper(f, QStringLiteral("ABC"));
            f.BoutonValider->Click();
        });
        EXPECT_TRUE(SaisirMotDePasse(1, mdp, 0, false, QString(), {}));
        EXPECT_EQ(ui.BoxTexts(), QStringList({kIncorrect, kIncorrect, kIncorrect}));
    }

    // with a routine: the field is emptied and keeps the focus
    ui.Clear();
    // Raised by the check routine below, whose test "++appels < 0" is false on each call. The
    // final count of 2 shows that both validations asked it.
    int appels = 0;
    PendantModale<Fiche> encore([&](Fiche &f) {
        zeltest::Settle();
        for (int i = 0; i < 2; ++i) {
            Taper(f, QStringLiteral("faux"));
            f.BoutonValider->Click();
            EXPECT_EQ(f.ModalResult(), mrNone);
            // Unlike the plain comparison above, a refusal by the routine clears the field.
            EXPECT_EQ(f.ZoneMotDePasse->Text(), QString());
            EXPECT_EQ(f.ActiveControl(), f.ZoneMotDePasse);
        }
        f.BoutonAnnuler->Click();
    });
    EXPECT_FALSE(SaisirMotDePasse(1, mdp, 0, false, QString(), [&](const QString &) { return ++appels < 0; }));
    EXPECT_EQ(appels, 2);
    EXPECT_EQ(ui.BoxTexts(), QStringList({kErrone, kErrone}));
    EXPECT_EQ(mdp, QStringLiteral("abc"));
}

TEST_F(MotDePasseTest, FieldShowsTheCurrentPasswordMaskedLimitsItsLengthAndTheButtonTogglesTheMask)
{
    PendantModale<Fiche> pendant([&](Fiche &f) {
        zeltest::Settle();
        // The label and the help context come from the arguments of the call below, not from the
        // form file, where the label reads "Mot de passe".
        EXPECT_EQ(f.LblMDP->Caption(), QStringLiteral("Mot de passe du dossier"));
        EXPECT_EQ(f.HelpContext(), 4321);
        // Mode 0 opens with the caller's current password already in the field, hidden by the
        // mask.
        EXPECT_EQ(f.ZoneMotDePasse->Text(), QStringLiteral("ACTUEL"));
        EXPECT_EQ(f.ZoneMotDePasse->PasswordChar(), QChar(u'*'));
        f.ZoneMotDePasse->DoButtonClick();
        EXPECT_EQ(f.ZoneMotDePasse->PasswordChar(), QChar()) << "shown plainly";
        f.ZoneMotDePasse->SetFocus();
        QTest::keyClick(FenetreDe(f), Qt::Key_F3); // the field's button key
        zeltest::Settle();
        EXPECT_EQ(f.ZoneMotDePasse->PasswordChar(), QChar(u'*'));
        // 30 characters are typed. The field keeps the first 25, A to Y, in upper case, and mode 0
        // hands exactly those back.
        Taper(f, QStringLiteral("abcdefghijklmnopqrstuvwxyz0123"));
        EXPECT_EQ(f.ZoneMotDePasse->Text(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"));
        f.BoutonValider->Click();
    });
    QString mdp = QStringLiteral("ACTUEL");
    EXPECT_TRUE(SaisirMotDePasse(0, mdp, 4321, false, QStringLiteral("Mot de passe du dossier"), {}));
    EXPECT_EQ(mdp, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"));
}

// A document kind with a password, opened as the suite's applications open theirs.
class TDocumentProtege : public TFichierInfos
{
public:
    TDocumentProtege() { FExtDossier = QStringLiteral("zel"); }
    QString Nom;
    // Nom serves as the witness of a read: it stays empty when the prompt is cancelled and becomes
    // "Dupont" once the password is accepted.
    void LireFichierComplet() override { Fic().LireChaineSection("Client", "Nom", Nom, ""); }
};

TEST_F(MotDePasseTest, AProtectedDocumentOpensOnlyWithItsPassword)
{
    const QString dossier = zeltest::SandboxRoot() + QStringLiteral("/motdepasse/");
    QDir().mkpath(dossier);
    const QString chemin = dossier + QStringLiteral("protege.zel");
    {
        // The inner block closes the file before a document opens it, so the content is fully
        // written by then.
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Options]\r\nMDP=Secret\r\n[Client]\r\nNom=Dupont\r\n");
    }
    {
        // cancelled: nothing is opened
        PendantModale<Fiche> pendant([](Fiche &f) { f.BoutonAnnuler->Click(); });
        TDocumentProtege doc;
        EXPECT_FALSE(doc.OuvrirFichierComplet(chemin, true, true, false));
        EXPECT_FALSE(doc.VerifierFichierOuvert());
        EXPECT_EQ(doc.Nom, QString());
        EXPECT_EQ(pendant.Ouvertures(), 1);
    }
    // Cancelling gives no warning. The list is still empty here, so the two entries checked at the
    // end belong to the second opening alone.
    EXPECT_EQ(ui.BoxTexts(), QStringList());
    {
        // wrong twice, then right in other letter case
        PendantModale<Fiche> pendant([](Fiche &f) {
            zeltest::Settle();
            // "secre" is one letter short of the stored "Secret" and is refused. "secret" differs
            // only in case, so the third click closes the dialog and the document is read.
            for (const char *texte : {"faux", "secre", "secret"}) {
                Taper(f, QString::fromLatin1(texte));
                f.BoutonValider->Click();
            }
        });
        TDocumentProtege doc;
        EXPECT_TRUE(doc.OuvrirFichierComplet(chemin, true, true, false));
        EXPECT_EQ(doc.Nom, QStringLiteral("Dupont"));
        doc.FermerFichier();
    }
    EXPECT_EQ(ui.BoxTexts(), QStringList({kIncorrect, kIncorrect}));
}

TEST_F(MotDePasseTest, AReadingThreadGetsTheDialogShownByTheMainThread)
{
    std::thread::id filFiche;
    PendantModale<Fiche> pendant([&](Fiche &f) {
        filFiche = std::this_thread::get_id();
        Taper(f, QStringLiteral("secret"));
        f.BoutonValider->Click();
    });
    QString mdp = QStringLiteral("Secret");
    // Both flags are shared between the threads. mdp is a plain string, written by the reading
    // thread's call, so the main thread looks at it only after join.
    std::atomic<bool> fini{false}, reponse{false};
    std::thread lecteur([&] {
        reponse = SaisirMotDePasse(1, mdp, 0, false, QString(), {});
        // Set last, so that the loop below ends only when the answer has been stored.
        fini = true;
    });
    // The main thread has to keep processing events: the dialog is shown there while the reading
    // thread waits for its answer. A plain join at this point would leave each thread waiting for
    // the other.
    while (!fini)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    lecteur.join();
    // The script noted the thread it ran on, which must be this one and not the reader's.
    EXPECT_EQ(filFiche, std::this_thread::get_id());
    EXPECT_TRUE(reponse);
    EXPECT_EQ(mdp, QStringLiteral("Secret"));
}

} // namespace
