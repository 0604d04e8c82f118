#pragma once
// The proxy settings dialog of the installer's options: no proxy, the system's settings,
// or a proxy typed by hand with its port and credentials. Confirming applies the choice
// to the process-wide proxy of the web client (every later request, and the [Proxy] keys
// written at the end of the installation). Ctrl+Shift+T or Ctrl+Shift+F5 opens the proxy
// test with what the fields hold, confirmed or not.
#include "platform/vcl/Forms.h"

#include <QString>

class TFond;
class TPersoButton;
class TPersoEdit;
class TPersoRadioGroup;
struct StructInfosConfiguration;
namespace vcl {
class TLabel;
}

// The items of ParamProxy.
enum : int { ChoixAucunProxy = 0, ChoixProxyDetecte = 1, ChoixProxyManuel = 2 };

class TFicheOptionMiseAJourAutomatique : public vcl::TForm {
public:
    explicit TFicheOptionMiseAJourAutomatique(rtl::TComponent *owner = nullptr);

    TFond *FondProxy = nullptr;
    TPersoRadioGroup *ParamProxy = nullptr;
    vcl::TLabel *LabelServeur = nullptr;
    TPersoEdit *Serveur = nullptr;
    vcl::TLabel *LabelPort = nullptr;
    TPersoEdit *Port = nullptr;
    vcl::TLabel *LabelUtilisateur = nullptr;
    TPersoEdit *Utilisateur = nullptr;
    vcl::TLabel *LabelMDP = nullptr;
    TPersoEdit *MDP = nullptr;
    TPersoButton *TesterProxy = nullptr;
    TFond *FondBouton = nullptr;
    TFond *Fond2 = nullptr;
    TPersoButton *BoutonOK = nullptr;
    TPersoButton *BoutonAnnuler = nullptr;

    void ParamProxyClick();
    void BoutonOKClick();
    void FormKeyUp(vcl::WORD &Key, vcl::TShiftState Shift);
    void TesterProxyClick();
    // True unless the manual choice lacks a server or a port above 0 (the field then has
    // the focus, its text selected, and the warning shows).
    bool ValiderSaisie();
};

// Opens the dialog modally; true when the user confirmed and the proxy was applied.
// Profil (optional) is shown as a banner at the top.
bool AfficherParametresProxy(const StructInfosConfiguration *Profil = nullptr);

// The proxy address handed to the web client for a server and a port: "server:port", or
// empty (the system's proxy) when no server is given.
QString AdresseProxy(const QString &Serveur, const QString &Port);
