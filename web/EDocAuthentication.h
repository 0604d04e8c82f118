#pragma once
// The client side of the e-signature authentication service; registered by the
// library's start-up call (EnregistrerDeclarationsSoap). Nothing obtains a client for it.
#include "web/EDocReponse.h"

// clang-format off
#define OPERATIONS_AuthenticationServicePortType(X) \
    X(PublicWSResponse, authenticateAccount, (QString, userName), (QString, password)) \
    X(PublicWSResponse, closeSession, (QString, sessionId))
SOAP_INTERFACE(AuthenticationServicePortType, OPERATIONS_AuthenticationServicePortType)
// clang-format on

inline const QString EspaceEDocAuthentication = QStringLiteral("urn:AuthenticationServicewsdl");

// Done once at start-up; again does nothing.
void EnregistrerEDocAuthentication();
