#pragma once
// The login box of the online connectors that sign in with a user name and a password
// instead of a browser (MyUnisoft's firm login among them). The caller chooses the
// group's title and whether a "remember me" box is offered; nothing typed is checked.
#include "platform/vcl/Forms.h"

#include <QString>

class TFond;
class TPersoButton;
class TPersoCheckBox;
class TPersoEdit;
class TPersoGroupBox;
namespace vcl {
class TLabel;
}

class TFicheParamsConnexionGenerique : public vcl::TForm {
public:
    explicit TFicheParamsConnexionGenerique(rtl::TComponent *owner = nullptr);

    TPersoGroupBox *Cadre = nullptr;
    vcl::TLabel *Label23 = nullptr;
    TPersoEdit *ZoneLogin = nullptr;
    vcl::TLabel *Label4 = nullptr;
    TPersoEdit *ZoneMotDePasse = nullptr;
    TPersoCheckBox *chkSeSouvenirDeMoi = nullptr;
    TFond *FondBouton = nullptr;
    TFond *Fond2 = nullptr;
    TPersoButton *BoutonValider = nullptr;
    TPersoButton *BoutonAnnuler = nullptr;

private:
    void FormKeyPress(QChar &Key);
    void BoutonValiderClick();
    void BoutonAnnulerClick();
};

// Shows the box modally (help context 1002) over the active form, from any thread. True
// when validated: Login and MotDePasse take the trimmed texts, SeSouvenir the box's state
// (offered only with AvecSeSouvenir). False when cancelled, the variables untouched.
// ResultatModal takes the form's modal result (0 before it shows).
bool AfficherParamsConnexionGenerique(const QString &Titre, QString &Login, QString &MotDePasse,
                                      bool AvecSeSouvenir, bool &SeSouvenir, int &ResultatModal);
