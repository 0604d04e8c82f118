#pragma once
// The proxy test window: requests the maker's two public web sites through a proxy and
// shows each outcome in a grid. The test runs once the window first shows; it applies
// the tested proxy to the process-wide proxy, which stays in force afterwards.
//
// The two addresses are settings: ZEL_TEST_PROXY_URL1 and ZEL_TEST_PROXY_URL2.
#include "platform/vcl/Forms.h"

#include <QString>

class TFond;
class TPersoButton;
class TTableauSaisie;

// The private message the window posts itself to run the test once it shows.
inline constexpr vcl::UINT WM_TESTERPROXY = 0xB09B;

// Columns of the grid.
enum : int { ColTestURL = 0, ColTestEtat = 1 };

class TFicheTestProxy : public vcl::TForm {
public:
    explicit TFicheTestProxy(rtl::TComponent *owner = nullptr);

    TTableauSaisie *Tableau = nullptr;
    TFond *FondBouton = nullptr;
    TPersoButton *BoutonFermer = nullptr;

    QString Serveur;
    QString Port;
    QString Utilisateur;
    QString MDP;
    bool AvecProxy = false;
    bool FFirstActivate = false;

    void FormCreate();
    void FormActivate();
    void RemplirURLs();
    void AjouterURL(const QString &URL);
    void TesterURLs();

    void Dispatch(vcl::TMessage &message) override;
};

// The two web sites the test requests, in order.
QString URLTestProxy1();
QString URLTestProxy2();

// Opens the test window modally with these values, then frees it.
void AfficherTestProxy(const QString &Serveur, const QString &Port, const QString &Utilisateur, const QString &MDP,
                       bool AvecProxy, int HelpContext);
