// The ten connector settings dialogs worked through their modal seam, opened as the
// catalogue opens them: what each shows, its checks and warnings (scripted boxes), what
// "Valider" writes and what "Annuler" leaves, the exclusion button's connector switch, the
// import-type radio labels, and the Cegid Quadratus dialog's own file.
#include "connectors/FicheParametrageConnecteur.h"
#include "connectors/GlobalFichierDossiersZEL.h"
#include "connectors/GlobalListeConnecteurs.h"
#include "controls/Didar.ZELButton.h"
#include "controls/Didar.ZELDirectoryEdit.h"
#include "controls/Didar.ZELEdit.h"
#include "controls/Didar.ZELFileNameEdit.h"
#include "controls/Didar.ZELPopupTitleBar.h"
#include "controls/Didar.ZELToggleSwitch.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "richcontrols/Didar.ZELRadioCheckLabel.h"
#include "tests/connectors/connecteur_factice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Runs the Qt event queue twice, so that events posted by handlers during the first pass get
// another turn before the test reads the state.
void Pump()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Fixture that replaces the modal loop with a plain function call. A test sets `script`, then
// calls Configurer() on a descriptor; the installed function shows the dialog, runs the script on
// it and hands back the modal result the script's clicks left. Nothing blocks, so the test reads
// settings, descriptor and boxes as soon as Configurer() returns.
class ParametrageTest : public ConnecteursTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first: the dialogs are installed on what it sets up, and TearDown
        // undoes the steps in the reverse order.
        ConnecteursTest::SetUp();
        InstallerFichesParametrageConnecteurs();
        formerModal = DefinirFicheParametrageModale([this](TFicheParametrageConnecteur &f) {
            // Cleared before the script runs, so that the result read below can only come from
            // this opening. A script that clicks nothing returns mrNone.
            f.SetModalResult(mrNone);
            f.Show();
            Pump();
            // Counted before the script, so an opening is counted even if its script stops early
            // on a failed ASSERT.
            ++ouvertures;
            if (script)
                script(f);
            // Read before Hide(), so that hiding the form cannot affect the answer given to
            // Configurer().
            const TModalResult r = f.ModalResult();
            f.Hide();
            return r;
        });
    }
    void TearDown() override
    {
        // The installed function captures `this`, so it has to go before the fixture is destroyed.
        DefinirFicheParametrageModale(formerModal);
        // Passes null as the settings hook of each plug in the default table, so that no dialog
        // registration reaches the next test. Entries with a null GUID name no connector and are
        // skipped.
        for (int i = PremierPlug; i <= DernierPlug; ++i)
            if (!TabPlugsDefaut[i].ConnecteurGuid.isNull())
                DefinirParametrageConnecteur(TabPlugsDefaut[i].ConnecteurGuid, nullptr);
        // The exclusion hooks set by a test are lambdas that hold its local variables by
        // reference. Those variables are gone once the test body ends, so the hooks are dropped
        // here.
        DefinirSaisieListeExclusion(nullptr);
        DefinirSelectionDossiersAExclure(nullptr);
        // Forms are reset, and the events this posts are run, while the base fixture's state still
        // exists.
        ResetForms();
        Pump();
        ConnecteursTest::TearDown();
    }

    // Goes from the code to the plug index, then to the GUID, then to a descriptor. Tests that
    // need state to last over several openings keep one descriptor and call Configurer() on it
    // repeatedly.
    static std::shared_ptr<TConnecteur> Descripteur(const char *Code)
    {
        return CreerConnecteur(GuidDepuisIndicePlug(IndicePlugDepuisCode(QLatin1String(Code))));
    }
    // The warnings shown so far.
    QStringList Avertissements() const
    {
        // Lists the text of the boxes recorded since the last fUi.Clear(), in the order shown.
        // Tests that compare the whole list in a loop therefore clear it at the start of each row.
        QStringList textes;
        for (const auto &b : fUi.Boxes())
            textes << b.text;
        return textes;
    }
    // Gives a script access to the controls of one concrete dialog. The cast also checks that the
    // connector's registration built the expected class.
    template <class F> static F &Fiche(TFicheParametrageConnecteur &f)
    {
        auto *fiche = dynamic_cast<F *>(&f);
        EXPECT_TRUE(fiche) << "wrong dialog class";
        return *fiche;
    }
    // "Valider" as the mouse gives it; the modal result tells whether the dialog closes.
    static bool Valider(TFicheParametrageConnecteur &f)
    {
        f.BoutonValider->Click();
        // After a refused check the result is not mrOk. The scripts then click "Annuler", so that
        // Configurer() ends with a cancel, as it would for a user who gives up.
        return f.ModalResult() == mrOk;
    }

    // Runs once per opening and stays set until it is replaced. Scripts capture locals of the test
    // by reference, so a script must not be run after those locals are gone.
    std::function<void(TFicheParametrageConnecteur &)> script;
    // Openings since the start of the test; 0 proves that Configurer() gave up before showing a
    // dialog.
    int ouvertures = 0;
    // What the modal seam held before SetUp, put back by TearDown.
    TFicheParametrageModale formerModal;
};

} // namespace

// Opens each dialog twice on the same descriptor: first cancelled, then accepted. The cancelled
// pass must leave the descriptor active, which is also the starting point the second pass needs.
TEST_F(ParametrageTest, SwitchOnlyDialogsStoreActifOnValiderAndNothingOnAnnuler)
{
    struct Row {
        const char *code;
        const char *caption;
        int hauteur;
    } rows[] = {
        {"FULLL", "Paramétrage avec Fulll", 172},
        {"ACD", "Paramétrage avec ACD ComptaExpert", 172},
        {"CEGIDOD", "Paramétrage avec Cegid On Demand", 172},
        {"MYUNISOFT", "Paramétrage avec MyUnisoft", 240},
        {"PENNYLANE", "Paramétrage avec Pennylane", 172},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.code);
        const auto c = Descripteur(r.code);
        ASSERT_TRUE(c);
        // Starts active, so that both passes try the same visible change, to inactive.
        c->SetActif(true);
        bool montre = true;
        script = [&](TFicheParametrageConnecteur &f) {
            EXPECT_EQ(f.Caption(), QString::fromUtf8(r.caption));
            EXPECT_EQ(f.ClientWidth(), 508);
            EXPECT_EQ(f.ClientHeight(), r.hauteur);
            montre = f.tsActif->Checked();
            // The switch is moved before "Annuler": a cancel with nothing changed would not show
            // that the descriptor is written on "Valider" alone.
            f.tsActif->SetChecked(false);
            f.BoutonAnnuler->Click();
        };
        EXPECT_FALSE(c->Configurer());
        EXPECT_TRUE(montre) << "the switch shows the descriptor";
        EXPECT_TRUE(c->Actif()) << "cancelled: unchanged";

        script = [&](TFicheParametrageConnecteur &f) {
            // Has to be switched off again, since this opening shows the descriptor, still active
            // after the cancel.
            f.tsActif->SetChecked(false);
            EXPECT_TRUE(Valider(f));
        };
        EXPECT_TRUE(c->Configurer());
        EXPECT_FALSE(c->Actif());
    }
    EXPECT_TRUE(Avertissements().isEmpty()) << "these dialogs check nothing";
    // Five rows opened twice each.
    EXPECT_EQ(ouvertures, 10);
}

// Each row starts from the same stored settings, types its own path and active state, and expects
// either everything written or nothing. The same text file is refused when the connector is on and
// stored when it is off, which shows that the switch decides whether the path is checked.
TEST_F(ParametrageTest, SageCoalaChecksThePathOnlyWhenActive)
{
    QTemporaryDir dir;
    // The mixed case of the extension is deliberate: the check has to accept it.
    const QString exe = dir.filePath(QStringLiteral("Espace.ExE"));
    const QString texte = dir.filePath(QStringLiteral("lisezmoi.txt"));
    // Both files are created empty, so the outcome rests on name and existence, not on content.
    // The text file exists and is still refused; the missing .exe has the right extension and is
    // refused too.
    for (const QString &f : {exe, texte}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString sage = QStringLiteral("Veuillez sélectionner le logiciel de production comptable SAGE.");
    struct Row {
        bool actif;
        QString chemin;
        QString message; // empty: stored
    } rows[] = {
        {true, exe, {}},
        {true, texte, sage},
        {true, dir.filePath(QStringLiteral("absent.exe")), sage},
        {true, dir.path(), sage},
        {true, {}, QStringLiteral("Vous devez renseigner l'emplacement de l'exe COALA.")},
        {false, {}, {}},
        {false, texte, {}},
    };
    const auto c = Descripteur("COALA");
    for (const Row &r : rows) {
        SCOPED_TRACE(r.chemin.toStdString() + (r.actif ? " on" : " off"));
        fUi.Clear();
        // Presets that differ from what the script enters: the path changes and the list option
        // goes from 1 to 0. A write and a refusal can then be told apart for both.
        ParamsPlug.CoalaEmplacementExecutable = QStringLiteral("C:/avant.exe");
        ParamsPlug.CoalaUtiliserListeDossiers = 1;
        ParamsPlug.CoalaListeDossiersExclus = QStringLiteral("A1");
        bool ferme = false;
        script = [&](TFicheParametrageConnecteur &f) {
            // The first expectations prove that the dialog was filled from the settings record
            // before the script changes anything.
            auto &coala = Fiche<TFicheParametrageConnecteurSageCoala>(f);
            EXPECT_EQ(coala.SelectionCOALA->Text(), QStringLiteral("C:/avant.exe"));
            EXPECT_TRUE(coala.tsUtiliserDossiers->Checked());
            EXPECT_EQ(coala.FListeDossiersExclus, QStringLiteral("A1"));
            coala.SelectionCOALA->SetText(r.chemin);
            coala.tsUtiliserDossiers->SetChecked(false);
            coala.tsActif->SetChecked(r.actif);
            // Kept in a variable because the "Annuler" click that follows a refusal replaces the
            // modal result.
            ferme = Valider(f);
            if (!ferme)
                f.BoutonAnnuler->Click();
        };
        EXPECT_EQ(c->Configurer(), r.message.isEmpty());
        EXPECT_EQ(ferme, r.message.isEmpty()) << "a failed check keeps the dialog open";
        if (r.message.isEmpty()) {
            EXPECT_TRUE(Avertissements().isEmpty());
            EXPECT_EQ(ParamsPlug.CoalaEmplacementExecutable, r.chemin);
            EXPECT_EQ(ParamsPlug.CoalaUtiliserListeDossiers, 0);
            EXPECT_EQ(c->Actif(), r.actif);
        } else {
            // Compares the whole list, so a second box for the same refusal would fail as well.
            EXPECT_EQ(Avertissements(), QStringList{r.message});
            EXPECT_EQ(ParamsPlug.CoalaEmplacementExecutable, QStringLiteral("C:/avant.exe")) << "nothing written";
            EXPECT_EQ(ParamsPlug.CoalaUtiliserListeDossiers, 1);
        }
    }
}

// The server is checked before the login pair: the active row with all three fields empty gets the
// server message alone. The login and the password share one message, whichever of them is
// missing.
TEST_F(ParametrageTest, CegidPGIExpertNeedsServerThenLoginAndPassword)
{
    const QString serveur = QStringLiteral("Vous devez renseigner l'emplacement du serveur");
    const QString couple = QStringLiteral("Le couple Login / Mot de passe est obligatoire");
    struct Row {
        bool actif;
        const char *serveur, *login, *motPasse;
        QString message;
    } rows[] = {
        {true, "SRV\\SQL", "sa", "secret", {}},
        {true, "", "", "", serveur},
        {true, "SRV\\SQL", "", "secret", couple},
        {true, "SRV\\SQL", "sa", "", couple},
        {false, "", "", "", {}},
    };
    const auto c = Descripteur("PGI");
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.serveur) + "/" + r.login + "/" + r.motPasse);
        // The boxes and the three settings are reset for each row, because a stored row would
        // otherwise change what the next dialog shows.
        fUi.Clear();
        ParamsPlug.CegidPGIServeur = QStringLiteral("ANCIEN");
        ParamsPlug.CegidPGILogin = QStringLiteral("vieux");
        ParamsPlug.CegidPGIMotDePasse = QStringLiteral("mdp");
        script = [&](TFicheParametrageConnecteur &f) {
            auto &pgi = Fiche<TFicheParametrageConnecteurCegidPGIExpert>(f);
            EXPECT_EQ(pgi.SelectionServeurPGI->Text(), QStringLiteral("ANCIEN"));
            EXPECT_EQ(pgi.EdtLogin->Text(), QStringLiteral("vieux"));
            EXPECT_EQ(pgi.EdtMotPasse->Text(), QStringLiteral("mdp"));
            // The mask changes the display alone; Text() above still returned the real password.
            EXPECT_EQ(pgi.EdtMotPasse->PasswordChar(), QChar(u'*'));
            pgi.SelectionServeurPGI->SetText(QString::fromUtf8(r.serveur));
            pgi.EdtLogin->SetText(QString::fromUtf8(r.login));
            pgi.EdtMotPasse->SetText(QString::fromUtf8(r.motPasse));
            // With the connector off nothing is required: the last row stores three empty strings
            // over the old values.
            pgi.tsActif->SetChecked(r.actif);
            if (!Valider(f))
                f.BoutonAnnuler->Click();
        };
        EXPECT_EQ(c->Configurer(), r.message.isEmpty());
        if (r.message.isEmpty()) {
            EXPECT_EQ(ParamsPlug.CegidPGIServeur, QString::fromUtf8(r.serveur));
            EXPECT_EQ(ParamsPlug.CegidPGILogin, QString::fromUtf8(r.login));
            EXPECT_EQ(ParamsPlug.CegidPGIMotDePasse, QString::fromUtf8(r.motPasse));
            EXPECT_TRUE(Avertissements().isEmpty());
        } else {
            EXPECT_EQ(Avertissements(), QStringList{r.message});
            EXPECT_EQ(ParamsPlug.CegidPGIServeur, QStringLiteral("ANCIEN"));
            EXPECT_EQ(ParamsPlug.CegidPGIMotDePasse, QStringLiteral("mdp"));
        }
    }
}

// Four stages on one descriptor and one settings record, in an order that matters. The second
// stage leaves the connector active for the later ones, and the boxes are not cleared, so their
// count grows from 1 to 2 over the test.
TEST_F(ParametrageTest, CegidQuadratusStoresAnyFolderWritesItsFileAndKeepsModeQuadra)
{
    QTemporaryDir dir;
    const auto c = Descripteur("QUADRA");
    // Starts false, so that the mode set while the dialog is open can be seen and its return to
    // false checked.
    ParamsPlug.ModeQUADRA = false;
    bool modePendant = false;

    // Empty while active: refused.
    script = [&](TFicheParametrageConnecteur &f) {
        // Read inside the script, the one moment when the dialog is open.
        modePendant = ParamsPlug.ModeQUADRA;
        auto &q = Fiche<TFicheParametrageConnecteurCegidQuadratus>(f);
        q.SelectionRepertoireCPTA->SetText(QString());
        q.tsActif->SetChecked(true);
        EXPECT_FALSE(Valider(f));
        f.BoutonAnnuler->Click();
    };
    EXPECT_FALSE(c->Configurer());
    EXPECT_TRUE(modePendant) << "the dialog reads the settings as Quadratus";
    EXPECT_FALSE(ParamsPlug.ModeQUADRA) << "and puts the mode back";
    EXPECT_EQ(Avertissements(), QStringList{QStringLiteral("Vous devez renseigner l'emplacement du dossier \"CPTA\".")});

    // An existing folder: stored, and the excluded-folders file written there.
    ParamsPlug.CegidQuadratusListeDossiersExclus = QStringLiteral("Q1,Q2");
    script = [&](TFicheParametrageConnecteur &f) {
        auto &q = Fiche<TFicheParametrageConnecteurCegidQuadratus>(f);
        // The list set in the settings record just before must be in the dialog as soon as it
        // opens.
        EXPECT_EQ(q.FListeDossiersExclus, QStringLiteral("Q1,Q2"));
        q.SelectionRepertoireCPTA->SetText(dir.path());
        q.tsUtiliserDossiers->SetChecked(true);
        q.tsActif->SetChecked(true);
        EXPECT_TRUE(Valider(f));
    };
    EXPECT_TRUE(c->Configurer());
    EXPECT_FALSE(ParamsPlug.ModeQUADRA);
    EXPECT_EQ(ParamsPlug.CegidQuadratusRepertoireCPTA, dir.path());
    EXPECT_EQ(ParamsPlug.CegidQuadratusUtiliserListeDossiers, 1);
    // "Valider" also copies the list to the connector's entry in the plug table, the entry that
    // the file reader fills below.
    EXPECT_EQ(ParamsPlug.TabPlugs[IndicePlugDepuisCode("QUADRA")].DossiersExclus, QStringLiteral("Q1,Q2"));
    // Emptied so that the list found after the read can only have come from the file.
    ParamsPlug.TabPlugs[IndicePlugDepuisCode("QUADRA")].DossiersExclus.clear();
    ASSERT_TRUE(LireDossiersExclusQuadra()) << "the file is in the CPTA folder";
    EXPECT_EQ(ParamsPlug.TabPlugs[IndicePlugDepuisCode("QUADRA")].DossiersExclus, QStringLiteral("Q1,Q2"));

    // A folder that does not exist is stored too; the connector is then not configured.
    const QString absent = dir.filePath(QStringLiteral("absent/CPTA"));
    script = [&](TFicheParametrageConnecteur &f) {
        // Only the path changes here. The switch shows the descriptor, left active by the stage
        // before, so this path is accepted with the connector on; in the Sage Coala dialog a
        // missing file is refused.
        Fiche<TFicheParametrageConnecteurCegidQuadratus>(f).SelectionRepertoireCPTA->SetText(absent);
        EXPECT_TRUE(Valider(f));
    };
    EXPECT_TRUE(c->Configurer());
    EXPECT_EQ(ParamsPlug.CegidQuadratusRepertoireCPTA, absent);
    EXPECT_FALSE(c->EstConfigure());
    EXPECT_FALSE(QFileInfo::exists(absent)) << "no folder made for the file";
    // The count is still 1: skipping the file for a missing folder is silent.
    EXPECT_EQ(Avertissements().size(), 1) << "only the first refusal";

    // A folder where the file cannot be written: settings kept, the failure told.
    const QString bloque = dir.filePath(QStringLiteral("bloque"));
    // A folder bearing the file's own name blocks the write. Unlike removed permissions, this
    // works under any account, including root.
    ASSERT_TRUE(QDir().mkpath(bloque + QStringLiteral("/DossiersExclus.quadra")));
    script = [&](TFicheParametrageConnecteur &f) {
        Fiche<TFicheParametrageConnecteurCegidQuadratus>(f).SelectionRepertoireCPTA->SetText(bloque);
        EXPECT_TRUE(Valider(f));
    };
    EXPECT_TRUE(c->Configurer());
    EXPECT_EQ(ParamsPlug.CegidQuadratusRepertoireCPTA, bloque);
    // The refusal of the first stage plus this one. The failed write does not undo the settings:
    // Configurer() returned true and the path is stored.
    ASSERT_EQ(Avertissements().size(), 2);
    EXPECT_TRUE(Avertissements().last().contains(QStringLiteral("DossiersExclus.quadra")));
}

// The exclusion button makes the dialog's connector the active one for the time of the list edit,
// then puts the former one back. The hook notes the settings as the list edit sees them, and the
// script checks them again once the click returns. The edited list lives in the dialog until
// "Valider".
TEST_F(ParametrageTest, ExclusionButtonSwitchesConnectorAndAnnulerDropsTheList)
{
    // Another connector than the one being set up is active, so that both the switch and the
    // return are visible.
    Activer("PENNYLANE");
    const std::int16_t pennylane = ParamsPlug.PlugActif;
    ParamsPlug.CoalaEmplacementExecutable = QStringLiteral("C:/stocke.exe");
    ParamsPlug.CoalaListeDossiersExclus = QStringLiteral("B2");
    ParamsPlug.CoalaUtiliserListeDossiers = 0;
    // What the typed list's dialog saw.
    std::int16_t plugPendant = -2;
    bool coalaPendant = false;
    QString cheminPendant;
    // Stands in for the dialog where the list is typed. The list arrives filled with the current
    // exclusions and returning true accepts the edit, so "B2" with "C3" added becomes "B2,C3".
    DefinirSaisieListeExclusion([&](int, const ArrayDossierPlug &, rtl::TStringList &Liste) {
        plugPendant = ParamsPlug.PlugActif;
        coalaPendant = ParamsPlug.ModeCOALA;
        cheminPendant = ParamsPlug.CoalaEmplacementExecutable;
        Liste.Add(QStringLiteral("C3"));
        return true;
    });
    const auto c = Descripteur("COALA");
    // "Annuler" has to come first: it leaves "B2" stored, so both passes start from the same list.
    // After a "Valider" the stored list would already be "B2,C3".
    for (const bool valider : {false, true}) {
        SCOPED_TRACE(valider ? "Valider" : "Annuler");
        script = [&](TFicheParametrageConnecteur &f) {
            auto &coala = Fiche<TFicheParametrageConnecteurSageCoala>(f);
            coala.SelectionCOALA->SetText(QStringLiteral("C:/tape.exe"));
            // Switched off so that "Valider" does not check the typed path, which names no real
            // file.
            coala.tsActif->SetChecked(false);
            coala.btnExclusionDossiers->Click();
            // The dialog holds the new list as soon as the edit is accepted, even on the pass that
            // is cancelled afterwards.
            EXPECT_EQ(coala.FListeDossiersExclus, QStringLiteral("B2,C3"));
            EXPECT_EQ(coala.SelectionCOALA->Text(), QStringLiteral("C:/tape.exe")) << "the typed path is kept";
            EXPECT_EQ(ParamsPlug.PlugActif, pennylane) << "switched back";
            EXPECT_TRUE(ParamsPlug.ModePennylane);
            EXPECT_FALSE(ParamsPlug.ModeCOALA);
            // The typed path was lent to the settings during the edit and has been taken back.
            // This is checked before "Valider", which would store it for good.
            EXPECT_EQ(ParamsPlug.CoalaEmplacementExecutable, QStringLiteral("C:/stocke.exe"));
            if (valider)
                EXPECT_TRUE(Valider(f));
            else
                f.BoutonAnnuler->Click();
        };
        EXPECT_EQ(c->Configurer(), valider);
        EXPECT_EQ(plugPendant, IndicePlugDepuisCode("COALA"));
        EXPECT_TRUE(coalaPendant);
        // Seen during the edit, before anything was stored, whereas the settings held
        // "C:/stocke.exe" when the button was clicked on the first pass.
        EXPECT_EQ(cheminPendant, QStringLiteral("C:/tape.exe")) << "the module reads the dialog's path";
        EXPECT_EQ(ParamsPlug.CoalaListeDossiersExclus, valider ? QStringLiteral("B2,C3") : QStringLiteral("B2"));
    }

    // PGI always types its list, whatever the dialog does to the list.
    bool saisie = false;
    // Returns false, as a cancelled edit does, after noting that it was called.
    DefinirSaisieListeExclusion([&](int, const ArrayDossierPlug &, rtl::TStringList &) {
        saisie = true;
        return false;
    });
    // Fails the test if it is called, which proves that PGI takes the typed list and not this
    // route.
    DefinirSelectionDossiersAExclure([&](int, const ArrayDossierPlug &, rtl::TStringList &) {
        ADD_FAILURE() << "PGI has no software pick";
        return false;
    });
    ParamsPlug.CegidPGIListeDossiersExclus = QStringLiteral("P1");
    script = [&](TFicheParametrageConnecteur &f) {
        auto &pgi = Fiche<TFicheParametrageConnecteurCegidPGIExpert>(f);
        pgi.btnExclusionDossiers->Click();
        EXPECT_EQ(pgi.FListeDossiersExclus, QStringLiteral("P1")) << "a cancelled edit keeps the list";
        f.BoutonAnnuler->Click();
    };
    // The temporary descriptor lives until the end of the full expression, so it outlasts the
    // dialog.
    EXPECT_FALSE(Descripteur("PGI")->Configurer());
    EXPECT_TRUE(saisie);
    EXPECT_EQ(ParamsPlug.PlugActif, pennylane);
}

// Runs the same body over two connectors. Each goes from FEC to Balance and back, so both radios
// are seen as the initial choice and as the new one; then both are cleared to get the refusal.
TEST_F(ParametrageTest, ImportTypeFrameRadiosFillAndWriteTheType)
{
    struct Row {
        const char *code;
        // Pointer to member, so that one body can read and write a different setting for each
        // connector. In `ParamsPlug.*r.champ` the plain dot binds first, so it reads as
        // ParamsPlug.*(r.champ).
        TTypeImportDonnees StructParamsPlug::*champ;
    } rows[] = {
        {"DODEDE", &StructParamsPlug::ACDdodedeTypeImport},
        {"QUADRAOD", &StructParamsPlug::QuadraOnDemandTypeImport},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.code);
        const auto c = Descripteur(r.code);
        ASSERT_TRUE(c);
        // Gives access to TypeImportDonnees(), to compare the connector's own answer with the
        // stored field.
        auto *typeImport = dynamic_cast<TConnecteurAvecTypeImport *>(c.get());
        ASSERT_TRUE(typeImport);
        for (const TTypeImportDonnees avant : {TTypeImportDonnees::tidFEC, TTypeImportDonnees::tidBalance}) {
            ParamsPlug.*r.champ = avant;
            const TTypeImportDonnees apres =
                avant == TTypeImportDonnees::tidFEC ? TTypeImportDonnees::tidBalance : TTypeImportDonnees::tidFEC;
            TFrameTypeImport *frame = nullptr;
            script = [&](TFicheParametrageConnecteur &f) {
                frame = f.FindComponent(QStringLiteral("FrameTypeImport")) ? dynamic_cast<TFrameTypeImport *>(
                                                                                 f.FindComponent(QStringLiteral("FrameTypeImport")))
                                                                           : nullptr;
                // ASSERT leaves the script, not the test. No button has been clicked at that
                // point, so the modal result stays mrNone.
                ASSERT_TRUE(frame);
                EXPECT_EQ(frame->lblChoixImport->Caption(), QStringLiteral("Choisissez votre type d'import :"));
                // Each label has a text per state. One radio is read unchecked and the other
                // checked, whichever is selected, so the wording does not depend on the selection.
                EXPECT_EQ(frame->rdImporterFec->StateUnChecked().Text(), QStringLiteral("Importer un FEC"));
                EXPECT_EQ(frame->rdImporterBalance->StateChecked().Text(), QStringLiteral("Importer une Balance"));
                EXPECT_FALSE(frame->ImgViaOrvane->Visible());
                EXPECT_FALSE(frame->lblIdentifiantsRequis->Visible());
                EXPECT_EQ(frame->rdImporterFec->Checked(), avant == TTypeImportDonnees::tidFEC);
                EXPECT_EQ(frame->rdImporterBalance->Checked(), avant == TTypeImportDonnees::tidBalance);
                // The other label checked: one radio at a time.
                (apres == TTypeImportDonnees::tidFEC ? frame->rdImporterFec : frame->rdImporterBalance)->SetChecked(true);
                // The script checked one radio and did not touch the other: the frame must have
                // cleared it.
                EXPECT_NE(frame->rdImporterFec->Checked(), frame->rdImporterBalance->Checked());
                EXPECT_TRUE(Valider(f));
            };
            EXPECT_TRUE(c->Configurer());
            EXPECT_EQ(ParamsPlug.*r.champ, apres);
            // The connector must report what the dialog wrote, without being created again.
            EXPECT_EQ(typeImport->TypeImportDonnees(), apres);
        }
        // Neither selected: refused, nothing written.
        fUi.Clear();
        ParamsPlug.*r.champ = TTypeImportDonnees::tidFEC;
        script = [&](TFicheParametrageConnecteur &f) {
            auto *frame = dynamic_cast<TFrameTypeImport *>(f.FindComponent(QStringLiteral("FrameTypeImport")));
            ASSERT_TRUE(frame);
            // Clearing both from code gives the state with no choice, which is then refused with a
            // message.
            frame->rdImporterFec->SetChecked(false);
            frame->rdImporterBalance->SetChecked(false);
            EXPECT_FALSE(Valider(f));
            f.BoutonAnnuler->Click();
        };
        EXPECT_FALSE(c->Configurer());
        EXPECT_EQ(Avertissements(), QStringList{QStringLiteral("Il faut choisir un type d'import")});
        EXPECT_EQ(ParamsPlug.*r.champ, TTypeImportDonnees::tidFEC);
    }
}

// Refuses an address that begins with plain http, in upper case or after a leading space too. An
// empty address is accepted. What is accepted is stored exactly as typed.
TEST_F(ParametrageTest, DodedeAddressIsStoredUnlessPlainHttp)
{
    const auto c = Descripteur("DODEDE");
    struct Row {
        const char *adresse;
        bool stockee;
    } rows[] = {
        {"https://cabinet.exemple.fr/cnx/api", true},
        {"", true},
        {"http://cabinet.exemple.fr/cnx/api", false},
        {" HTTP://cabinet.exemple.fr/cnx/api", false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.adresse);
        fUi.Clear();
        // A recognisable former address, so that a refusal shows as an unchanged setting.
        ParamsPlug.NomServeurdOdede = QStringLiteral("https://avant/cnx/api");
        script = [&](TFicheParametrageConnecteur &f) {
            auto &d = Fiche<TFicheParametrageConnecteurACDdodede>(f);
            EXPECT_EQ(d.EdtURLConnexionDOdede->Text(), QStringLiteral("https://avant/cnx/api"));
            // Only the two ends of the example are checked; the host between them is free to
            // change.
            EXPECT_TRUE(d.lblExemple->Caption().startsWith(QLatin1String("https://")));
            EXPECT_TRUE(d.lblExemple->Caption().endsWith(QLatin1String("/cnx/api")));
            d.EdtURLConnexionDOdede->SetText(QString::fromUtf8(r.adresse));
            if (!Valider(f))
                f.BoutonAnnuler->Click();
        };
        EXPECT_EQ(c->Configurer(), r.stockee);
        EXPECT_EQ(ParamsPlug.NomServeurdOdede,
                  r.stockee ? QString::fromUtf8(r.adresse) : QStringLiteral("https://avant/cnx/api"));
        // Exactly one box per refusal; its wording is not compared here.
        EXPECT_EQ(Avertissements().size(), r.stockee ? 0 : 1);
    }
}

// Replaces the command that opens addresses with a shell script, clicks the help icon and compares
// the address noted with the descriptor's UrlFreshDesk().
TEST_F(ParametrageTest, HelpIconOpensTheConnectorsPage)
{
    // The opener is a script that notes the address it is given.
    QTemporaryDir dir;
    const QString note = dir.filePath(QStringLiteral("ouvert.txt"));
    const QString ouvreur = dir.filePath(QStringLiteral("ouvreur.sh"));
    {
        // The inner block closes the file before it is used: the text has to be on disk, and Linux
        // refuses to execute a file that is still open for writing.
        QFile f(ouvreur);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // arg() replaces %1 with the note's path and leaves %s alone, since Qt's place markers are
        // numbers. printf then writes the address with no line end, so it can be compared as it
        // is.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(note).toUtf8());
    }
    QFile::setPermissions(ouvreur, QFile::permissions(ouvreur) | QFileDevice::ExeOwner);
    // The environment belongs to the whole process, so the former value is put back below; a null
    // one is taken to mean that the variable was not set.
    const QByteArray avant = qgetenv("ZEL_OPEN_COMMAND");
    qputenv("ZEL_OPEN_COMMAND", ouvreur.toLocal8Bit());
    const auto c = Descripteur("FULLL");
    script = [&](TFicheParametrageConnecteur &f) {
        ASSERT_TRUE(f.titleBar->OnHelpClick);
        // Calls the title bar's handler directly, with the title bar as its sender.
        f.titleBar->OnHelpClick(f.titleBar);
        f.BoutonAnnuler->Click();
    };
    EXPECT_FALSE(c->Configurer());
    if (avant.isNull())
        qunsetenv("ZEL_OPEN_COMMAND");
    else
        qputenv("ZEL_OPEN_COMMAND", avant);
    // Read without waiting: the opener has to be done when Configurer() returns.
    QFile f(note);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the opener ran";
    EXPECT_EQ(QString::fromUtf8(f.readAll()), c->UrlFreshDesk());
}

// With no settings record Configurer() must return false before the modal function is reached,
// which the opening count proves.
TEST_F(ParametrageTest, WithoutASettingsRecordNothingOpens)
{
    ParamsPlugActif = nullptr;
    EXPECT_FALSE(Descripteur("COALA")->Configurer());
    EXPECT_EQ(ouvertures, 0);
}
