#pragma once
// What the three e-signature services share: their answer PublicWSResponse (registered by
// each service in its own namespace) and the way each service's interface is registered.
#include "web/RegistreSoap.h"

// clang-format off
#define PROPS_PublicWSResponse(X) \
    X(QString, status, Toujours) \
    X(std::int32_t, code, Toujours) \
    X(QString, content, Toujours)
SOAP_CLASSE(PublicWSResponse, TRemotable, PROPS_PublicWSResponse)
// clang-format on

// The interface in its namespace, whose SOAP action is "<namespace>#<operation>"; no
// encoding and no invocation option, so the runtime's defaults apply.
inline TInterfaceSoap InterfaceEDoc(TInterfaceSoap info, const QString &espace)
{
    info.Espace = espace;
    info.ActionSoap = espace + QStringLiteral("#%operationName%");
    return info;
}
