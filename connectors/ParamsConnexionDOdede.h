#pragma once
// The ACD dOdede Expert login box. It signs in itself with what was typed and closes only
// once the service has accepted it (or on "Annuler"); the session it opens is stored for
// the current user. The sign-in itself belongs to the dOdede connector, which installs it.
#include "platform/vcl/Forms.h"

#include <QString>
#include <cstdint>
#include <functional>

class TFond;
class TPersoButton;
class TPersoEdit;
class TPersoGroupBox;
namespace vcl {
class TLabel;
}

class TFicheParamsConnexionDOdede : public vcl::TForm {
public:
    explicit TFicheParamsConnexionDOdede(rtl::TComponent *owner = nullptr);

    TPersoGroupBox *CadreExpert = nullptr;
    vcl::TLabel *Label23 = nullptr;
    TPersoEdit *LoginExpert = nullptr;
    vcl::TLabel *Label4 = nullptr;
    TPersoEdit *MotDePasseExpert = nullptr;
    TFond *FondBouton = nullptr;
    TFond *Fond2 = nullptr;
    TPersoButton *BoutonValider = nullptr;
    TPersoButton *BoutonAnnuler = nullptr;

    // The help context the dialog was opened with.
    std::int16_t AideLogiciel = 0;

private:
    void FormKeyUp(vcl::WORD &Key);
    void BoutonValiderClick();
    void BoutonAnnulerClick();
};

// Shows the box modally over the active form, from any thread; the login is taken from
// ParamsPlug.LoginDOdede while the dOdede connector is active. True once signed in (the
// login and password are left in ParamsPlug.LoginDOdede and MdpDOdede), false when
// cancelled.
bool AfficherParamsConnexionDOdede(std::int16_t AideContexte);

// What the box signs in with, installed by the dOdede connector: the sign-in with
// ParamsPlug.LoginDOdede and MdpDOdede (true with a session), and the saving of that
// session. Without a sign-in installed every attempt fails.
struct TConnexionDOdede {
    std::function<bool(bool ReinitialiserJeton)> GetJetondOdede;
    std::function<void()> EcrireJetondOdede;
};
// Installs `Connexion` and gives back the former one.
TConnexionDOdede DefinirConnexionDOdede(TConnexionDOdede Connexion);

// The sign-in sends the password to the configured address: true when that address would
// carry it in the clear ("http://" to another machine than this one). An empty address
// means the production service, always reached over https.
bool AdresseDOdedeEnClair(const QString &Adresse);
// The warning shown when the box refuses such an address.
QString TexteAdresseDOdedeEnClair();
