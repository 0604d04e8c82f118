#pragma once
// A web client for one outside API protected by OAuth2 (TWebClient_OAuth2). The provider
// is known by name; its parameters come from the provider-parameter service. The user's
// tokens live under HKEY_CURRENT_USER\Software\ZEL\<CleRegistre>, each protected for the
// current user, and are shared by every client and process of the same provider.
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "web/GlobalWeb.OAuth.h"
#include "web/GlobalWeb.h"

#include <QString>
#include <memory>

// The enumeration names as the provider parameters write them: exact, case included.
class TEnumHelper {
public:
    static TTypeIdentificationOAuth2 TypeIdentification(const QString &name);
    static TWebSendCredentialMethod SendCredentialMethod(const QString &name);
    static TWebModePKCE ModePKCE(const QString &name);
    static bool Booleen(const QString &name);
    static QString Nom(TTypeIdentificationOAuth2 value);
    static QString Nom(TWebSendCredentialMethod value);
    static QString Nom(TWebModePKCE value);
    static QString Nom(bool value);
};

class TWebClient_OAuth2 : public TWebClient {
public:
    enum class TJeton { Access, Refresh };

    explicit TWebClient_OAuth2(const QString &nomFournisseurAPI);
    ~TWebClient_OAuth2() override;

    virtual bool ConnectUser(const QString &urlAPI, bool afficherMireSiTokensNonValides);
    virtual void DisconnectUser();
    virtual bool AccessTokenEstValid();
    virtual bool RefreshTokenEstValid();
    virtual QString RecupererInfosToken(const QString &jsonKey);
    QString GetValeurFournisseurParams(const QString &nomValeur) const;

    QString AccessToken() const { return fAccessToken; }
    QString RefreshToken() const { return fRefreshToken; }
    QString IdToken() const { return fIdToken; }
    rtl::TDateTime TokenExpiresAt() const { return fTokenExpiresAt; }
    bool NettoyerCacheEtCookiesAvantDemandeMotDePasse() const { return fNettoyer; }
    void SetNettoyerCacheEtCookiesAvantDemandeMotDePasse(bool value) { fNettoyer = value; }

    QString ClassName() const override { return QStringLiteral("TWebClient_OAuth2"); }

    // A claim of a JWT (header first, then payload); empty when absent.
    static QString LireInfoJeton(const QString &token, const QString &key);

protected:
    void NotifierAvantEnvoi(const QString &method, const QString &url, const QByteArray &body) override;
    virtual bool ChargerJetons();
    virtual void EnregistrerJetons();
    virtual void EffacerJetons(const QString &cle);
    virtual void RevokeToken(TJeton which);
    virtual void BeforeNavigateAuthentification(TWebAuthent &sender, QString &url, QString &method,
                                                rtl::TStrings &headers, QByteArray &content);
    virtual bool AppliquerReponseAuthent(const TWebReponseAuthent &reponse);

    bool ChargerParamsFournisseur(const QString &url, bool leverException);
    std::unique_ptr<TWebAuthent> CreerWebAuthent();

private:
    QString cleJetons() const;
    // The expiry (local time) lies after now, compared as instants.
    static bool apresMaintenant(rtl::TDateTime localValue);

    QString fNomFournisseurAPI;
    QString fURL_API;
    QString fCleRegistre;
    QString fAccessToken;
    QString fRefreshToken;
    rtl::TDateTime fTokenExpiresAt = 0;
    QString fIdToken;
    std::unique_ptr<rtl::TStringList> fListeFournisseurParams;
    bool fNettoyer = true;
    bool fConnexionEnCours = false;
};
