#pragma once
// The web client that the web connectors share: JSON by default for the connectors that
// speak it, every request traced, their headers, and a long response time-out around
// slow calls.
#include "web/GlobalWeb.h"

class TWebClientStandard : public TWebClient {
public:
    // The content type "application/json" in Cegid On Demand, MyUnisoft and ACD dOdede
    // Expert modes (the inherited default otherwise); request trace on.
    TWebClientStandard();

    QString ClassName() const override { return QStringLiteral("TWebClientStandard"); }

    // Quadra On Demand only: "Content-Type" and "Accept" headers.
    void SetHeaders();
    void SetHeadersdOdede(const QString &ACNX, const QString &AUUID);
    static QString GenererURL_AvecParam(const QString &url, const rtl::TStrings *TextParams, bool EncodeSpecialChars);
};

// The shared instance, created on first use with the connector active then.
TWebClientStandard &WebClientStandard();
// Releases the shared instance when there is one.
void LibererWebClientStandard();
bool WebClientStandardExiste();

// The header "CegidExpert-DossierConnect" of the shared instance: {"dossierConnect":"..."}
// with the folder code written as a JSON string. A code holding a line break could split
// the header and is refused: the header is removed and the answer is false.
bool SetDossierConnectCegid(const QString &Dossier);

// The shared instance's response time-out: 180000 ms for slow calls, then 60000 ms.
void ResponseTimeDebut();
void ResponseTimeFin();
