#pragma once
// The connector catalogue: one descriptor per outside accounting product (label, order,
// switches, menu texts, settings dialog, exclusion editors) and the process-wide list
// ListeConnecteurs, rebuilt from the connector slots of ParamsPlug. The descriptors hold
// no connection; importing goes through the connector data modules.
//
// Descriptors are shared: a reference taken from the list (or from a list made by
// ConnecteursConfigures) stays valid after a reload, which only drops the list's own
// references. Such a descriptor is then no longer in ListeConnecteurs, so the settings
// file no longer reads it. Main thread only.
#include "connectors/DataModuleConnexionPlug.h"
#include "connectors/GlobalLiaisonPlugs.h"
#include "platform/rtl/StringList.h"

#include <QFlags>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <vector>

enum TConnecteurImport { ciImportBalance = 0x1, ciImportFEC = 0x2 };
Q_DECLARE_FLAGS(TConnecteurImports, TConnecteurImport)
Q_DECLARE_OPERATORS_FOR_FLAGS(TConnecteurImports)

// The help context every connector dialog opens with.
inline constexpr int AideContexteConnecteurs = 1002;
// The help centre the descriptors' pages belong to.
extern const QString HoteCentreAide;

class TListeConnecteurs;

class TConnecteur {
public:
    TConnecteur();
    virtual ~TConnecteur() = default;
    TConnecteur(const TConnecteur &) = delete;
    TConnecteur &operator=(const TConnecteur &) = delete;

    const QUuid &Guid() const { return FGuid; }
    const QString &Libelle() const { return FLibelle; }
    TConnecteurImports Imports() const { return FImports; }
    bool AfficherViaOrvane() const { return FAfficherViaOrvane; }
    const QString &Logo() const { return FLogo; }
    // Libelle and the braced GUID without blanks, "-", "{" or "}".
    QString Name() const;
    bool Visible() const { return FVisible; }
    bool Actif() const { return FActif; }
    void SetActif(bool Value) { FActif = Value; }
    const QString &UrlFreshDesk() const { return FUrlFreshDesk; }
    // The stored index, less the size of ListeConnecteurs when the connector is ready
    // (configured and active), so ready connectors rank first.
    int IndiceTri() const;
    QString ListeDossiersExclus() const { return GetListeDossiersExclus(); }
    const QString &RechercherClientCaption() const { return FRechercherClientCaption; }
    const QString &RechercherClientHint() const { return FRechercherClientHint; }
    QString MenuImporterLabel() const { return GetMenuImporterLabel(); }
    QString MenuBalanceFecN_1DossierLabel() const { return GetMenuBalanceFecN_1DossierLabel(); }
    QString MenuBalanceRealiseLabel() const;
    bool Pret() const { return FActif && EstConfigure(); }

    virtual QString GetListeDossiersExclus() const;
    virtual QString GetMenuImporterLabel() const;
    virtual QString GetMenuBalanceFecN_1DossierLabel() const;
    // Settings read through ParamsPlugActif; without it a connector that needs settings is
    // not configured.
    virtual bool EstConfigure() const;
    // The connector's settings dialog, modal; true when it closed with OK.
    virtual bool Configurer();
    // Both take and return an exclusion list (a string list's delimited text, ","); a
    // cancelled or failed edit returns the given list as it is.
    virtual QString AfficherListeDossiersAExclureDepuisLogicielDeCompta(const QString &AListeDossiersExclus);
    QString AfficherListeDossiersAExclure(const QString &AListeDossiersExclus);

protected:
    // The slot of the GUID in the constant slot table: label, order, imports, logo, switch.
    void ChargerDepuisSlotPlug();

    std::int32_t FIndiceTri = 0;
    QString FLibelle;
    TConnecteurImports FImports;
    bool FAfficherViaOrvane = false;
    QString FLogo;
    bool FActif = true;
    bool FVisible = true;
    QUuid FGuid;
    QString FUrlFreshDesk;
    QString FRechercherClientCaption;
    QString FRechercherClientHint;
    QString FMenuImporterLabel;

private:
    friend class TListeConnecteurs;
};

// The fixed texts of one descriptor class.
struct TDescriptionConnecteur {
    const char *Guid;
    const char *CheminAide;
    const char *RechercherClientCaption;
    const char *RechercherClientHint;
    const char *MenuImporterLabel; // null: computed from the import type
};

// The shared construction of the ten descriptors: GUID, slot, texts, and the settings
// dialog registered for that GUID.
class TConnecteurDecrit : public TConnecteur {
public:
    bool Configurer() override;

protected:
    explicit TConnecteurDecrit(const TDescriptionConnecteur &Description);
};

// The two web connectors that import a balance or FEC files.
class TConnecteurAvecTypeImport : public TConnecteurDecrit {
public:
    TTypeImportDonnees TypeImportDonnees() const { return FTypeImportDonnees; }
    void SetTypeImportDonnees(TTypeImportDonnees Value) { FTypeImportDonnees = Value; }
    QString GetMenuImporterLabel() const override;
    QString GetMenuBalanceFecN_1DossierLabel() const override;

protected:
    using TConnecteurDecrit::TConnecteurDecrit;
    TTypeImportDonnees FTypeImportDonnees = TTypeImportDonnees::tidBalance;
};

// The two connectors whose exclusions can be ticked in the software's own folder list.
class TConnecteurDossiersLogiciel : public TConnecteurDecrit {
public:
    QString AfficherListeDossiersAExclureDepuisLogicielDeCompta(const QString &AListeDossiersExclus) override;

protected:
    TConnecteurDossiersLogiciel(const TDescriptionConnecteur &Description, TModulePlug Module);

private:
    TModulePlug FModule;
};

class TConnecteurFulll : public TConnecteurDecrit {
public:
    TConnecteurFulll();
    bool EstConfigure() const override { return true; }
};

class TConnecteurSageCoala : public TConnecteurDossiersLogiciel {
public:
    TConnecteurSageCoala();
    bool EstConfigure() const override;
    QString GetListeDossiersExclus() const override;
};

class TConnecteurACDComptaExpert : public TConnecteurDecrit {
public:
    TConnecteurACDComptaExpert();
    bool EstConfigure() const override { return true; }
};

class TConnecteurACDDodede : public TConnecteurAvecTypeImport {
public:
    TConnecteurACDDodede();
    bool EstConfigure() const override { return true; }
};

class TConnecteurCegidPGIExpert : public TConnecteurDecrit {
public:
    TConnecteurCegidPGIExpert();
    bool EstConfigure() const override;
    QString GetListeDossiersExclus() const override;
};

class TConnecteurCegidOnDemand : public TConnecteurDecrit {
public:
    TConnecteurCegidOnDemand();
    bool EstConfigure() const override { return true; }
};

class TConnecteurCegidQuadratus : public TConnecteurDossiersLogiciel {
public:
    TConnecteurCegidQuadratus();
    bool EstConfigure() const override;
    QString GetListeDossiersExclus() const override;
    // The dialog reads the Quadratus settings as if Quadratus were the active connector.
    bool Configurer() override;
};

class TConnecteurMyUnisoft : public TConnecteurDecrit {
public:
    TConnecteurMyUnisoft();
    bool EstConfigure() const override { return true; }
};

class TConnecteurPennylane : public TConnecteurDecrit {
public:
    TConnecteurPennylane();
    bool EstConfigure() const override { return true; }
};

class TConnecteurQuadraOnDemand : public TConnecteurAvecTypeImport {
public:
    TConnecteurQuadraOnDemand();
    bool EstConfigure() const override { return true; }
};

// The descriptor of one of the ten connector GUIDs, loaded from its slot; null for any
// other GUID.
std::shared_ptr<TConnecteur> CreerConnecteur(const QUuid &Guid);

class TListeConnecteurs {
public:
    using Element = std::shared_ptr<TConnecteur>;

    explicit TListeConnecteurs(bool AOwnsObjects);
    ~TListeConnecteurs();
    TListeConnecteurs(const TListeConnecteurs &) = delete;
    TListeConnecteurs &operator=(const TListeConnecteurs &) = delete;

    void Add(Element Connecteur);
    int Count() const { return int(FItems.size()); }
    const Element &operator[](int Index) const { return FItems.at(std::size_t(Index)); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }
    bool OwnsObjects() const { return FOwnsObjects; }

    // An owning list lets go of every descriptor; another keeps them.
    void Vider();
    // Rebuilds the list from ParamsPlug's slots and the parameter file's switches, sorts
    // it, and carries the single active connector of an older parameter file over to its
    // section (the file is then written again).
    void ChargerDepuisParamsPlug();
    // Ready connectors first, then by IndiceTri; equal ones keep their order.
    void Trier();
    // The configured, active and visible descriptors, in order, in a list that does not own
    // them.
    std::unique_ptr<TListeConnecteurs> ConnecteursConfigures() const;
    // The first descriptor of that GUID; null when none.
    Element GetConnecteurDossier(const QUuid &AGuidConnecteurDossier) const;

private:
    std::vector<Element> FItems;
    bool FOwnsObjects;
};

// The catalogue; empty until ChargerDepuisParamsPlug.
extern TListeConnecteurs ListeConnecteurs;

// --- What the descriptors show, installed by the units that build it (the settings forms,
// the excluded-folders picker). None installed: the dialog counts as cancelled.

// The settings dialog of one connector (by its GUID), modal; true when it closed with OK.
using TParametrageConnecteur = std::function<bool(TConnecteur &Connecteur)>;
// Installs the dialog of that GUID (empty: none) and returns the former one.
TParametrageConnecteur DefinirParametrageConnecteur(const QUuid &Guid, TParametrageConnecteur Parametrage);

// An excluded-folders dialog: the help context, the folders (the typed list reads none),
// and the caller's list, edited in place; true when validated.
using TDialogueExclusion = std::function<bool(int AideContexte, const ArrayDossierPlug &Dossiers, rtl::TStringList &Liste)>;
// The typed list of excluded codes.
TDialogueExclusion DefinirSaisieListeExclusion(TDialogueExclusion Dialogue);
// The folders of the software, ticked to exclude them.
TDialogueExclusion DefinirSelectionDossiersAExclure(TDialogueExclusion Dialogue);
