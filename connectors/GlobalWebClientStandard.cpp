/*
 * Keeps one web client for the connectors, created at need, and sets its headers and response
 * time-outs. SetDossierConnectCegid and the two time-out functions go through WebClientStandard,
 * so they create the instance when it is absent. The constructor reads the mode flags of
 * ParamsPlug once: after a change of mode, a living instance keeps its default content type until
 * LibererWebClientStandard and a new first use.
 */
#include "connectors/GlobalWebClientStandard.h"

#include "connectors/GlobalLiaisonPlugs.h"
#include "foundation/GlobalTraces.h"
#include "platform/rtl/JsonDom.h"

#include <memory>

namespace {

std::unique_ptr<TWebClientStandard> &Partage()
{
    // Built at the first call, so code that runs during static initialisation can use it too; the
    // pointer starts null.
    static std::unique_ptr<TWebClientStandard> instance;
    return instance;
}

const QString EnteteDossierCegid = QStringLiteral("CegidExpert-DossierConnect");

} // namespace

TWebClientStandard::TWebClientStandard()
{
    if (ParamsPlug.ModeCegidOd || ParamsPlug.ModeMyUnisoft || ParamsPlug.ModedOdede)
        SetDefaultContentType(QStringLiteral("application/json"));
    SetAvecLog(true);
}

void TWebClientStandard::SetHeaders()
{
    if (!ParamsPlug.ModeQuadraOd)
        return;
    ClientWeb().SetCustomHeader(QStringLiteral("Content-Type"), DefaultContentType());
    ClientWeb().SetCustomHeader(QStringLiteral("Accept"), QStringLiteral("application/json"));
}

void TWebClientStandard::SetHeadersdOdede(const QString &ACNX, const QString &AUUID)
{
    SetCustomHeaderValue(QStringLiteral("CNX"), ACNX);
    SetCustomHeaderValue(QStringLiteral("UUID"), AUUID);
}

QString TWebClientStandard::GenererURL_AvecParam(const QString &url, const rtl::TStrings *TextParams,
                                                 bool EncodeSpecialChars)
{
    return ConstruireURLAvecParams(url, TextParams, EncodeSpecialChars);
}

TWebClientStandard &WebClientStandard()
{
    auto &instance = Partage();
    if (!instance)
        instance = std::make_unique<TWebClientStandard>();
    return *instance;
}

// References obtained from WebClientStandard dangle after this. The next use builds a new client,
// without the headers and time-outs set on the old one.
void LibererWebClientStandard() { Partage().reset(); }

bool WebClientStandardExiste() { return Partage() != nullptr; }

bool SetDossierConnectCegid(const QString &Dossier)
{
    TWebClientStandard &client = WebClientStandard();
    // A line break would end the header and start one of the caller's choosing.
    if (Dossier.contains(u'\r') || Dossier.contains(u'\n')) {
        // Dropping the previous value matters: later requests would otherwise still name the
        // folder set before the refused one.
        client.SetCustomHeaderValue(EnteteDossierCegid, QString());
        EcrireLog(QStringLiteral("SetDossierConnectCegid : code dossier refusé (saut de ligne)"));
        return false;
    }
    // The JSON writer supplies the quotes and escapes: the code AB"1 gives
    // {"dossierConnect":"AB\"1"}.
    QString valeur = QStringLiteral("{\"dossierConnect\":");
    rtl::WriteJSONString(valeur, Dossier);
    valeur += u'}';
    client.SetCustomHeaderValue(EnteteDossierCegid, valeur);
    return true;
}

void ResponseTimeDebut() { WebClientStandard().ClientWeb().SetResponseTimeout(180000); }

// Sets a fixed value rather than the one found by ResponseTimeDebut, so with nested pairs the
// first end already shortens the time-out for the outer call.
void ResponseTimeFin() { WebClientStandard().ClientWeb().SetResponseTimeout(60000); }
