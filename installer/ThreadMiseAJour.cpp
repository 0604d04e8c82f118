/*
 * Searches for an available delivery for each product on a background thread, either by asking the
 * update server or by reading JSON files in an offline folder. The base class owns the web client,
 * the stop and the screen refresh; the search thread picks the version to ask about, stores the
 * delivery and the state, and writes the journal. The product list is shared with other threads,
 * so it is read and written under its lock, which is released before requests, journal writes and
 * refreshes. A refused or failed channel check ends the online search before any product is
 * queried.
 */
#include "installer/ThreadMiseAJour.h"

#include "foundation/GlobalFichiersDossiers.h"
#include "installer/DefJournalMAJ.h"
#include "installer/GlobalMAJ.h"
#include "platform/rtl/Exceptions.h"
#include "web/GlobalWeb.h"

#include <QFileInfo>
#include <climits>
#include <mutex>

namespace {

const QString TexteMAJDispo = QStringLiteral("Mise à jour disponible, nouvelle version : %1");
const QString TextePasDeMAJ = QStringLiteral("Pas de mise à jour disponible");
const QString TexteEchec = QStringLiteral("Échec de la recherche de mise à jour : %1");

// Finding nothing new is a success too: the search itself worked.
bool EstSucces(TEtatMiseAJour etat) { return etat == TEtatMiseAJour::emPasDeMAJ || etat == TEtatMiseAJour::emMAJDispo; }

} // namespace

TThreadWebMiseAJour::TThreadWebMiseAJour(TProduitsMAJ &InfosProduits, const QString &DossierOFFLine)
    : TThread(true), FInfosProduits(InfosProduits), FDossierOFFLine(DossierOFFLine)
{
}

// The thread is stopped before the client is released, since Execute may still be inside a request
// that uses it.
TThreadWebMiseAJour::~TThreadWebMiseAJour()
{
    TerminateAndWait();
    FWebClient.reset();
}

// Created on first use, so an offline search that never calls this makes no client. The abort
// check captures this, which holds because the thread owns the client and joins before freeing it.
TWebClient &TThreadWebMiseAJour::GetWebClient()
{
    if (!FWebClient) {
        FWebClient = std::make_unique<TWebClient>();
        AjouterEntetesAPIMAJ(*FWebClient);
        // A request waiting for its answer ends as soon as the thread is asked to stop:
        // a cancelled installation does not wait for the server.
        FWebClient->ClientWeb().SetAbortCheck([this] { return Terminated(); });
    }
    return *FWebClient;
}

// Scoped limit on the size of a response body: the constructor remembers the client's current
// limit and the destructor puts it back, on early returns and exceptions too. The client must
// outlive this object.
TThreadWebMiseAJour::TLimiteReponse::TLimiteReponse(TWebClient &Client, qint64 Octets)
    : FClient(Client), FAvant(Client.ClientWeb().MaxBodySize())
{
    FClient.ClientWeb().SetMaxBodySize(Octets);
}

TThreadWebMiseAJour::TLimiteReponse::~TLimiteReponse() { FClient.ClientWeb().SetMaxBodySize(FAvant); }

// Synchronize runs the callback on the main thread while this one waits, so the callers here never
// hold Verrou at this point: a callback that reads the product list would otherwise block on it.
// After a stop request nothing is sent.
void TThreadWebMiseAJour::AppelerUpdateForm()
{
    if (Terminated() || !UpdateForm)
        return;
    Synchronize(UpdateForm);
}

void TThreadWebMiseAJour::ChangerEtat(int Index, TEtatMiseAJour Etat)
{
    std::lock_guard verrou(FInfosProduits.Verrou);
    FInfosProduits.Produits[std::size_t(Index)].EtatInfoMAJ = Etat;
}

TEtatMiseAJour TThreadWebMiseAJour::Etat(int Index) const
{
    std::lock_guard verrou(FInfosProduits.Verrou);
    return FInfosProduits.Produits[std::size_t(Index)].EtatInfoMAJ;
}

int TThreadWebMiseAJour::NombreProduits() const
{
    std::lock_guard verrou(FInfosProduits.Verrou);
    return int(FInfosProduits.Produits.size());
}

TRecuperationInfoMAJThread::TRecuperationInfoMAJThread(TProduitsMAJ &InfosProduits, const QString &DossierOFFLine,
                                                       const QString &Canal, const QString &CodeAcces, bool AccesManuel)
    : TThreadWebMiseAJour(InfosProduits, DossierOFFLine), FCanalDistribution(Canal), FCodeAcces(CodeAcces),
      FAccesManuel(AccesManuel)
{
}

// Stops the thread here as well as in the base: Execute uses this class's own members, which are
// already destroyed when the base destructor runs.
TRecuperationInfoMAJThread::~TRecuperationInfoMAJThread() { TerminateAndWait(); }

void TRecuperationInfoMAJThread::Execute()
{
    NameThreadForDebugging(QStringLiteral("TRecuperationInfoMAJThread"));
    if (!FDossierOFFLine.isEmpty())
        RechercherOffLine();
    else
        RechercherEnLigne();
    AppelerUpdateForm();
}

// Returns the lowest version among the product's configurations, so that the delivery asked for
// covers the one furthest behind, or -1 when there is none to look at. ToutesEgales tells whether
// all the versions seen were the same: 120 and 100 give 100 and false.
int TRecuperationInfoMAJThread::VersionARechercher(int Index, bool &ToutesEgales) const
{
    std::lock_guard verrou(FInfosProduits.Verrou);
    const ArrayStructInfoMAJ &produits = FInfosProduits.Produits;
    ToutesEgales = true;
    int plusBasse = INT_MAX;
    bool vue = false;
    const auto voir = [&](int version) {
        // Comparing with the lowest so far is enough: as long as all values agree it equals each
        // of them, and the first one that differs clears the flag for good.
        if (vue && version != plusBasse)
            ToutesEgales = false;
        plusBasse = std::min(plusBasse, version);
        vue = true;
    };
    const StructInfoMAJ &produit = produits[std::size_t(Index)];
    for (const StructInfoConfig &config : produit.Configurations)
        voir(config.VersionEnCours);
    // The common product also counts the common-files version recorded by each installed product's
    // configurations in mode 2, so one product with older common files lowers the version asked
    // for.
    if (EstProduitCommun(produit.GUIDApp)) {
        for (const StructInfoMAJ &autre : produits) {
            if (autre.EtatInfoMAJ == TEtatMiseAJour::emPasInstalle)
                continue;
            for (const StructInfoConfig &config : autre.Configurations)
                if (config.ModeInstallation == 2)
                    voir(config.VersionEnCoursCommun);
        }
    }
    return vue ? plusBasse : -1;
}

// Success is derived from the product's current state, so callers set the state first. State and
// code are copied under the lock, and the journal is written after it is released.
void TRecuperationInfoMAJThread::Journaliser(int Index, const QString &Texte)
{
    TEtatMiseAJour etat;
    QString code;
    {
        std::lock_guard verrou(FInfosProduits.Verrou);
        etat = FInfosProduits.Produits[std::size_t(Index)].EtatInfoMAJ;
        code = FInfosProduits.Produits[std::size_t(Index)].CodeAppCourt;
    }
    EcrireJournal(ojRecherche, EstSucces(etat), code, -1, Texte);
}

// Products that are not installed keep their state and get no journal line. The others are
// overwritten whatever they held, including a result found earlier in the same search. The journal
// entry is a failure even when Etat is emPasDeMAJ.
void TRecuperationInfoMAJThread::EchecTousProduits(TEtatMiseAJour Etat, const QString &Texte)
{
    for (int i = 0; i < NombreProduits(); ++i) {
        QString code;
        {
            std::lock_guard verrou(FInfosProduits.Verrou);
            StructInfoMAJ &produit = FInfosProduits.Produits[std::size_t(i)];
            if (produit.EtatInfoMAJ == TEtatMiseAJour::emPasInstalle)
                continue;
            produit.EtatInfoMAJ = Etat;
            code = produit.CodeAppCourt;
        }
        EcrireJournal(ojRecherche, false, code, -1, Texte);
    }
}

void TRecuperationInfoMAJThread::RechercherEnLigne()
{
    TResultatAccesCanal acces;
    VerifierAccesCanal(FCanalDistribution, FCodeAcces, FAccesManuel, acces);
    switch (acces) {
    case TResultatAccesCanal::racAccesAutorise:
        break;
    case TResultatAccesCanal::racCanalInconnu:
    case TResultatAccesCanal::racCodeAccesFaux:
        EchecTousProduits(TEtatMiseAJour::emEchecAccesCanal,
                          TexteEchec.arg(QStringLiteral("Erreur à la récupération des informations du canal ") +
                                         FCanalDistribution + QStringLiteral(", vérifier votre code d'accès!")));
        AppelerUpdateForm();
        return;
    case TResultatAccesCanal::racServiceSurcharge:
        // The same overload is an error for a user who asked for the search, but counts as no
        // update in automatic mode; the journal still records the failure and its cause.
        if (FAccesManuel)
            EchecTousProduits(TEtatMiseAJour::emServiceSurcharge,
                              TexteEchec.arg(QStringLiteral("Erreur : serveur surchargé, ré-essayer plus tard.")));
        else
            EchecTousProduits(TEtatMiseAJour::emPasDeMAJ,
                              TexteEchec.arg(QStringLiteral("Erreur : serveur surchargé, mode automatique, MAJ remise à plus tard.")));
        AppelerUpdateForm();
        return;
    default:
        EchecTousProduits(TEtatMiseAJour::emEchecAutre,
                          TexteEchec.arg(QStringLiteral("Erreur de connexion à Internet, vérifiez vos paramètres!")));
        AppelerUpdateForm();
        return;
    }

    bool connexionPerdue = false;
    int i = 0;
    // The index moves on only when the product is settled; a 204 can keep it in place for another
    // search of the same product.
    while (!Terminated() && i < NombreProduits()) {
        bool toutesEgales = true;
        const int version = VersionARechercher(i, toutesEgales);
        TEtatMiseAJour etat;
        QUuid guid;
        QString canal;
        // The fields are copied so that the request can be built and sent without holding the
        // lock.
        int cible;
        {
            std::lock_guard verrou(FInfosProduits.Verrou);
            const StructInfoMAJ &produit = FInfosProduits.Produits[std::size_t(i)];
            etat = produit.EtatInfoMAJ;
            guid = produit.GUIDApp;
            canal = produit.CanalDistribution;
            cible = produit.NumLivraisonCible;
        }
        // Nothing can be asked for a product that is not installed, is suspended, has no version
        // to compare or has no identifier; its state stays as it was.
        if (etat == TEtatMiseAJour::emPasInstalle || etat == TEtatMiseAJour::emMAJSuspendue || version == -1 || guid.isNull()) {
            ++i;
            continue;
        }
        rtl::TStringList params;
        params.Add(QStringLiteral("logiciel=") + GUIDVersTexte(guid));
        params.Add(QStringLiteral("version=") + QString::number(version));
        params.Add(QStringLiteral("canal=") + canal);
        // A target of 0 means none was set, and the parameter is left out.
        if (cible != 0)
            params.Add(QStringLiteral("versioncible=") + EncoderValeurURL(QString::number(cible), true));

        ChangerEtat(i, TEtatMiseAJour::emRecuperationEnCours);
        AppelerUpdateForm();
        if (Terminated())
            break;

        const std::unique_ptr<TWebResponse> reponse = GetWebClient().Get(URLOperationMAJ(QStringLiteral("InfoMAJ")), &params, false);
        {
            std::lock_guard verrou(FInfosProduits.Verrou);
            // The earlier delivery is dropped whatever the answer is, so a failure or a 204 cannot
            // leave an old one attached to the new state.
            FInfosProduits.Produits[std::size_t(i)].MiseAJour.reset();
        }
        QString texte;
        bool rechercherEncore = false;
        switch (reponse->StatusCode) {
        case 200: {
            // A body that is no delivery fails this product only; the search goes on.
            std::unique_ptr<TMiseAJour> miseAJour;
            QString raison;
            try {
                miseAJour = TMiseAJour::FromJson(reponse->Body.Text());
                // An empty result and a delivery whose sizes are refused both end with a null
                // miseAJour and a reason, which the test below treats as failure.
                if (!miseAJour)
                    raison = QStringLiteral("réponse vide du serveur");
                else if (raison = VerifierTaillesLivraison(*miseAJour); !raison.isEmpty())
                    miseAJour.reset();
            } catch (const rtl::Exception &e) {
                raison = QStringLiteral("réponse du serveur illisible (") + e.Message() + u')';
            }
            if (miseAJour) {
                // The version name is read before the move, which leaves miseAJour null.
                texte = TexteMAJDispo.arg(miseAJour->NomVersion());
                std::lock_guard verrou(FInfosProduits.Verrou);
                StructInfoMAJ &produit = FInfosProduits.Produits[std::size_t(i)];
                produit.MiseAJour = std::move(miseAJour);
                produit.EtatInfoMAJ = TEtatMiseAJour::emMAJDispo;
            } else {
                texte = TexteEchec.arg(raison);
                ChangerEtat(i, TEtatMiseAJour::emEchecAutre);
            }
            break;
        }
        case 204:
            if (!toutesEgales) {
                // Configurations ahead of what the channel offers come back to it by a full
                // delivery. Searching again only when one moved keeps a 204 from looping
                // when the differing versions are the common files of other products.
                std::lock_guard verrou(FInfosProduits.Verrou);
                // Example: with configurations at 120 and 100, the request says 100. On a 204 the
                // 120 becomes 0 and the product is asked again with 0. A second 204 resets the 100
                // as well; then all versions are equal and the next 204 ends the search.
                for (StructInfoConfig &config : FInfosProduits.Produits[std::size_t(i)].Configurations)
                    if (config.VersionEnCours > version) {
                        config.VersionEnCours = 0;
                        rechercherEncore = true;
                    }
            }
            ChangerEtat(i, TEtatMiseAJour::emPasDeMAJ);
            texte = TextePasDeMAJ;
            break;
        case -1:
            // A break here leaves only the switch, so the flag carries the loss to the test below,
            // which ends the whole loop without a journal line for this product alone.
            connexionPerdue = true;
            break;
        default:
            ChangerEtat(i, TEtatMiseAJour::emEchecAutre);
            texte = TexteEchec.arg(reponse->StatusMessage);
            break;
        }
        if (connexionPerdue)
            break;
        // With a repeated search, each pass writes its own journal line.
        Journaliser(i, texte);
        if (!rechercherEncore)
            ++i;
    }
    // Without a connection no later product could be searched, so the failure is given to the
    // whole list rather than to the current product.
    if (connexionPerdue)
        EchecTousProduits(TEtatMiseAJour::emEchecAutre,
                          TexteEchec.arg(QStringLiteral("Erreur de connexion à Internet, vérifiez vos paramètres!")));
    AppelerUpdateForm();
}

void TRecuperationInfoMAJThread::RechercherOffLine()
{
    rtl::TStringList fichiers;
    // If the listing fails, the states stay untouched and nothing is journalled.
    if (!ListerFichiers(FDossierOFFLine, fichiers, QStringLiteral("*.json"), false, true, false))
        return;
    for (int i = 0; i < NombreProduits() && !Terminated(); ++i) {
        QString codeApplication;
        {
            std::lock_guard verrou(FInfosProduits.Verrou);
            codeApplication = FInfosProduits.Produits[std::size_t(i)].CodeApplication;
        }
        QString source;
        // The file is matched by its name less the last extension, ignoring case, and the first
        // match wins: "Abc.json" serves the code "ABC", while "abc.2.json" serves only "abc.2".
        for (int f = 0; f < fichiers.Count() && source.isEmpty(); ++f)
            if (QFileInfo(fichiers[f]).completeBaseName().compare(codeApplication, Qt::CaseInsensitive) == 0)
                source = fichiers[f];
        QString texte;
        if (source.isEmpty()) {
            ChangerEtat(i, TEtatMiseAJour::emLogicielNonDisponible);
            texte = QStringLiteral("Logiciel non disponible");
        } else {
            ChangerEtat(i, TEtatMiseAJour::emRecuperationEnCours);
            AppelerUpdateForm();
            std::unique_ptr<TMiseAJour> miseAJour;
            QString raison;
            try {
                miseAJour = ChargerMiseAJour(source);
                if (!miseAJour)
                    raison = QStringLiteral("fichier vide : ") + source;
                else if (raison = VerifierTaillesLivraison(*miseAJour); !raison.isEmpty())
                    miseAJour.reset();
            } catch (const rtl::Exception &e) {
                raison = e.Message();
            }
            // Taken after the file has been loaded, so reading the disk does not hold up other
            // threads, and released at the end of this block because Journaliser takes it again.
            std::lock_guard verrou(FInfosProduits.Verrou);
            StructInfoMAJ &produit = FInfosProduits.Produits[std::size_t(i)];
            produit.MiseAJour.reset();
            if (!miseAJour) {
                // An unreadable source fails this product only, as an unreadable answer does.
                produit.EtatInfoMAJ = TEtatMiseAJour::emEchecAutre;
                texte = TexteEchec.arg(raison);
            } else {
                // One configuration that is behind on either number is enough. With delivery 120
                // and offline delivery 4, a configuration at 120 and 3 still needs the update. A
                // product without configurations needs none.
                bool necessaire = false;
                for (const StructInfoConfig &config : produit.Configurations)
                    necessaire = necessaire || config.VersionEnCours < miseAJour->NumLivraison() ||
                                 config.VersionOFFLineEnCours < miseAJour->NumLivraisonOFFLine();
                if (necessaire) {
                    produit.EtatInfoMAJ = TEtatMiseAJour::emMAJDispo;
                    texte = TexteMAJDispo.arg(miseAJour->NomVersion());
                    produit.MiseAJour = std::move(miseAJour);
                } else {
                    produit.EtatInfoMAJ = TEtatMiseAJour::emPasDeMAJ;
                    texte = TextePasDeMAJ;
                    // The other products still merge the common files' delivery.
                    if (EstProduitCommun(produit.GUIDApp))
                        produit.MiseAJour = std::move(miseAJour);
                }
            }
        }
        Journaliser(i, texte);
    }
    AppelerUpdateForm();
}
