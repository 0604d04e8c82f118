/*
 * Lets the user choose a proxy and hands the choice to the shared web client.
 * AfficherParametresProxy fills the form from the current proxy, runs it modally and applies the
 * result after mrOk. Meanwhile the events keep the manual fields in step with the radio group, and
 * OK closes the form once ValiderSaisie agrees. The three choices travel as two facts, an active
 * flag and a server that is empty for the detected proxy, and opening and confirming must keep to
 * the same convention.
 */
#include "installer/ParamsProxy.h"

#include "controls/GlobalBarreProfil.h"
#include "controls/Outils.h"
#include "controls/ValeursControles.h"
#include "controls/VivuRivizo.Edit.h"
#include "controls/VivuRivizo.GroupBox.h"
#include "controls/VivuRivizo.h"
#include "foundation/GlobalDialogues.h"
#include "foundation/GlobalFenetres.h"
#include "foundation/GlobalTypes.h"
#include "foundation/GlobalVersionsFichiers.h"
#include "installer/TestProxy.h"
#include "platform/rtl/Application.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/StdCtrls.h"
#include "web/GlobalWeb.h"

#include <memory>

using namespace vcl;

namespace {

const QString kServeurManquant = QStringLiteral("En configuration manuelle, vous devez saisir un serveur.");
const QString kPortManquant = QStringLiteral("En configuration manuelle, vous devez saisir un numéro de port.");
const QString kPortInvalide = QStringLiteral("Le numéro de port doit être supérieur à zéro.");

// Focus on the field, its text selected, then the warning; always false.
bool Refuser(TPersoEdit *Champ, const QString &Texte)
{
    DonnerFocusControle(Champ);
    Champ->SelectAll();
    AfficherAvertissement(Texte);
    return false;
}

} // namespace

QString AdresseProxy(const QString &Serveur, const QString &Port)
{
    // ":port" alone would name no server: the web client would then use no proxy at all
    // instead of reading the system's settings.
    if (Serveur.isEmpty())
        return QString();
    // The port is joined as it stands; the check that it is a number above zero belongs to
    // ValiderSaisie.
    return Serveur + u':' + Port;
}

TFicheOptionMiseAJourAutomatique::TFicheOptionMiseAJourAutomatique(rtl::TComponent *owner) : TForm(owner)
{
    // The control classes and the method table must be ready before ReadFormResource, which builds
    // the form and ties its event names to these handlers. The component lookups come after it,
    // and their names must stay the same as in the resource.
    RegisterControlsClasses();
    RegisterPersoEditClasses();
    RegisterPersoGroupBoxClasses();
    TMethodTable methods;
    methods.Add<TNotifyEvent>(QStringLiteral("ParamProxyClick"), [this](TControl *) { ParamProxyClick(); });
    methods.Add<TNotifyEvent>(QStringLiteral("BoutonOKClick"), [this](TControl *) { BoutonOKClick(); });
    methods.Add<TKeyEvent>(QStringLiteral("FormKeyUp"),
                           [this](TControl *, WORD &key, TShiftState shift) { FormKeyUp(key, shift); });
    methods.Add<TNotifyEvent>(QStringLiteral("TesterProxyClick"), [this](TControl *) { TesterProxyClick(); });
    ReadFormResource(this, QStringLiteral("ParamsProxy"), methods);
    FondProxy = FormComponent<TFond>(this, QStringLiteral("FondProxy"));
    ParamProxy = FormComponent<TPersoRadioGroup>(this, QStringLiteral("ParamProxy"));
    LabelServeur = FormComponent<TLabel>(this, QStringLiteral("LabelServeur"));
    Serveur = FormComponent<TPersoEdit>(this, QStringLiteral("Serveur"));
    LabelPort = FormComponent<TLabel>(this, QStringLiteral("LabelPort"));
    Port = FormComponent<TPersoEdit>(this, QStringLiteral("Port"));
    LabelUtilisateur = FormComponent<TLabel>(this, QStringLiteral("LabelUtilisateur"));
    Utilisateur = FormComponent<TPersoEdit>(this, QStringLiteral("Utilisateur"));
    LabelMDP = FormComponent<TLabel>(this, QStringLiteral("LabelMDP"));
    MDP = FormComponent<TPersoEdit>(this, QStringLiteral("MDP"));
    TesterProxy = FormComponent<TPersoButton>(this, QStringLiteral("TesterProxy"));
    FondBouton = FormComponent<TFond>(this, QStringLiteral("FondBouton"));
    Fond2 = FormComponent<TFond>(this, QStringLiteral("Fond2"));
    BoutonOK = FormComponent<TPersoButton>(this, QStringLiteral("BoutonOK"));
    BoutonAnnuler = FormComponent<TPersoButton>(this, QStringLiteral("BoutonAnnuler"));
}

void TFicheOptionMiseAJourAutomatique::ParamProxyClick()
{
    // The server label takes the result of the test and the seven other controls copy it. Their
    // text is kept while disabled, so going back to the manual choice finds the earlier entries.
    LabelServeur->SetEnabled(ParamProxy->ItemIndex() == ChoixProxyManuel);
    const bool actif = LabelServeur->Enabled();
    for (TControl *c : std::initializer_list<TControl *>{Serveur, LabelPort, Port, LabelUtilisateur, Utilisateur,
                                                         LabelMDP, MDP})
        c->SetEnabled(actif);
}

void TFicheOptionMiseAJourAutomatique::BoutonOKClick()
{
    // Setting the modal result is what ends ShowModal; after a refusal the form stays open for
    // correction.
    if (ValiderSaisie())
        SetModalResult(mrOk);
}

bool TFicheOptionMiseAJourAutomatique::ValiderSaisie()
{
    // The other two choices do not use the fields, so whatever was left in them cannot block the
    // confirmation.
    if (ParamProxy->ItemIndex() != ChoixProxyManuel)
        return true;
    if (LireTexteControle(Serveur).isEmpty())
        return Refuser(Serveur, kServeurManquant);
    const QString port = LireTexteControle(Port);
    if (port.isEmpty())
        return Refuser(Port, kPortManquant);
    // toInt clears the flag for a text such as "80a" and for a number too large for an int, such
    // as "99999999999". "0" and "-5" do convert and are refused by the sign test.
    bool nombre = false;
    const int valeur = port.toInt(&nombre);
    if (!nombre || valeur <= 0)
        return Refuser(Port, kPortInvalide);
    return true;
}

void TFicheOptionMiseAJourAutomatique::FormKeyUp(WORD &Key, TShiftState Shift)
{
    if (!Shift.testFlag(ssCtrl) || !Shift.testFlag(ssShift))
        return;
    // Key holds a virtual key code, which for a letter is its capital, so 'T' matches whatever the
    // case typed. Going through the button's Click gives the shortcut and the mouse the same
    // handler.
    if (Key == WORD(u'T') || Key == VK_F5)
        TesterProxy->Click();
}

void TFicheOptionMiseAJourAutomatique::TesterProxyClick()
{
    // ValiderSaisie is not called here, so an incomplete entry goes to the test as typed. The flag
    // is true for the detected and manual choices alike, false for no proxy.
    AfficherTestProxy(LireTexteControle(Serveur), LireTexteControle(Port), LireTexteControle(Utilisateur),
                      LireTexteControle(MDP), ParamProxy->ItemIndex() != ChoixAucunProxy, HelpContext());
}

bool AfficherParametresProxy(const StructInfosConfiguration *Profil)
{
    TFicheOptionMiseAJourAutomatique *creee = nullptr;
    CreerFiche(creee, 0, true);
    // Takes ownership of the form, so it is destroyed on both the cancelled and the confirmed
    // path, after the fields have been read.
    const std::unique_ptr<TFicheOptionMiseAJourAutomatique> fiche(creee);

    const int bandeau = AjouterBarreProfil(fiche->ParamProxy, Profil);
    const TMargins &marges = fiche->ParamProxy->Margins();
    // The height is the sum of what is stacked: a banner of 40, margins of 8 and 8, a group of 200
    // and a button panel of 50 give 306.
    fiche->SetClientHeight(bandeau + marges.Top() + fiche->ParamProxy->Height() + marges.Bottom() +
                           fiche->FondBouton->Height());

    // Inactive gives choice 0, active without a server gives 1, and active with a server gives 2.
    int choix = ChoixAucunProxy;
    if (GetProxyActif())
        choix = GetProxyServeur().isEmpty() ? ChoixProxyDetecte : ChoixProxyManuel;
    fiche->ParamProxy->SetItemIndex(choix);
    EcrireValeurControle(fiche->Serveur, GetProxyServeur());
    EcrireValeurControle(fiche->Port, GetProxyPort());
    EcrireValeurControle(fiche->Utilisateur, GetProxyUtilisateur());
    EcrireValeurControle(fiche->MDP, GetProxyMotDePasse());

    // Leaving by another way than OK returns before Init, so the current proxy stays as it was.
    if (fiche->ShowModal() != mrOk)
        return false;
    choix = fiche->ParamProxy->ItemIndex();
    // A server still sitting in the disabled field must not be applied: blanking it makes
    // AdresseProxy return an empty address whatever the port.
    if (choix != ChoixProxyManuel)
        EcrireValeurControle(fiche->Serveur, QString());
    // The detected choice and no proxy both pass an empty address here; the active flag alone
    // tells them apart.
    SharedWebClient().Init(IdentiteApplication().CodeApplication,
                           RecupererVersionFichier(rtl::Application().ExeName(), true),
                           AdresseProxy(LireTexteControle(fiche->Serveur), LireTexteControle(fiche->Port)),
                           LireTexteControle(fiche->Utilisateur), LireTexteControle(fiche->MDP),
                           choix != ChoixAucunProxy, false);
    return true;
}
