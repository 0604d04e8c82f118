/*
 * Describes the account service to the SOAP registry, once per process: its interface, then the
 * types its operations exchange, all under the service's own namespace.
 */
#include "web/EDocAccount.h"

#include <mutex>

namespace {

void Enregistrer()
{
    TRegistreSoap &registre = RegistreSoap();
    TInterfaceSoap info = InterfaceEDoc(AccountServicePortType::InfoInterface(), EspaceEDocAccount);
    info.Operation(QStringLiteral("delete_")).Nom = QStringLiteral("delete");
    registre.EnregistrerInterface(std::move(info));

    registre.EnregistrerType(TypeClasseSoap<PublicWSCredential>(EspaceEDocAccount));
    registre.EnregistrerType(TypeClasseSoap<PublicWSResponse>(EspaceEDocAccount));
    TTypeSoap compte = TypeClasseSoap<PublicWSAccount>(EspaceEDocAccount);
    // The wire name is set on the local descriptor before the move below, after which compte must
    // not be used.
    compte.Propriete(QStringLiteral("function_")).NomExterne = QStringLiteral("function");
    registre.EnregistrerType(std::move(compte));
}

} // namespace

void EnregistrerEDocAccount()
{
    static std::once_flag fait;
    std::call_once(fait, Enregistrer);
}
