// The generic login box worked in its own modal loop: the form as its file makes it, the
// field that has the cursor, what each way of closing hands back (typed keys, Enter,
// Escape, "Annuler"), the "remember me" option and the shorter form without it, a busy
// cursor that must not lose what was typed, and a call from an import's worker thread.
#include "connectors/ParamsConnexionGenerique.h"
#include "controls/Outils.h"
#include "controls/ValeursControles.h"
#include "controls/VivuRivizo.CheckBox.h"
#include "controls/VivuRivizo.Edit.h"
#include "controls/VivuRivizo.GroupBox.h"
#include "controls/VivuRivizo.h"
#include "foundation/GlobalFenetres.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Geometry.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/connectors/connecteur_factice.h"
#include "tests/connectors/fiche_modale.h"
#include "tests/support/window_system.h"

#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <thread>

using namespace vcl;
using zeltest::FenetreDe;
using zeltest::PendantModale;

namespace {

using Fiche = TFicheParamsConnexionGenerique;

// Forms and pending events are cleaned up here ahead of the shared connector teardown, so a form
// opened by one test can't reach the next one.
class ConnexionGeneriqueTest : public ConnecteursTest {
protected:
    void TearDown() override
    {
        // The forms go first, then Settle works off what their closing leaves pending, and only
        // then does the base class undo its own set-up.
        ResetForms();
        zeltest::Settle();
        ConnecteursTest::TearDown();
    }
};

// One call of the login box, seen from the caller: login, motDePasse and seSouvenir go in with the
// caller's values and come out as the box left them, next to its two results.
struct Appel {
    QString login, motDePasse;
    bool seSouvenir = false;
    // Starts at -1, which no row expects, so a call that left the modal result unset would show up
    // in the comparison.
    int resultatModal = -1;
    bool reponse = false;
};

// Runs the box and returns only once it has closed. A test therefore has to create its
// PendantModale beforehand, because the callback in it is what works the form and closes it. The
// texts are read as UTF-8, and the four in-out values are passed straight from the fields of the
// result.
Appel Afficher(const char *titre, const char *login, const char *motDePasse, bool avecSeSouvenir, bool seSouvenir)
{
    Appel a;
    a.login = QString::fromUtf8(login);
    a.motDePasse = QString::fromUtf8(motDePasse);
    a.seSouvenir = seSouvenir;
    a.reponse = AfficherParamsConnexionGenerique(QString::fromUtf8(titre), a.login, a.motDePasse, avecSeSouvenir,
                                                 a.seSouvenir, a.resultatModal);
    return a;
}

} // namespace

TEST_F(ConnexionGeneriqueTest, ReadsItsFormAsStored)
{
    // Built directly and not shown, so these are the values before the caller's title, texts or
    // remember option are applied.
    Fiche f;
    EXPECT_EQ(f.Caption(), QStringLiteral("Paramètres de connexion"));
    EXPECT_EQ(f.BorderStyle(), bsDialog);
    EXPECT_EQ(f.ClientWidth(), 283);
    EXPECT_EQ(f.ClientHeight(), 164);
    EXPECT_EQ(f.Color(), clWhite);
    EXPECT_EQ(f.Font().Name(), QStringLiteral("Calibri"));
    EXPECT_TRUE(f.KeyPreview());
    EXPECT_EQ(f.Position(), poScreenCenter);

    EXPECT_EQ(f.Cadre->Align(), alClient);
    // With the client area of 283 by 164 the right edge is 283 - 8 = 275, and the bottom edge is
    // 164 less the 37 of the button panel less 8, which makes 119.
    EXPECT_EQ(f.Cadre->BoundsRect(), TRect(8, 8, 275, 164 - 37 - 8)) << "8-pixel margins above the buttons";
    EXPECT_EQ(f.Cadre->StyleFrame(), sgHeaderBottomLine);
    EXPECT_EQ(f.Cadre->ColorHeader(), TColor(13606400));
    EXPECT_EQ(f.Cadre->CaptionColor(), clWhite);
    EXPECT_TRUE(f.Cadre->UpperCase());
    EXPECT_EQ(f.Cadre->Caption(), QStringLiteral("Identifiants ZEL"));

    EXPECT_EQ(f.Label23->Caption(), QStringLiteral("Login"));
    EXPECT_EQ(f.Label4->Caption(), QStringLiteral("Mot de passe"));
    EXPECT_EQ(f.ZoneLogin->MaxLength(), 255);
    EXPECT_EQ(f.ZoneLogin->PasswordChar(), QChar());
    EXPECT_EQ(f.ZoneMotDePasse->PasswordChar(), QChar(u'*'));
    EXPECT_FALSE(f.chkSeSouvenirDeMoi->Visible());
    EXPECT_EQ(f.chkSeSouvenirDeMoi->Caption(), QStringLiteral("Se souvenir de moi"));

    EXPECT_EQ(f.FondBouton->Align(), alBottom);
    EXPECT_EQ(f.FondBouton->Height(), 37);
    for (TPersoButton *b : {f.BoutonValider, f.BoutonAnnuler}) {
        EXPECT_EQ(b->Width(), 95);
        EXPECT_EQ(b->Height(), 29);
    }
    EXPECT_EQ(f.BoutonValider->Caption(), QStringLiteral("Valider"));
    EXPECT_EQ(f.BoutonAnnuler->Caption(), QStringLiteral("Annuler"));
    EXPECT_FALSE(f.BoutonValider->Cancel());
    EXPECT_TRUE(f.BoutonAnnuler->Cancel());
    // the two fields sit side by side with their labels, one row each
    EXPECT_LT(f.Label23->Top(), f.ZoneLogin->Top() + f.ZoneLogin->Height());
    // Left + Width - 1 is the label's last pixel column, so a field that starts right where the
    // label ends still passes.
    EXPECT_GT(f.ZoneLogin->Left(), f.Label23->Left() + f.Label23->Width() - 1);
    EXPECT_GE(f.ZoneMotDePasse->Top(), f.ZoneLogin->Top() + f.ZoneLogin->Height());
}

// Each row opens the box once, closes it in one way and compares what comes back. A validation
// returns the trimmed field texts with mrOk; a cancel returns the caller's own texts with
// mrCancel.
TEST_F(ConnexionGeneriqueTest, EachWayOfClosingHandsBackWhatItShould)
{
    enum How { Typed, Enter, Escape, Annuler, ValiderEmpty };
    struct Row {
        const char *name;
        const char *login, *motDePasse; // the caller's
        How how;
        bool reponse;
        int resultatModal;
        const char *loginRendu, *motDePasseRendu;
        // The cursor starts in the password field when the caller already knows a login, and in
        // the login field otherwise: "bob" gives true, an empty login gives false even when a
        // password such as "old" is passed.
        bool curseurSurMotDePasse;
    } rows[] = {
        // typed over the caller's texts; blanks around both are cut
        {"typed", "", "", Typed, true, mrOk, "alice", "s3cret", false},
        {"known login", "bob", "", Typed, true, mrOk, "alice", "s3cret", true},
        {"enter validates", "bob", "old", Enter, true, mrOk, "bob", "old", true},
        {"escape cancels", "bob", "old", Escape, false, mrCancel, "bob", "old", true},
        {"annuler", "", "old", Annuler, false, mrCancel, "", "old", false},
        // nothing is checked: empty texts come back as they are
        {"empty accepted", "bob", "old", ValiderEmpty, true, mrOk, "", "", true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Both are filled in while the form is open and checked after the call, since the form
        // must not be relied on once the box has returned.
        bool curseurSurMotDePasse = false;
        QString titreMontre;
        // Runs inside the modal loop that Afficher starts below. Each branch of the switch has to
        // close the form, otherwise Afficher would not return.
        PendantModale<Fiche> pendant([&](Fiche &f) {
            zeltest::Settle();
            curseurSurMotDePasse = f.ActiveControl() == f.ZoneMotDePasse;
            // Whichever field was found, this makes sure the cursor is in one of the two and not
            // on a button or nowhere.
            EXPECT_EQ(f.ActiveControl(), curseurSurMotDePasse ? static_cast<TWinControl *>(f.ZoneMotDePasse)
                                                              : static_cast<TWinControl *>(f.ZoneLogin));
            titreMontre = f.Cadre->Caption();
            switch (r.how) {
            case Typed:
                // The field may hold the caller's login, so it is emptied first; otherwise the
                // keys would be mixed with "bob".
                EcrireValeurControle(f.ZoneLogin, QString());
                f.ZoneLogin->SetFocus();
                zeltest::TypeText(FenetreDe(f), QStringLiteral(" alice  "));
                EcrireValeurControle(f.ZoneMotDePasse, QString());
                f.ZoneMotDePasse->SetFocus();
                zeltest::TypeText(FenetreDe(f), QStringLiteral(" s3cret "));
                // The blanks are still in the field at this point, so the cut to "s3cret" in the
                // returned text comes from validating and not from typing.
                EXPECT_EQ(f.ZoneMotDePasse->Text(), QStringLiteral(" s3cret "));
                f.BoutonValider->Click();
                break;
            case Enter:
                // The key goes to the form's window rather than to a button, as it would from a
                // user who has just filled in a field.
                QTest::keyClick(FenetreDe(f), Qt::Key_Return);
                break;
            case Escape:
                QTest::keyClick(FenetreDe(f), Qt::Key_Escape);
                break;
            case Annuler:
                f.BoutonAnnuler->Click();
                break;
            case ValiderEmpty:
                // Three blanks must come back as an empty login, which shows that trimming applies
                // here too and that an empty result doesn't stop the validation.
                EcrireValeurControle(f.ZoneLogin, QStringLiteral("   "));
                EcrireValeurControle(f.ZoneMotDePasse, QString());
                f.BoutonValider->Click();
                break;
            }
        });
        const Appel a = Afficher("Identifiant My Unisoft cabinet", r.login, r.motDePasse, false, false);
        // Exactly one opening: a second one would mean the box had been shown again after the
        // answer.
        EXPECT_EQ(pendant.Ouvertures(), 1);
        EXPECT_EQ(titreMontre, QStringLiteral("Identifiant My Unisoft cabinet"));
        EXPECT_EQ(curseurSurMotDePasse, r.curseurSurMotDePasse);
        EXPECT_EQ(a.reponse, r.reponse);
        EXPECT_EQ(a.resultatModal, r.resultatModal);
        EXPECT_EQ(a.login, QString::fromUtf8(r.loginRendu));
        EXPECT_EQ(a.motDePasse, QString::fromUtf8(r.motDePasseRendu));
        EXPECT_TRUE(fUi.Boxes().isEmpty()) << "the box warns about nothing";
    }
}

// Each row sets whether the option is offered and what the caller had chosen, then ticks or
// unticks it if it is there. Without the option the caller's value must come back unchanged and
// the form must be shorter.
TEST_F(ConnexionGeneriqueTest, TheRememberOptionShowsTheBoxAndTheFormIsShorterWithout)
{
    struct Row {
        bool avecSeSouvenir;
        bool seSouvenir; // the caller's
        bool cocher;     // what the user ticks (with the box shown)
        bool rendu;
    } rows[] = {
        {true, false, true, true},
        {true, true, false, false},
        {true, true, true, true},
        // never shown: the caller's choice stays
        {false, true, false, true},
        {false, false, false, false},
    };
    for (const Row &r : rows) {
        // The three flags are printed as digits, so the row {true, false, true, ...} is traced as
        // 101.
        SCOPED_TRACE(testing::Message() << r.avecSeSouvenir << r.seSouvenir << r.cocher);
        bool visible = false, cocheeAuDebut = false;
        int hauteur = 0, hauteurClient = 0;
        QRgb sousLeCadre = 0;
        PendantModale<Fiche> pendant([&](Fiche &f) {
            zeltest::Settle();
            // the form's white between the group and the buttons, however tall the form
            const QImage vue = FrameWidgetOf(&f)->grab().toImage();
            // Column 3 lies left of the group, which starts at 8. On the full form the group ends
            // at 119 and the buttons start at 127, so 4 pixels below the group gives row 123,
            // inside the gap.
            sousLeCadre = vue.pixel(3, f.Cadre->Top() + f.Cadre->Height() + 4);
            EXPECT_EQ(f.FondBouton->Top() + f.FondBouton->Height(), f.ClientHeight());
            visible = f.chkSeSouvenirDeMoi->Visible();
            // what the window shows of the box, not only the model
            EXPECT_EQ(FrameWidgetOf(f.chkSeSouvenirDeMoi)->isVisible(), visible);
            QWidget *boite = FrameWidgetOf(f.chkSeSouvenirDeMoi);
            // The image is of the whole form, so a point near the box's top right corner is
            // converted to form coordinates before its pixel is read.
            const QPoint dansLaBoite = boite->mapTo(FrameWidgetOf(&f), QPoint(boite->width() - 3, 3));
            if (!visible) {
                EXPECT_EQ(vue.pixel(dansLaBoite), qRgb(255, 255, 255)) << "a hidden box shows nothing";
            }
            cocheeAuDebut = f.chkSeSouvenirDeMoi->Checked();
            hauteur = f.Height();
            hauteurClient = f.ClientHeight();
            // With the box hidden there is nothing a user could tick, so cocher is ignored in
            // those rows.
            if (r.avecSeSouvenir)
                EcrireCocheControle(f.chkSeSouvenirDeMoi, r.cocher, true);
            f.BoutonValider->Click();
        });
        const Appel a = Afficher("Titre", "bob", "pw", r.avecSeSouvenir, r.seSouvenir);
        EXPECT_TRUE(a.reponse);
        EXPECT_EQ(a.seSouvenir, r.rendu);
        EXPECT_EQ(visible, r.avecSeSouvenir);
        EXPECT_EQ(sousLeCadre, qRgb(255, 255, 255));
        if (r.avecSeSouvenir) {
            EXPECT_EQ(cocheeAuDebut, r.seSouvenir);
            EXPECT_EQ(hauteurClient, 164);
        } else {
            // The short height is 175 at 96 dots per inch and follows the screen resolution: at
            // 120 it is 175 * 120 / 96 = 218.75, which MulDiv rounds to 219.
            EXPECT_EQ(hauteur, MulDiv(175, RecupererResolution(), 96));
            EXPECT_LT(hauteurClient, 164);
        }
    }
}

TEST_F(ConnexionGeneriqueTest, WhatWasTypedIsTakenUnderABusyCursor)
{
    // A lapsed token asks during an import, whose busy cursor is still up.
    DebuterSablier();
    // The fields are written while the busy cursor is up, and validating must read these new texts
    // rather than hand back "ancien" and an empty password.
    PendantModale<Fiche> pendant([](Fiche &f) {
        EcrireValeurControle(f.ZoneLogin, QStringLiteral("nouveau"));
        EcrireValeurControle(f.ZoneMotDePasse, QStringLiteral("secret"));
        f.BoutonValider->Click();
    });
    const Appel a = Afficher("Titre", "ancien", "", false, false);
    // Ended only after the box has returned, so the busy cursor covers the whole modal run; it
    // also balances the start above for the tests that follow.
    TerminerSablier();
    EXPECT_TRUE(a.reponse);
    EXPECT_EQ(a.login, QStringLiteral("nouveau"));
    EXPECT_EQ(a.motDePasse, QStringLiteral("secret"));
}

// The worker calls the box like any other caller and waits for its answer, while the thread id
// noted in the callback tells which thread really ran the form.
TEST_F(ConnexionGeneriqueTest, AWorkerThreadGetsTheBoxShownByTheMainThread)
{
    std::thread::id filFiche;
    PendantModale<Fiche> pendant([&](Fiche &f) {
        filFiche = std::this_thread::get_id();
        EcrireValeurControle(f.ZoneMotDePasse, QStringLiteral("pw"));
        f.BoutonValider->Click();
    });
    // Written by the worker and read here only after join, so the plain struct needs no lock; fini
    // alone is shared while both threads run.
    Appel a;
    std::atomic<bool> fini{false};
    std::thread worker([&] {
        a = Afficher("Titre", "bob", "", false, false);
        fini = true;
    });
    // The main thread has to keep handling events, since the form is run there on the worker's
    // behalf. Joining straight away would leave each thread waiting for the other.
    while (!fini)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(filFiche, std::this_thread::get_id());
    EXPECT_TRUE(a.reponse);
    EXPECT_EQ(a.login, QStringLiteral("bob"));
    EXPECT_EQ(a.motDePasse, QStringLiteral("pw"));
}
