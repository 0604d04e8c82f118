#pragma once
// The client side of the e-signature sign-book service (sign books with their documents
// and steps); registered by the library's start-up call (EnregistrerDeclarationsSoap).
// Nothing obtains a client for it.
#include "web/EDocReponse.h"

// clang-format off
SOAP_TABLEAU(stringArray, QString)

#define PROPS_PublicWSDocument(X) \
    X(QString, id, Toujours) \
    X(QString, name_, Toujours) \
    X(QString, fileContent, Toujours) \
    X(QString, extension, Toujours) \
    X(QString, sha1, Toujours) \
    X(QString, filePath, Toujours) \
    X(bool, isEfolia, Toujours)
SOAP_CLASSE(PublicWSDocument, TRemotable, PROPS_PublicWSDocument)

#define PROPS_PublicWSStep(X) \
    X(std::int32_t, signBookStepId, Toujours) \
    X(QString, date, Toujours) \
    X(QString, userId, Toujours) \
    X(stringArray, docIdsToSign, Toujours) \
    X(QString, signatureParams, Toujours)
SOAP_CLASSE(PublicWSStep, TRemotable, PROPS_PublicWSStep)

SOAP_TABLEAU(PublicWSStepArray, std::unique_ptr<PublicWSStep>)
SOAP_TABLEAU(PublicWSDocumentArray, std::unique_ptr<PublicWSDocument>)

#define PROPS_PublicWSSignbook(X) \
    X(std::int32_t, signBookId, Toujours) \
    X(QString, endingDate, Toujours) \
    X(QString, name_, Toujours) \
    X(PublicWSStepArray, steps, Toujours) \
    X(PublicWSDocumentArray, documents, Toujours) \
    X(QString, parapherReference, Toujours)
SOAP_CLASSE(PublicWSSignbook, TRemotable, PROPS_PublicWSSignbook)

// The fields of PublicWSSignbook, with steps and documents as texts.
#define PROPS_PublicWSSignbookJSON(X) \
    X(std::int32_t, signBookId, Toujours) \
    X(QString, endingDate, Toujours) \
    X(QString, name_, Toujours) \
    X(QString, steps, Toujours) \
    X(QString, documents, Toujours) \
    X(QString, parapherReference, Toujours)
SOAP_CLASSE(PublicWSSignbookJSON, TRemotable, PROPS_PublicWSSignbookJSON)

#define OPERATIONS_SignBookServicePortType(X) \
    X(PublicWSResponse, create, (QString, sessionId), (PublicWSSignbook, wsSignbook)) \
    X(PublicWSResponse, createWithJSON, (QString, sessionId), (PublicWSSignbookJSON, jsonSignbook)) \
    X(PublicWSResponse, sign, (QString, sessionId), (PublicWSSignbook, wsSignbook), (QString, signatureCode)) \
    X(PublicWSResponse, signWithJSON, (QString, sessionId), (PublicWSSignbookJSON, jsonSignbook), \
      (QString, signatureCode)) \
    X(PublicWSResponse, getArchive, (QString, sessionId), (PublicWSSignbook, wsSignbook))
SOAP_INTERFACE(SignBookServicePortType, OPERATIONS_SignBookServicePortType)
// clang-format on

inline const QString EspaceEDocSignBook = QStringLiteral("urn:SignBookServicewsdl");

// Done once at start-up; again does nothing.
void EnregistrerEDocSignBook();
