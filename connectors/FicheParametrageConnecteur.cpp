/*
 * Builds the settings dialogs of the accounting connectors and carries their values between the
 * controls, the record ParamsPlugActif points to and the connector object.
 * InstallerFichesParametrageConnecteurs ties each known connector GUID to a function that creates
 * the matching dialog and runs it modally. Showing the dialog calls Remplir to load the controls;
 * the Valider button calls Verifier and, when that returns no message, Ecrire to store them.
 * Dialogs with an exclusion button also lend their unsaved entries to the record while the list of
 * excluded folders is open. The record must therefore exist before a dialog is built, and stay in
 * place until it closes.
 */
#include "connectors/FicheParametrageConnecteur.h"

#include "connectors/GeneralPlugs.h"
#include "connectors/GlobalFichierDossiersZEL.h"
#include "connectors/GlobalLiaisonPlugs.h"
#include "controls/Didar.ZELButton.h"
#include "controls/Didar.ZELDirectoryEdit.h"
#include "controls/Didar.ZELEdit.h"
#include "controls/Didar.ZELFileNameEdit.h"
#include "controls/Didar.ZELPopupTitleBar.h"
#include "controls/Didar.ZELToggleSwitch.h"
#include "controls/Outils.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalFenetres.h"
#include "foundation/GlobalProcessus.h"
#include "foundation/GlobalTraces.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/StdCtrls.h"
#include "richcontrols/Didar.ZELRadioCheckLabel.h"

#include <QFileInfo>
#include <memory>
#include <utility>

using namespace vcl;

namespace {

// The function that runs a dialog in place of ShowModal; empty means ShowModal. A local static is
// built on first use, so it does not depend on the order in which other globals are initialised,
// and returning a reference lets DefinirFicheParametrageModale replace it.
TFicheParametrageModale &Modale()
{
    static TFicheParametrageModale runner;
    return runner;
}

// Form reading creates controls from their class names, so these classes must be registered before
// ReadFormResource runs. Both the dialog and the import-type frame call this each time they are
// built, so each registration has to tolerate being repeated.
void EnregistrerClasses()
{
    RegisterControlsClasses();
    RegisterZELButtonClasses();
    RegisterZELEditClasses();
    RegisterZELFileNameEditClasses();
    RegisterZELDirectoryEditClasses();
    RegisterZELPopupTitleBarClasses();
    RegisterZELToggleSwitchClasses();
    RegisterZELRadioCheckLabelClasses();
}

// Dereferences the pointer with no test: Parametrage refuses to open a dialog while
// ParamsPlugActif is null. The record is looked up again at each call, so callers do not keep a
// reference beyond one method.
StructParamsPlug &Reglages() { return *ParamsPlugActif; }

const QString MessageTypeImport = QStringLiteral("Il faut choisir un type d'import");

// The warning of the one check the dOdede address gets: its sign-in sends the password there.
const QString MessageAdresseNonSecurisee =
    QStringLiteral("L'URL de connexion doit être une adresse sécurisée (commençant par \"https://\").");

} // namespace

// ====================================================================== the import-type frame

TFrameTypeImport::TFrameTypeImport(rtl::TComponent *owner) : TCustomControl(owner)
{
    EnregistrerClasses();
    ReadFormResource(this, QStringLiteral("FrameTypeImport"));
    lblChoixImport = FormComponent<TLabel>(this, QStringLiteral("lblChoixImport"));
    rdImporterFec = FormComponent<TZELRadioLabel>(this, QStringLiteral("rdImporterFec"));
    rdImporterBalance = FormComponent<TZELRadioLabel>(this, QStringLiteral("rdImporterBalance"));
    ImgViaOrvane = FormComponent<TImage>(this, QStringLiteral("ImgViaOrvane"));
    lblIdentifiantsRequis = FormComponent<TLabel>(this, QStringLiteral("lblIdentifiantsRequis"));
}

// Any type other than tidFEC ticks the balance button, so a new value of the enumeration would
// land there until it gets a case of its own.
void TFrameTypeImport::Selectionner(TTypeImportDonnees Type)
{
    (Type == TTypeImportDonnees::tidFEC ? rdImporterFec : rdImporterBalance)->SetChecked(true);
}

// False until one of the two buttons is ticked. The dialogs' Verifier tests it before Ecrire reads
// TypeChoisi.
bool TFrameTypeImport::ChoixFait() const { return rdImporterFec->Checked() || rdImporterBalance->Checked(); }

// Gives tidFEC when the balance button is not ticked, which includes the case where neither is. On
// its own the result does not prove a choice was made; ChoixFait does.
TTypeImportDonnees TFrameTypeImport::TypeChoisi() const
{
    return rdImporterBalance->Checked() ? TTypeImportDonnees::tidBalance : TTypeImportDonnees::tidFEC;
}

// ====================================================================== the shared dialog

TFicheParametrageConnecteur::TFicheParametrageConnecteur(rtl::TComponent *owner, TConnecteur &Connecteur,
                                                         const QString &NomFiche, int Largeur, int Hauteur,
                                                         const TMethodTable &Methodes)
    : TForm(owner), FConnecteur(&Connecteur)
{
    // Must come before ReadFormResource, which needs the control classes by name.
    EnregistrerClasses();
    // A copy, because the derived dialog hands its own handlers in a const table. The three common
    // ones are added to it, so the form resource can name handlers of both levels in a single
    // read.
    TMethodTable methods = Methodes;
    methods.Add<TNotifyEvent>(QStringLiteral("FormShow"), [this](TControl *) { FormShow(); });
    methods.Add<TNotifyEvent>(QStringLiteral("BoutonValiderClick"), [this](TControl *) { BoutonValiderClick(); });
    methods.Add<TNotifyEvent>(QStringLiteral("titleBarHelpClick"), [this](TControl *) { titleBarHelpClick(); });
    ReadFormResource(this, NomFiche, methods);
    // These lookups work only once the resource has been read, since that is what creates the
    // controls. Derived constructors rely on the same order: their own Composant calls run after
    // this constructor has finished.
    titleBar = Composant<TZELPopupTitleBar>(QStringLiteral("titleBar"));
    FondBoutons = Composant<TFond>(QStringLiteral("FondBoutons"));
    BoutonValider = Composant<TZELButton>(QStringLiteral("BoutonValider"));
    BoutonAnnuler = Composant<TZELButton>(QStringLiteral("BoutonAnnuler"));
    tsActif = Composant<TZELToggleSwitch>(QStringLiteral("tsActif"));
    // The sizes given by the derived constructors, such as 508 wide and 172 high, are design
    // sizes; both go through AdapterResolution before they are applied. Setting them can raise a
    // resize while the derived part is not built yet.
    SetClientHeight(AdapterResolution(Hauteur));
    SetClientWidth(AdapterResolution(Largeur));
}

TFicheParametrageConnecteur::~TFicheParametrageConnecteur() = default;

// The const_cast lets const methods look a control up, as FormComponent takes a non-const form.
// The template body is in this .cpp, so only code here can instantiate it for a new control type.
template <class T> T *TFicheParametrageConnecteur::Composant(const QString &Nom) const
{
    return FormComponent<T>(const_cast<TFicheParametrageConnecteur *>(this), Nom);
}

// The controls are filled on show and not in the constructor: by then the derived dialog is
// complete, so its own Remplir runs and finds its control pointers set.
void TFicheParametrageConnecteur::FormShow() { Remplir(); }

// Overrides call this version for the active switch, whose state comes from the connector and not
// from the settings record.
void TFicheParametrageConnecteur::Remplir() { tsActif->SetChecked(FConnecteur->Actif()); }

void TFicheParametrageConnecteur::Ecrire() { FConnecteur->SetActif(tsActif->Checked()); }

// A refused check leaves the result at mrNone, which keeps the dialog open with the entries as
// typed, and nothing is stored. After a successful check the result is already mrOk when Ecrire
// runs, so a warning shown by Ecrire, as in the Quadratus dialog, does not stop the dialog from
// closing.
void TFicheParametrageConnecteur::BoutonValiderClick()
{
    SetModalResult(mrNone);
    const QString message = Verifier();
    if (!message.isEmpty()) {
        AfficherAvertissement(message);
        return;
    }
    SetModalResult(mrOk);
    Ecrire();
}

void TFicheParametrageConnecteur::titleBarHelpClick() { OuvrirDocument(FConnecteur->UrlFreshDesk(), 1); }

// ====================================================================== the exclusion button

TFicheParametrageAvecExclusion::TFicheParametrageAvecExclusion(rtl::TComponent *owner, TConnecteur &Connecteur,
                                                               const QString &NomFiche, int Largeur, int Hauteur,
                                                               const QString &CodeConnecteur)
    : TFicheParametrageAvecExclusion(owner, Connecteur, NomFiche, Largeur, Hauteur, CodeConnecteur,
                                     std::make_shared<bool>(false))
{
}

// The flag is created by the delegating constructor because the base constructor needs it before
// any member of this class exists. The resize handler and FPret share the same bool: the handler
// reads its copy of the pointer, the constructor body sets the value.
TFicheParametrageAvecExclusion::TFicheParametrageAvecExclusion(rtl::TComponent *owner, TConnecteur &Connecteur,
                                                               const QString &NomFiche, int Largeur, int Hauteur,
                                                               const QString &CodeConnecteur,
                                                               std::shared_ptr<bool> pret)
    : TFicheParametrageConnecteur(owner, Connecteur, NomFiche, Largeur, Hauteur,
                                  [this, pret] {
                                      // This lambda runs at once, while the base constructor's
                                      // argument is being evaluated. It only stores this in the
                                      // handlers; no member may be read here, as none is
                                      // constructed yet.
                                      TMethodTable m;
                                      m.Add<TNotifyEvent>(QStringLiteral("btnExclusionDossiersClick"),
                                                          [this](TControl *) { btnExclusionDossiersClick(); });
                                      // Reading the form and setting its size can raise a resize
                                      // inside the base constructor. The handler then finds false
                                      // through its own pointer and does nothing, so FormResize
                                      // does not touch members that are not built.
                                      m.Add<TNotifyEvent>(QStringLiteral("FormResize"), [this, pret](TControl *) {
                                          if (*pret)
                                              FormResize();
                                      });
                                      return m;
                                  }()),
      FCodeConnecteur(CodeConnecteur), FPret(std::move(pret))
{
    btnExclusionDossiers = Composant<TZELButton>(QStringLiteral("btnExclusionDossiers"));
    *FPret = true;
    // Resizes raised during construction were ignored, so the first placement of the button has to
    // be done by hand.
    FormResize();
}

// Keeps the right edge of the exclusion button level with that of Valider whatever the width of
// the form.
void TFicheParametrageAvecExclusion::FormResize()
{
    if (!btnExclusionDossiers || !BoutonValider || !FondBoutons)
        return;
    // The Left of Valider counts from the FondBoutons panel, so the panel's own Left is added.
    // With the panel at 0 and Valider at 380 with a width of 110, the right edge is 490; an
    // exclusion button 150 wide then goes to 340.
    const int droite = FondBoutons->Left() + BoutonValider->Left() + BoutonValider->Width();
    btnExclusionDossiers->SetLeft(droite - btnExclusionDossiers->Width());
}

// Opens the list of excluded folders with the entries still being typed, not those last saved. The
// list that comes back stays in FListeDossiersExclus; it reaches the settings record only if the
// user validates and Ecrire runs.
void TFicheParametrageAvecExclusion::btnExclusionDossiersClick()
{
    const std::int16_t plugAvant = ParamsPlug.PlugActif;
    const std::int16_t plugConnecteur = IndicePlugDepuisCode(FCodeConnecteur);
    // Done before the active plug changes, so the typed values go into the record the dialog was
    // filled from.
    EchangerChampsModule();
    // Whatever the exclusion dialog does, the active connector and the record's fields come
    // back as they were.
    struct Retour {
        TFicheParametrageAvecExclusion *fiche;
        std::int16_t plugAvant;
        ~Retour()
        {
            // The former plug comes back before the second exchange, so both exchanges run with
            // the same active plug. In the other order the typed values could be swapped with the
            // fields of another record. Being in a destructor, this also runs when the exclusion
            // dialog throws.
            if (ParamsPlug.PlugActif != plugAvant) {
                ParamsPlug.PlugActif = plugAvant;
                SetModePlug();
            }
            fiche->EchangerChampsModule();
        }
    } retour{this, plugAvant};
    if (plugAvant != plugConnecteur) {
        ParamsPlug.PlugActif = plugConnecteur;
        SetModePlug();
    }
    // The switch on screen decides which of the two lists is shown, even if its new position has
    // not been saved.
    FListeDossiersExclus = DepuisLogiciel()
                               ? Connecteur().AfficherListeDossiersAExclureDepuisLogicielDeCompta(FListeDossiersExclus)
                               : Connecteur().AfficherListeDossiersAExclure(FListeDossiersExclus);
}

// ====================================================================== the five switch-only dialogs

TFicheParametrageConnecteurFulll::TFicheParametrageConnecteurFulll(rtl::TComponent *owner, TConnecteurFulll &Connecteur)
    : TFicheParametrageConnecteur(owner, Connecteur, QStringLiteral("FicheParametrageConnecteurFulll"), 508, 172),
      FConnecteurFulll(&Connecteur)
{
}

// Only the resource name and the size are specific here: Remplir and Ecrire of the base class
// handle the switch, the one setting of this dialog.
TFicheParametrageConnecteurACDComptaExpert::TFicheParametrageConnecteurACDComptaExpert(
    rtl::TComponent *owner, TConnecteurACDComptaExpert &Connecteur)
    : TFicheParametrageConnecteur(owner, Connecteur, QStringLiteral("FicheParametrageConnecteurACDComptaExpert"), 508,
                                  172),
      FConnecteurACDComptaExpert(&Connecteur)
{
}

TFicheParametrageConnecteurCegidOnDemand::TFicheParametrageConnecteurCegidOnDemand(rtl::TComponent *owner,
                                                                                   TConnecteurCegidOnDemand &Connecteur)
    : TFicheParametrageConnecteur(owner, Connecteur, QStringLiteral("FicheParametrageConnecteurCegidOnDemand"), 508,
                                  172),
      FConnecteurCegidOnDemand(&Connecteur)
{
}

// Taller than its neighbours, 240 against 172, and the only one of this group to fetch a control
// of its own, a warning label.
TFicheParametrageConnecteurMyUnisoft::TFicheParametrageConnecteurMyUnisoft(rtl::TComponent *owner,
                                                                           TConnecteurMyUnisoft &Connecteur)
    : TFicheParametrageConnecteur(owner, Connecteur, QStringLiteral("FicheParametrageConnecteurMyUnisoft"), 508, 240),
      FConnecteurMyUnisoft(&Connecteur)
{
    lblMessageAvertissementMyUnisoft = Composant<TLabel>(QStringLiteral("lblMessageAvertissementMyUnisoft"));
}

TFicheParametrageConnecteurPennylane::TFicheParametrageConnecteurPennylane(rtl::TComponent *owner,
                                                                           TConnecteurPennylane &Connecteur)
    : TFicheParametrageConnecteur(owner, Connecteur, QStringLiteral("FicheParametrageConnecteurPennylane"), 508, 172),
      FConnecteurPennylane(&Connecteur)
{
}

// ====================================================================== Sage Coala

TFicheParametrageConnecteurSageCoala::TFicheParametrageConnecteurSageCoala(rtl::TComponent *owner,
                                                                           TConnecteurSageCoala &Connecteur)
    : TFicheParametrageAvecExclusion(owner, Connecteur, QStringLiteral("FicheParametrageConnecteurSageCoala"), 508, 288,
                                     QStringLiteral("COALA")),
      FConnecteurSageCoala(&Connecteur)
{
    SelectionCOALA = Composant<TZELFileNameEdit>(QStringLiteral("SelectionCOALA"));
    tsUtiliserDossiers = Composant<TZELToggleSwitch>(QStringLiteral("tsUtiliserDossiers"));
}

void TFicheParametrageConnecteurSageCoala::Remplir()
{
    const StructParamsPlug &p = Reglages();
    SelectionCOALA->SetText(p.CoalaEmplacementExecutable);
    // Only a stored 1 counts as on. A record holding 2 shows the switch off, and validating then
    // writes 0.
    tsUtiliserDossiers->SetChecked(p.CoalaUtiliserListeDossiers == 1);
    TFicheParametrageConnecteur::Remplir();
    // Reloaded at each show, so a list changed in an earlier showing and never validated is
    // dropped.
    FListeDossiersExclus = p.CoalaListeDossiersExclus;
}

// Returns the warning to display, or an empty string to accept. With the connector switched off
// nothing is tested, so it can be disabled even when the path is missing or no longer valid.
QString TFicheParametrageConnecteurSageCoala::Verifier() const
{
    if (!tsActif->Checked())
        return {};
    const QString chemin = SelectionCOALA->Text();
    if (chemin.isEmpty())
        return QStringLiteral("Vous devez renseigner l'emplacement de l'exe COALA.");
    const QFileInfo fichier(chemin);
    // The path must be an existing file, so a folder named "coala.exe" is refused. The extension
    // is compared in capitals: "Coala.Exe" gives "EXE" and passes, "coala.bat" gives "BAT" and
    // does not.
    if (!fichier.isFile() || fichier.suffix().toUpper() != QLatin1String("EXE"))
        return QStringLiteral("Veuillez sélectionner le logiciel de production comptable SAGE.");
    return {};
}

void TFicheParametrageConnecteurSageCoala::Ecrire()
{
    StructParamsPlug &p = Reglages();
    p.CoalaEmplacementExecutable = SelectionCOALA->Text();
    p.CoalaUtiliserListeDossiers = tsUtiliserDossiers->Checked() ? 1 : 0;
    TFicheParametrageConnecteur::Ecrire();
    p.CoalaListeDossiersExclus = FListeDossiersExclus;
}

// Swaps the typed path with the stored one. With "A" typed and "B" stored, the first call leaves
// "A" in the record and "B" in the edit, and the second puts both back. Calls must therefore go in
// pairs.
void TFicheParametrageConnecteurSageCoala::EchangerChampsModule()
{
    QString texte = SelectionCOALA->Text();
    std::swap(Reglages().CoalaEmplacementExecutable, texte);
    SelectionCOALA->SetText(texte);
}

// Reads the switch and not the record, which EchangerChampsModule does not exchange for this
// setting.
bool TFicheParametrageConnecteurSageCoala::DepuisLogiciel() const { return tsUtiliserDossiers->Checked(); }

// ====================================================================== Cegid PGI Expert

TFicheParametrageConnecteurCegidPGIExpert::TFicheParametrageConnecteurCegidPGIExpert(
    rtl::TComponent *owner, TConnecteurCegidPGIExpert &Connecteur)
    : TFicheParametrageAvecExclusion(owner, Connecteur, QStringLiteral("FicheParametrageConnecteurCegidPGIExpert"), 508,
                                     288, QStringLiteral("PGI")),
      FConnecteurCegidPGIExpert(&Connecteur)
{
    SelectionServeurPGI = Composant<TZELFileNameEdit>(QStringLiteral("SelectionServeurPGI"));
    EdtLogin = Composant<TZELEdit>(QStringLiteral("EdtLogin"));
    EdtMotPasse = Composant<TZELEdit>(QStringLiteral("EdtMotPasse"));
}

void TFicheParametrageConnecteurCegidPGIExpert::Remplir()
{
    const StructParamsPlug &p = Reglages();
    SelectionServeurPGI->SetText(p.CegidPGIServeur);
    EdtLogin->SetText(p.CegidPGILogin);
    EdtMotPasse->SetText(p.CegidPGIMotDePasse);
    TFicheParametrageConnecteur::Remplir();
    FListeDossiersExclus = p.CegidPGIListeDossiersExclus;
}

// The server is tested before the login and password, so one message shows at a time. As in the
// other checks that depend on the switch, an inactive connector accepts empty fields.
QString TFicheParametrageConnecteurCegidPGIExpert::Verifier() const
{
    if (!tsActif->Checked())
        return {};
    if (SelectionServeurPGI->Text().isEmpty())
        return QStringLiteral("Vous devez renseigner l'emplacement du serveur");
    if (EdtLogin->Text().isEmpty() || EdtMotPasse->Text().isEmpty())
        return QStringLiteral("Le couple Login / Mot de passe est obligatoire");
    return {};
}

void TFicheParametrageConnecteurCegidPGIExpert::Ecrire()
{
    StructParamsPlug &p = Reglages();
    p.CegidPGIServeur = SelectionServeurPGI->Text();
    p.CegidPGILogin = EdtLogin->Text();
    p.CegidPGIMotDePasse = EdtMotPasse->Text();
    TFicheParametrageConnecteur::Ecrire();
    p.CegidPGIListeDossiersExclus = FListeDossiersExclus;
}

// Server, login and password are swapped together, so the exclusion dialog meets a consistent set
// and not a new server with an old login. A field added to this dialog that the folder list
// depends on needs its exchange here too.
void TFicheParametrageConnecteurCegidPGIExpert::EchangerChampsModule()
{
    StructParamsPlug &p = Reglages();
    // Takes the base edit type, which lets the server field, a file-name edit, go through the same
    // swap as the two plain edits.
    const auto echanger = [](QString &champ, TZELEdit *edit) {
        QString texte = edit->Text();
        std::swap(champ, texte);
        edit->SetText(texte);
    };
    echanger(p.CegidPGIServeur, SelectionServeurPGI);
    echanger(p.CegidPGILogin, EdtLogin);
    echanger(p.CegidPGIMotDePasse, EdtMotPasse);
}

// ====================================================================== Cegid Quadratus

TFicheParametrageConnecteurCegidQuadratus::TFicheParametrageConnecteurCegidQuadratus(
    rtl::TComponent *owner, TConnecteurCegidQuadratus &Connecteur)
    : TFicheParametrageAvecExclusion(owner, Connecteur, QStringLiteral("FicheParametrageConnecteurCegidQuadratus"), 508,
                                     288, QStringLiteral("QUADRA")),
      FConnecteurCegidQuadratus(&Connecteur)
{
    SelectionRepertoireCPTA = Composant<TZELDirectoryEdit>(QStringLiteral("SelectionRepertoireCPTA"));
    tsUtiliserDossiers = Composant<TZELToggleSwitch>(QStringLiteral("tsUtiliserDossiers"));
}

void TFicheParametrageConnecteurCegidQuadratus::Remplir()
{
    const StructParamsPlug &p = Reglages();
    SelectionRepertoireCPTA->SetText(p.CegidQuadratusRepertoireCPTA);
    tsUtiliserDossiers->SetChecked(p.CegidQuadratusUtiliserListeDossiers == 1);
    TFicheParametrageConnecteur::Remplir();
    FListeDossiersExclus = p.CegidQuadratusListeDossiersExclus;
}

QString TFicheParametrageConnecteurCegidQuadratus::Verifier() const
{
    if (tsActif->Checked() && SelectionRepertoireCPTA->Text().isEmpty())
        return QStringLiteral("Vous devez renseigner l'emplacement du dossier \"CPTA\".");
    return {};
}

// Stores the settings first and writes the excluded-folders file last, so a missing folder or a
// failed write costs only the file. The list goes to two places: the settings record and the
// QUADRA slot of ParamsPlug.
void TFicheParametrageConnecteurCegidQuadratus::Ecrire()
{
    StructParamsPlug &p = Reglages();
    p.CegidQuadratusRepertoireCPTA = SelectionRepertoireCPTA->Text();
    p.CegidQuadratusUtiliserListeDossiers = tsUtiliserDossiers->Checked() ? 1 : 0;
    TFicheParametrageConnecteur::Ecrire();
    p.CegidQuadratusListeDossiersExclus = FListeDossiersExclus;
    // The Quadra excluded-folders file is read from the slot.
    const std::int16_t slot = IndicePlugDepuisCode(QStringLiteral("QUADRA"));
    // A negative index means no slot carries that code; the test prevents access before the start
    // of the array.
    if (slot > -1)
        ParamsPlug.TabPlugs[slot].DossiersExclus = FListeDossiersExclus;
    // The file lives in the CPTA folder: without that folder there is nowhere to write it,
    // and the settings are kept all the same.
    if (!QFileInfo(p.CegidQuadratusRepertoireCPTA).isDir()) {
        EcrireLog(QStringLiteral("TFicheParametrageConnecteurCegidQuadratus - dossier CPTA absent, ") +
                  QStringLiteral("fichier des dossiers exclus non écrit"));
        return;
    }
    // The exception stops here: the settings are already in the record and the dialog is closing
    // with mrOk, so the user is told that only the file failed.
    try {
        EcrireDossiersExclusQuadra();
    } catch (const std::exception &e) {
        AfficherAvertissement(QStringLiteral("Les paramètres sont enregistrés, mais le fichier des dossiers exclus "
                                             "n'a pas pu être écrit :\n") +
                              QString::fromUtf8(e.what()));
    }
}

void TFicheParametrageConnecteurCegidQuadratus::EchangerChampsModule()
{
    QString texte = SelectionRepertoireCPTA->Text();
    std::swap(Reglages().CegidQuadratusRepertoireCPTA, texte);
    SelectionRepertoireCPTA->SetText(texte);
}

// The current position of the switch, saved or not, chooses the folder list to open.
bool TFicheParametrageConnecteurCegidQuadratus::DepuisLogiciel() const { return tsUtiliserDossiers->Checked(); }

// ====================================================================== the two import-type dialogs

namespace {

// The frame has its own form resource, so it is added in code once the dialog has been read. The
// dialog is passed as its owner, which under the VCL ownership rule frees it; callers keep a plain
// pointer and must not delete it.
TFrameTypeImport *PlacerFrameTypeImport(TForm *Fiche)
{
    auto *frame = new TFrameTypeImport(Fiche);
    frame->SetParent(Fiche);
    // Controls aligned to the top stack in the order of their Top. With a title bar at 0 and 40
    // high, the frame gets 40 and settles below it instead of competing for the first place.
    frame->SetAlign(alTop);
    // Under the title bar.
    if (auto *barre = FormComponent<TZELPopupTitleBar>(Fiche, QStringLiteral("titleBar")))
        frame->SetTop(barre->Top() + barre->Height());
    return frame;
}

} // namespace

TFicheParametrageConnecteurACDdodede::TFicheParametrageConnecteurACDdodede(rtl::TComponent *owner,
                                                                           TConnecteurACDDodede &Connecteur)
    : TFicheParametrageConnecteur(owner, Connecteur, QStringLiteral("FicheParametrageConnecteurACDdodede"), 508, 324),
      FConnecteurACDdodede(&Connecteur)
{
    FrameTypeImport = PlacerFrameTypeImport(this);
    EdtURLConnexionDOdede = Composant<TZELEdit>(QStringLiteral("EdtURLConnexionDOdede"));
    lblExemple = Composant<TLabel>(QStringLiteral("lblExemple"));
}

void TFicheParametrageConnecteurACDdodede::Remplir()
{
    const StructParamsPlug &p = Reglages();
    EdtURLConnexionDOdede->SetText(p.NomServeurdOdede);
    FrameTypeImport->Selectionner(p.ACDdodedeTypeImport);
    TFicheParametrageConnecteur::Remplir();
}

// The import type is required even when the connector is switched off, as this check does not look
// at tsActif.
QString TFicheParametrageConnecteurACDdodede::Verifier() const
{
    if (!FrameTypeImport->ChoixFait())
        return MessageTypeImport;
    if (EdtURLConnexionDOdede->Text().trimmed().startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        return MessageAdresseNonSecurisee;
    return {};
}

// The import type goes both to the record and to the connector object, so the connector in use
// follows the new choice without being created again.
void TFicheParametrageConnecteurACDdodede::Ecrire()
{
    StructParamsPlug &p = Reglages();
    p.NomServeurdOdede = EdtURLConnexionDOdede->Text();
    p.ACDdodedeTypeImport = FrameTypeImport->TypeChoisi();
    FConnecteurACDdodede->SetTypeImportDonnees(p.ACDdodedeTypeImport);
    TFicheParametrageConnecteur::Ecrire();
}

TFicheParametrageConnecteurQuadraOnDemand::TFicheParametrageConnecteurQuadraOnDemand(
    rtl::TComponent *owner, TConnecteurQuadraOnDemand &Connecteur)
    : TFicheParametrageConnecteur(owner, Connecteur, QStringLiteral("FicheParametrageConnecteurQuadraOnDemand"), 508,
                                  248),
      FConnecteurQuadraOnDemand(&Connecteur)
{
    FrameTypeImport = PlacerFrameTypeImport(this);
}

void TFicheParametrageConnecteurQuadraOnDemand::Remplir()
{
    FrameTypeImport->Selectionner(Reglages().QuadraOnDemandTypeImport);
    TFicheParametrageConnecteur::Remplir();
}

// As for dOdede, a type must be chosen whether or not the connector is active.
QString TFicheParametrageConnecteurQuadraOnDemand::Verifier() const
{
    return FrameTypeImport->ChoixFait() ? QString() : MessageTypeImport;
}

void TFicheParametrageConnecteurQuadraOnDemand::Ecrire()
{
    StructParamsPlug &p = Reglages();
    p.QuadraOnDemandTypeImport = FrameTypeImport->TypeChoisi();
    FConnecteurQuadraOnDemand->SetTypeImportDonnees(p.QuadraOnDemandTypeImport);
    TFicheParametrageConnecteur::Ecrire();
}

// ====================================================================== opening a dialog

namespace {

// Produces the function that configures one kind of connector. The lambda captures nothing, so it
// can be kept after the connector used to select it is gone; the connector to configure arrives at
// each call. It returns true only when the dialog ends with mrOk.
template <class Fiche, class Descripteur> TParametrageConnecteur Parametrage()
{
    return [](TConnecteur &Connecteur) {
        auto *descripteur = dynamic_cast<Descripteur *>(&Connecteur);
        // The cast fails if the function is called with a connector of another class. Both that
        // and a missing settings record are logged and reported as not configured, before any
        // dialog reads the record.
        if (!descripteur || !ParamsPlugActif) {
            EcrireLog(QStringLiteral("TConnecteur.Configurer - paramétrage impossible pour ") + Connecteur.Libelle());
            return false;
        }
        std::unique_ptr<Fiche> fiche = std::make_unique<Fiche>(nullptr, *descripteur);
        // An installed runner receives the built dialog and supplies the result itself. The
        // unique_ptr destroys the dialog on return, so a runner must not keep a reference to it.
        const TModalResult resultat = Modale() ? Modale()(*fiche) : fiche->ShowModal();
        return resultat == mrOk;
    };
}

// The dialog of one descriptor's class; empty for none.
TParametrageConnecteur ParametragePour(const TConnecteur &c)
{
    // The first cast that succeeds wins. If one connector class ever derives from another in this
    // list, the derived one has to be tested first, or it would get its parent's dialog.
    if (dynamic_cast<const TConnecteurFulll *>(&c))
        return Parametrage<TFicheParametrageConnecteurFulll, TConnecteurFulll>();
    if (dynamic_cast<const TConnecteurSageCoala *>(&c))
        return Parametrage<TFicheParametrageConnecteurSageCoala, TConnecteurSageCoala>();
    if (dynamic_cast<const TConnecteurACDComptaExpert *>(&c))
        return Parametrage<TFicheParametrageConnecteurACDComptaExpert, TConnecteurACDComptaExpert>();
    if (dynamic_cast<const TConnecteurACDDodede *>(&c))
        return Parametrage<TFicheParametrageConnecteurACDdodede, TConnecteurACDDodede>();
    if (dynamic_cast<const TConnecteurCegidPGIExpert *>(&c))
        return Parametrage<TFicheParametrageConnecteurCegidPGIExpert, TConnecteurCegidPGIExpert>();
    if (dynamic_cast<const TConnecteurCegidOnDemand *>(&c))
        return Parametrage<TFicheParametrageConnecteurCegidOnDemand, TConnecteurCegidOnDemand>();
    if (dynamic_cast<const TConnecteurCegidQuadratus *>(&c))
        return Parametrage<TFicheParametrageConnecteurCegidQuadratus, TConnecteurCegidQuadratus>();
    if (dynamic_cast<const TConnecteurMyUnisoft *>(&c))
        return Parametrage<TFicheParametrageConnecteurMyUnisoft, TConnecteurMyUnisoft>();
    if (dynamic_cast<const TConnecteurPennylane *>(&c))
        return Parametrage<TFicheParametrageConnecteurPennylane, TConnecteurPennylane>();
    if (dynamic_cast<const TConnecteurQuadraOnDemand *>(&c))
        return Parametrage<TFicheParametrageConnecteurQuadraOnDemand, TConnecteurQuadraOnDemand>();
    // An empty function, which the installer tests to leave that connector without a dialog.
    return {};
}

} // namespace

// Goes through the default plugs, both bounds included. A connector is created for each GUID only
// to learn its class and is released at the end of the turn; what remains is the function
// registered under the GUID. Null GUIDs, connectors that cannot be created and classes with no
// dialog are passed over.
void InstallerFichesParametrageConnecteurs()
{
    for (int i = PremierPlug; i <= DernierPlug; ++i) {
        const QUuid guid = TabPlugsDefaut[i].ConnecteurGuid;
        if (guid.isNull())
            continue;
        if (const std::shared_ptr<TConnecteur> connecteur = CreerConnecteur(guid))
            if (TParametrageConnecteur parametrage = ParametragePour(*connecteur))
                DefinirParametrageConnecteur(guid, std::move(parametrage));
    }
}

// Returns the former runner so that the caller can put it back afterwards. Passing an empty
// function brings back ShowModal.
TFicheParametrageModale DefinirFicheParametrageModale(TFicheParametrageModale Runner)
{
    return std::exchange(Modale(), std::move(Runner));
}
