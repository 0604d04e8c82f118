#pragma once
// The settings dialogs of the ten connectors and the import-type frame of the two web
// connectors that import a balance or FEC files. A dialog edits the connector's "Actif"
// switch and its own part of the settings record in memory only: the calling application
// writes the settings file afterwards (the Cegid Quadratus dialog also writes the Quadra
// excluded-folders file at once). Main thread only.
#include "connectors/GlobalListeConnecteurs.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"

#include <QString>
#include <functional>
#include <memory>

class TFond;
class TZELButton;
class TZELEdit;
class TZELFileNameEdit;
class TZELDirectoryEdit;
class TZELPopupTitleBar;
class TZELRadioLabel;
class TZELToggleSwitch;
namespace vcl {
class TImage;
class TLabel;
}

// The import-type choice: one of two radio labels.
class TFrameTypeImport : public vcl::TCustomControl {
public:
    explicit TFrameTypeImport(rtl::TComponent *owner = nullptr);

    vcl::TLabel *lblChoixImport = nullptr;
    TZELRadioLabel *rdImporterFec = nullptr;
    TZELRadioLabel *rdImporterBalance = nullptr;
    vcl::TImage *ImgViaOrvane = nullptr;
    vcl::TLabel *lblIdentifiantsRequis = nullptr;

    // Selects the radio label of the type.
    void Selectionner(TTypeImportDonnees Type);
    bool ChoixFait() const;
    // tidBalance when "Importer une Balance" is selected, else tidFEC.
    TTypeImportDonnees TypeChoisi() const;
};

// What every settings dialog shares: title bar, "Actif" switch, "Valider" and "Annuler".
class TFicheParametrageConnecteur : public vcl::TForm {
public:
    ~TFicheParametrageConnecteur() override;

    TZELPopupTitleBar *titleBar = nullptr;
    TFond *FondBoutons = nullptr;
    TZELButton *BoutonValider = nullptr;
    TZELButton *BoutonAnnuler = nullptr;
    TZELToggleSwitch *tsActif = nullptr;

    TConnecteur &Connecteur() const { return *FConnecteur; }

    // Checks; on the first failure a warning and the dialog stays open, otherwise the
    // modal result is OK and the fields are written.
    void BoutonValiderClick();
    void titleBarHelpClick();

protected:
    // Reads its form file, then sizes the client area (96-DPI sizes, adapted).
    TFicheParametrageConnecteur(rtl::TComponent *owner, TConnecteur &Connecteur, const QString &NomFiche,
                                int Largeur, int Hauteur, const vcl::TMethodTable &Methodes = {});
    template <class T> T *Composant(const QString &Nom) const;

    // The fields from the record and the descriptor; every time the form is shown.
    virtual void Remplir();
    // The message of the first failed check; empty when all pass.
    virtual QString Verifier() const { return {}; }
    virtual void Ecrire();

private:
    void FormShow();
    TConnecteur *FConnecteur;
};

// The three dialogs with an excluded-folders list edited through the connector.
class TFicheParametrageAvecExclusion : public TFicheParametrageConnecteur {
public:
    TZELButton *btnExclusionDossiers = nullptr;
    // The list being edited; it reaches the record only through "Valider".
    QString FListeDossiersExclus;

    // Edits FListeDossiersExclus with this connector made active for the time of the edit.
    void btnExclusionDossiersClick();

protected:
    TFicheParametrageAvecExclusion(rtl::TComponent *owner, TConnecteur &Connecteur, const QString &NomFiche,
                                   int Largeur, int Hauteur, const QString &CodeConnecteur);
    // Puts the dialog's texts in the record fields the connector's module reads, keeping
    // the former ones in the dialog; a second call puts them back.
    virtual void EchangerChampsModule() = 0;
    // Picked in the software's folders rather than typed.
    virtual bool DepuisLogiciel() const { return false; }
    // Lines the exclusion button's right edge with the right edge of "Valider".
    void FormResize();

private:
    // `pret` turns true once this dialog is whole: the base sizes the form, which runs
    // the form file's resize handler, before this class's members exist.
    TFicheParametrageAvecExclusion(rtl::TComponent *owner, TConnecteur &Connecteur, const QString &NomFiche,
                                   int Largeur, int Hauteur, const QString &CodeConnecteur,
                                   std::shared_ptr<bool> pret);
    QString FCodeConnecteur;
    std::shared_ptr<bool> FPret;
};

class TFicheParametrageConnecteurFulll : public TFicheParametrageConnecteur {
public:
    TFicheParametrageConnecteurFulll(rtl::TComponent *owner, TConnecteurFulll &Connecteur);

private:
    TConnecteurFulll *FConnecteurFulll;
};

class TFicheParametrageConnecteurACDComptaExpert : public TFicheParametrageConnecteur {
public:
    TFicheParametrageConnecteurACDComptaExpert(rtl::TComponent *owner, TConnecteurACDComptaExpert &Connecteur);

private:
    TConnecteurACDComptaExpert *FConnecteurACDComptaExpert;
};

class TFicheParametrageConnecteurCegidOnDemand : public TFicheParametrageConnecteur {
public:
    TFicheParametrageConnecteurCegidOnDemand(rtl::TComponent *owner, TConnecteurCegidOnDemand &Connecteur);

private:
    TConnecteurCegidOnDemand *FConnecteurCegidOnDemand;
};

class TFicheParametrageConnecteurMyUnisoft : public TFicheParametrageConnecteur {
public:
    TFicheParametrageConnecteurMyUnisoft(rtl::TComponent *owner, TConnecteurMyUnisoft &Connecteur);
    vcl::TLabel *lblMessageAvertissementMyUnisoft = nullptr;

private:
    TConnecteurMyUnisoft *FConnecteurMyUnisoft;
};

class TFicheParametrageConnecteurPennylane : public TFicheParametrageConnecteur {
public:
    TFicheParametrageConnecteurPennylane(rtl::TComponent *owner, TConnecteurPennylane &Connecteur);

private:
    TConnecteurPennylane *FConnecteurPennylane;
};

class TFicheParametrageConnecteurSageCoala : public TFicheParametrageAvecExclusion {
public:
    TFicheParametrageConnecteurSageCoala(rtl::TComponent *owner, TConnecteurSageCoala &Connecteur);
    TZELFileNameEdit *SelectionCOALA = nullptr;
    TZELToggleSwitch *tsUtiliserDossiers = nullptr;

protected:
    void Remplir() override;
    QString Verifier() const override;
    void Ecrire() override;
    void EchangerChampsModule() override;
    bool DepuisLogiciel() const override;

private:
    TConnecteurSageCoala *FConnecteurSageCoala;
};

class TFicheParametrageConnecteurCegidPGIExpert : public TFicheParametrageAvecExclusion {
public:
    TFicheParametrageConnecteurCegidPGIExpert(rtl::TComponent *owner, TConnecteurCegidPGIExpert &Connecteur);
    TZELFileNameEdit *SelectionServeurPGI = nullptr;
    TZELEdit *EdtLogin = nullptr;
    TZELEdit *EdtMotPasse = nullptr;

protected:
    void Remplir() override;
    QString Verifier() const override;
    void Ecrire() override;
    void EchangerChampsModule() override;

private:
    TConnecteurCegidPGIExpert *FConnecteurCegidPGIExpert;
};

class TFicheParametrageConnecteurCegidQuadratus : public TFicheParametrageAvecExclusion {
public:
    TFicheParametrageConnecteurCegidQuadratus(rtl::TComponent *owner, TConnecteurCegidQuadratus &Connecteur);
    TZELDirectoryEdit *SelectionRepertoireCPTA = nullptr;
    TZELToggleSwitch *tsUtiliserDossiers = nullptr;

protected:
    void Remplir() override;
    QString Verifier() const override;
    void Ecrire() override;
    void EchangerChampsModule() override;
    bool DepuisLogiciel() const override;

private:
    TConnecteurCegidQuadratus *FConnecteurCegidQuadratus;
};

class TFicheParametrageConnecteurACDdodede : public TFicheParametrageConnecteur {
public:
    TFicheParametrageConnecteurACDdodede(rtl::TComponent *owner, TConnecteurACDDodede &Connecteur);
    TFrameTypeImport *FrameTypeImport = nullptr;
    TZELEdit *EdtURLConnexionDOdede = nullptr;
    vcl::TLabel *lblExemple = nullptr;

protected:
    void Remplir() override;
    QString Verifier() const override;
    void Ecrire() override;

private:
    TConnecteurACDDodede *FConnecteurACDdodede;
};

class TFicheParametrageConnecteurQuadraOnDemand : public TFicheParametrageConnecteur {
public:
    TFicheParametrageConnecteurQuadraOnDemand(rtl::TComponent *owner, TConnecteurQuadraOnDemand &Connecteur);
    TFrameTypeImport *FrameTypeImport = nullptr;

protected:
    void Remplir() override;
    QString Verifier() const override;
    void Ecrire() override;

private:
    TConnecteurQuadraOnDemand *FConnecteurQuadraOnDemand;
};

// Registers the ten dialogs with the catalogue, each for its connector's GUID; idempotent.
// The calling application runs it at start-up.
void InstallerFichesParametrageConnecteurs();

// Shows a dialog modally and gives its modal result: ShowModal, unless tests put their own
// runner in place to work the form. Returns the former runner; empty restores ShowModal.
using TFicheParametrageModale = std::function<vcl::TModalResult(TFicheParametrageConnecteur &Fiche)>;
TFicheParametrageModale DefinirFicheParametrageModale(TFicheParametrageModale Modale);
