/*
 * Registers the authentication interface and its answer type in the SOAP registry under one
 * namespace; std::call_once keeps repeated or concurrent calls from registering twice.
 */
#include "web/EDocAuthentication.h"

#include <mutex>

namespace {

void Enregistrer()
{
    TRegistreSoap &registre = RegistreSoap();
    registre.EnregistrerInterface(
        InterfaceEDoc(AuthenticationServicePortType::InfoInterface(), EspaceEDocAuthentication));
    registre.EnregistrerType(TypeClasseSoap<PublicWSResponse>(EspaceEDocAuthentication));
}

} // namespace

void EnregistrerEDocAuthentication()
{
    static std::once_flag fait;
    std::call_once(fait, Enregistrer);
}
