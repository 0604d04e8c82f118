#pragma once
// The client side of the e-signature account service; registered by the library's
// start-up call (EnregistrerDeclarationsSoap). Nothing obtains a client for it.
#include "web/EDocReponse.h"

// clang-format off
#define PROPS_PublicWSCredential(X) \
    X(QString, login, Toujours) \
    X(QString, password, Toujours)
SOAP_CLASSE(PublicWSCredential, TRemotable, PROPS_PublicWSCredential)

#define PROPS_PublicWSAccount(X) \
    X(std::int32_t, userId, Toujours) \
    X(QString, firstname, Toujours) \
    X(QString, lastname, Toujours) \
    X(QString, email, Toujours) \
    X(QString, town, Toujours) \
    X(QString, postalCode, Toujours) \
    X(QString, address, Toujours) \
    X(QString, mobilePhone, Toujours) \
    X(QString, entityType, Toujours) \
    X(QString, service, Toujours) \
    X(QString, function_, Toujours) \
    X(QString, logo, Toujours)
SOAP_CLASSE(PublicWSAccount, TRemotable, PROPS_PublicWSAccount)

// "delete" is a word of C++: the method is delete_, the operation keeps its name.
#define OPERATIONS_AccountServicePortType(X) \
    X(PublicWSResponse, exists, (PublicWSAccount, wsAccount)) \
    X(PublicWSResponse, create, (QString, sessionId), (PublicWSAccount, wsAccount)) \
    X(PublicWSResponse, update, (QString, sessionId), (PublicWSAccount, wsAccount)) \
    X(PublicWSResponse, searchByMail, (QString, sessionId), (QString, email)) \
    X(PublicWSResponse, delete_, (QString, sessionId), (PublicWSAccount, wsAccount)) \
    X(PublicWSResponse, createFinalizedAccount, (QString, sessionId), (PublicWSAccount, wsAccount), \
      (PublicWSCredential, wsCredential), (QString, optionPerimeterName))
SOAP_INTERFACE(AccountServicePortType, OPERATIONS_AccountServicePortType)
// clang-format on

inline const QString EspaceEDocAccount = QStringLiteral("urn:AccountServicewsdl");

// Done once at start-up; again does nothing.
void EnregistrerEDocAccount();
