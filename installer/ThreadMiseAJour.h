#pragma once
// The update manager's worker threads share this base (a web client with the update API's
// headers, the display callback, the manager's products); the search thread looks for a
// delivery per product, online or in an offline source folder.
#include "installer/DefGestionMAJ.h"
#include "platform/rtl/Thread.h"

#include <QString>
#include <functional>
#include <memory>

class TWebClient;

class TThreadWebMiseAJour : public rtl::TThread {
public:
    using TUpdateForm = std::function<void()>;

    // Created suspended; the products are the manager's own, shared.
    TThreadWebMiseAJour(TProduitsMAJ &InfosProduits, const QString &DossierOFFLine);
    ~TThreadWebMiseAJour() override;

    // Run on the main thread, waited for (the manager's display).
    TUpdateForm UpdateForm;

protected:
    // Created on first use, in the thread that uses it.
    TWebClient &GetWebClient();
    // Bounds the bodies of the client's requests for the life of this object.
    class TLimiteReponse {
    public:
        TLimiteReponse(TWebClient &Client, qint64 Octets);
        ~TLimiteReponse();
        TLimiteReponse(const TLimiteReponse &) = delete;
        TLimiteReponse &operator=(const TLimiteReponse &) = delete;

    private:
        TWebClient &FClient;
        qint64 FAvant;
    };
    // UpdateForm on the main thread, unless the thread is asked to stop.
    void AppelerUpdateForm();

    // Writes of shared product data, under the products' lock.
    void ChangerEtat(int Index, TEtatMiseAJour Etat);
    TEtatMiseAJour Etat(int Index) const;
    int NombreProduits() const;

    TProduitsMAJ &FInfosProduits;
    QString FDossierOFFLine;

private:
    std::unique_ptr<TWebClient> FWebClient;
};

class TRecuperationInfoMAJThread : public TThreadWebMiseAJour {
public:
    TRecuperationInfoMAJThread(TProduitsMAJ &InfosProduits, const QString &DossierOFFLine, const QString &Canal,
                               const QString &CodeAcces, bool AccesManuel);
    ~TRecuperationInfoMAJThread() override;

    // The lowest installed version of the product's configurations (for the common files,
    // also of the common files of every mode-2 configuration); -1 when none was seen.
    // ToutesEgales: every version seen was the same.
    int VersionARechercher(int Index, bool &ToutesEgales) const;

    bool VersionsRecuperees = false;

protected:
    void Execute() override;

private:
    void RechercherEnLigne();
    void RechercherOffLine();
    // Every product not `emPasInstalle` gets the state and one failure line.
    void EchecTousProduits(TEtatMiseAJour Etat, const QString &Texte);
    void Journaliser(int Index, const QString &Texte);

    QString FCanalDistribution;
    QString FCodeAcces;
    bool FAccesManuel;
};
