/*
 * Runs a modal window that sends one web request per configured address through the given proxy
 * settings and writes each outcome beside its address. The first activation posts a private
 * message; its handler fills the grid, then tests the rows in order, reading each address back
 * from the grid. Requests run on the window's own thread, so the code repaints by hand around
 * them. The connection values are plain fields that must be set before the window is shown.
 */
#include "installer/TestProxy.h"

#include "controls/Outils.h"
#include "controls/OutilsTableau.h"
#include "controls/VivuRivizo.h"
#include "foundation/GlobalFenetres.h"
#include "foundation/GlobalTypes.h"
#include "foundation/GlobalVersionsFichiers.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Messages.h"
#include "platform/vcl/FormReader.h"
#include "web/GlobalWeb.h"
#include "installer/ParamsProxy.h"

#include <exception>
#include <memory>

using namespace vcl;

namespace {

// The value is trimmed before the check, so a variable holding only spaces counts as unset: an
// address can be replaced this way but not blanked.
QString Reglage(const char *nom, const char *defaut)
{
    const QString valeur = qEnvironmentVariable(nom).trimmed();
    return valeur.isEmpty() ? QString::fromLatin1(defaut) : valeur;
}

} // namespace

QString URLTestProxy1() { return Reglage("ZEL_TEST_PROXY_URL1", "https://www.zel-suite.example/"); }
QString URLTestProxy2() { return Reglage("ZEL_TEST_PROXY_URL2", "https://maj.zelsuite.example/"); }

TFicheTestProxy::TFicheTestProxy(rtl::TComponent *owner) : TForm(owner)
{
    // Both class registrations come before ReadFormResource, which builds the form's controls from
    // the resource; the pointers to those controls can only be fetched after it.
    RegisterControlsClasses();
    RegisterTableauSaisieClasses();
    TMethodTable methods;
    methods.Add<TNotifyEvent>(QStringLiteral("FormCreate"), [this](TControl *) { FormCreate(); });
    methods.Add<TNotifyEvent>(QStringLiteral("FormActivate"), [this](TControl *) { FormActivate(); });
    ReadFormResource(this, QStringLiteral("TestProxy"), methods);
    Tableau = FormComponent<TTableauSaisie>(this, QStringLiteral("Tableau"));
    FondBouton = FormComponent<TFond>(this, QStringLiteral("FondBouton"));
    BoutonFermer = FormComponent<TPersoButton>(this, QStringLiteral("BoutonFermer"));

    TTableauSaisie *t = Tableau;
    t->BeginUpdate();
    t->SetColCount(2);
    t->SetFixedCols(0);
    t->SetLeftCol(0);
    // One fixed header row plus one blank data row, the row AjouterURL fills first.
    t->SetRowCount(2);
    t->SetFixedRows(1);
    t->SetOptions(t->Options() | tms::goRowSelect);
    t->SetScrollBars(tms::ssVertical);
    const char *entetes[] = {"URL", "Etat"};
    for (int c = 0; c < 2; ++c) {
        t->Columns(c).Header = QString::fromLatin1(entetes[c]);
        t->SetCells(c, 0, t->Columns(c).Header);
        t->Columns(c).ReadOnly = true;
    }
    t->SetColWidths(ColTestURL, 240);
    t->EndUpdate();
    t->SetColumnSize(tms::TColumnSize{true, ColTestEtat});
}

void TFicheTestProxy::FormCreate() { FFirstActivate = true; }

// Later activations, such as coming back from another window, return at once, so the test is not
// started again.
void TFicheTestProxy::FormActivate()
{
    if (!FFirstActivate)
        return;
    FFirstActivate = false;
    // the window shows first; the test runs from the message loop
    rtl::PostMessage(Handle(), WM_TESTERPROXY);
}

void TFicheTestProxy::Dispatch(TMessage &message)
{
    if (message.Msg != WM_TESTERPROXY) {
        TForm::Dispatch(message);
        return;
    }
    // Painted now because TesterURLs then keeps this thread busy until the last answer.
    Repaint();
    RemplirURLs();
    TesterURLs();
}

void TFicheTestProxy::RemplirURLs()
{
    ReinitialiserGrille(Tableau, false);
    AjouterURL(URLTestProxy1());
    AjouterURL(URLTestProxy2());
}

void TFicheTestProxy::AjouterURL(const QString &URL)
{
    if (URL.trimmed().isEmpty())
        return;
    int ligne = Tableau->FixedRows();
    // A sole data row that is still blank is reused instead of leaving a gap: the first address
    // goes into row 1, and the second, finding row 1 filled, gets a row of its own.
    const bool premiereVide = Tableau->FixedRows() == 1 && NombreLignesSaisie(Tableau) == 1 &&
                              LireCellule(Tableau, ColTestURL, ligne).isEmpty();
    if (!premiereVide)
        ligne = AjouterLigneGrille(Tableau, false);
    EcrireCellule(Tableau, ColTestURL, ligne, URL);
}

void TFicheTestProxy::TesterURLs()
{
    TWebClient &client = SharedWebClient();
    // Init must precede the first Get, as it hands the shared client the proxy address, the login
    // and whether to use the proxy at all.
    client.Init(IdentiteApplication().CodeApplication, RecupererVersionFichier(rtl::Application().ExeName(), true),
                AdresseProxy(Serveur, Port), Utilisateur, MDP, AvecProxy, false);
    const int premiere = Tableau->FixedRows();
    // One past the last data row: with one header row and two addresses, the loop covers rows 1
    // and 2 and stops at 3.
    const int derniere = premiere + NombreLignesSaisie(Tableau);
    for (int ligne = premiere; ligne < derniere; ++ligne) {
        SelectionnerLigne(Tableau, ColTestURL, ligne, false);
        EcrireCellule(Tableau, ColTestEtat, ligne, QStringLiteral("En cours ..."));
        Repaint();
        QString etat;
        // The try sits inside the loop, so an address that throws gets its error text in its own
        // row and the next address is still tested.
        try {
            std::unique_ptr<TWebResponse> reponse = client.Get(LireCellule(Tableau, ColTestURL, ligne));
            // Any other status is shown as an error with its number and message, so a 404 reads
            // "Erreur : 404 : " and the server's text.
            if (reponse->StatusCode == 200)
                etat = QStringLiteral("OK");
            else
                etat = QStringLiteral("Erreur : %1 : %2").arg(reponse->StatusCode).arg(reponse->StatusMessage);
            LibererWebResponse(reponse);
        } catch (const rtl::Exception &e) {
            etat = QStringLiteral("Erreur : ") + e.Message();
        } catch (const std::exception &e) {
            etat = QStringLiteral("Erreur : ") + QString::fromUtf8(e.what());
        }
        EcrireCellule(Tableau, ColTestEtat, ligne, etat);
        Repaint();
    }
}

void AfficherTestProxy(const QString &Serveur, const QString &Port, const QString &Utilisateur, const QString &MDP,
                       bool AvecProxy, int HelpContext)
{
    TFicheTestProxy *creee = nullptr;
    CreerFiche(creee, HelpContext, true);
    // Takes ownership at once, so the window is freed even if a later step throws.
    const std::unique_ptr<TFicheTestProxy> fiche(creee);
    fiche->Serveur = Serveur;
    fiche->Port = Port;
    fiche->Utilisateur = Utilisateur;
    fiche->MDP = MDP;
    fiche->AvecProxy = AvecProxy;
    fiche->ShowModal();
}
