#include "connectors/ParamsConnexionGenerique.h"

#include "controls/Outils.h"
#include "controls/ValeursControles.h"
#include "controls/VivuRivizo.CheckBox.h"
#include "controls/VivuRivizo.Edit.h"
#include "controls/VivuRivizo.GroupBox.h"
#include "controls/VivuRivizo.h"
#include "foundation/GlobalFenetres.h"
#include "platform/rtl/MainThread.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Geometry.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>

using namespace vcl;

namespace {

constexpr int AideConnexion = 1002;
// The outer height of the form without the "remember me" row, at 96 DPI.
constexpr int HauteurSansSeSouvenir = 175;

} // namespace

TFicheParamsConnexionGenerique::TFicheParamsConnexionGenerique(rtl::TComponent *owner) : TForm(owner)
{
    RegisterControlsClasses();
    RegisterPersoEditClasses();
    RegisterPersoGroupBoxClasses();
    RegisterPersoCheckBoxClasses();
    TMethodTable methods;
    methods.Add<TKeyPressEvent>(QStringLiteral("FormKeyPress"), [this](TControl *, QChar &key) { FormKeyPress(key); });
    methods.Add<TNotifyEvent>(QStringLiteral("BoutonValiderClick"), [this](TControl *) { BoutonValiderClick(); });
    methods.Add<TNotifyEvent>(QStringLiteral("BoutonAnnulerClick"), [this](TControl *) { BoutonAnnulerClick(); });
    ReadFormResource(this, QStringLiteral("ParamsConnexionGenerique"), methods);
    Cadre = FormComponent<TPersoGroupBox>(this, QStringLiteral("Cadre"));
    Label23 = FormComponent<TLabel>(this, QStringLiteral("Label23"));
    ZoneLogin = FormComponent<TPersoEdit>(this, QStringLiteral("ZoneLogin"));
    Label4 = FormComponent<TLabel>(this, QStringLiteral("Label4"));
    ZoneMotDePasse = FormComponent<TPersoEdit>(this, QStringLiteral("ZoneMotDePasse"));
    chkSeSouvenirDeMoi = FormComponent<TPersoCheckBox>(this, QStringLiteral("chkSeSouvenirDeMoi"));
    FondBouton = FormComponent<TFond>(this, QStringLiteral("FondBouton"));
    Fond2 = FormComponent<TFond>(this, QStringLiteral("Fond2"));
    BoutonValider = FormComponent<TPersoButton>(this, QStringLiteral("BoutonValider"));
    BoutonAnnuler = FormComponent<TPersoButton>(this, QStringLiteral("BoutonAnnuler"));
}

void TFicheParamsConnexionGenerique::FormKeyPress(QChar &Key)
{
    if (Key != QChar(u'\r'))
        return;
    // the edit must not also take Enter as a move to the next field
    Key = QChar();
    BoutonValider->Click();
}

void TFicheParamsConnexionGenerique::BoutonValiderClick() { SetModalResult(mrOk); }

void TFicheParamsConnexionGenerique::BoutonAnnulerClick() { SetModalResult(mrCancel); }

bool AfficherParamsConnexionGenerique(const QString &Titre, QString &Login, QString &MotDePasse,
                                      bool AvecSeSouvenir, bool &SeSouvenir, int &ResultatModal)
{
    ResultatModal = 0;
    bool reponse = false;
    // A lapsed token asks from the import's worker: the form lives on the main thread.
    rtl::RunOnMainThreadAndWait([&] {
        TFicheParamsConnexionGenerique *creee = nullptr;
        CreerFiche(creee, AideConnexion, true);
        const std::unique_ptr<TFicheParamsConnexionGenerique> fiche(creee);
        if (AvecSeSouvenir) {
            EcrireCocheControle(fiche->chkSeSouvenirDeMoi, SeSouvenir, true);
            fiche->chkSeSouvenirDeMoi->SetVisible(true);
        } else {
            fiche->SetHeight(MulDiv(HauteurSansSeSouvenir, RecupererResolution(), 96));
            fiche->chkSeSouvenirDeMoi->SetVisible(false);
        }
        if (TCustomForm *active = RecupererFicheActive(); active && active != fiche.get())
            CentrerFiche(fiche.get(), active);
        fiche->Cadre->SetCaption(Titre);
        EcrireValeurControle(fiche->ZoneLogin, Login);
        EcrireValeurControle(fiche->ZoneMotDePasse, MotDePasse);
        // A hidden form cannot take the focus yet: the field gets it as the form shows.
        TWinControl *premier = Login.isEmpty() ? static_cast<TWinControl *>(fiche->ZoneLogin)
                                               : static_cast<TWinControl *>(fiche->ZoneMotDePasse);
        fiche->OnShow = [&fiche, premier](TControl *) { fiche->SetActiveControl(premier); };

        if (fiche->ShowModal() == mrOk) {
            // Read as they are: the change tests answer "unchanged" under a busy cursor,
            // which would hand back the old login with a success.
            Login = LireTexteControle(fiche->ZoneLogin);
            MotDePasse = LireTexteControle(fiche->ZoneMotDePasse);
            // a box never shown leaves the caller's choice alone
            if (AvecSeSouvenir)
                SeSouvenir = LireCocheControle(fiche->chkSeSouvenirDeMoi);
            reponse = true;
        }
        ResultatModal = fiche->ModalResult();
    });
    return reponse;
}
