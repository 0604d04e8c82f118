#pragma once
// The password dialog: set or change a password (mode 0, "Modifier"), or type one that the
// dialog checks (mode 1, "Saisir") against the expected one or through the caller's check
// routine. It is the prompt behind foundation's SaisirMotDePasse: the interface data
// module installs it when it is created (a run without windows has no prompt, and every
// password request answers "cancelled").
#include "foundation/GlobalFichierZEL.h"
#include "platform/vcl/Forms.h"

#include <QString>

class TFond;
class TPersoButton;
class TPersoEdit;
namespace vcl {
class TLabel;
}

class TFicheMotDePasse : public vcl::TForm {
public:
    explicit TFicheMotDePasse(rtl::TComponent *owner = nullptr);

    vcl::TLabel *LblMDP = nullptr;
    TPersoEdit *ZoneMotDePasse = nullptr;
    TFond *FondBouton = nullptr;
    TFond *Fond2 = nullptr;
    TPersoButton *BoutonValider = nullptr;
    TPersoButton *BoutonAnnuler = nullptr;

    // 0 set or change, 1 enter and check.
    int FTypeSaisie = 0;
    // Replaces the label's caption when not empty.
    QString FLabelMDP;
    // Mode 0: the current password on entry, the new one on exit; mode 1: the expected one.
    QString FMotDePasseSaisie;
    bool FMotDePasseObligatoire = false;
    // Mode 1: the caller's check of the typed text, in place of the comparison.
    TProcCtrlMotDePasse FProcCtrlMotDePasse;

    void FormShow();
    void ZoneMotDePasseButtonClick();
    void ZoneMotDePasseKeyPress(QChar &Key);
    void BoutonValiderClick();
};

// The dialog's own run (what SaisirMotDePasse reaches once the prompt is installed): true
// with MotDePasse set when the dialog closed with OK; false, MotDePasse unchanged,
// otherwise. From any thread: the dialog lives on the main thread.
bool SaisirMotDePasseFiche(int TypeSaisie, QString &MotDePasse, int HelpContext, bool Obligatoire,
                           const QString &LabelMDP, const TProcCtrlMotDePasse &ProcCtrlMotDePasse);

// Installs the dialog as foundation's password prompt; returns the former prompt.
TSaisieMotDePasse InstallerSaisieMotDePasse();

// Whether two passwords match with the letters A to Z compared without regard to case and
// every other character compared exactly.
bool MotsDePasseIdentiques(const QString &A, const QString &B);
