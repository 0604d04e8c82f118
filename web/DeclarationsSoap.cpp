#include "web/DeclarationsSoap.h"

#include "web/EDocAccount.h"
#include "web/EDocAuthentication.h"
#include "web/EDocSignBook.h"
#include "web/GlobalPlugDiane.h"

// Called rather than run from static initialisers: the units sit in a static library, and
// the linker drops an object file that nothing references, its initialisers with it.
void EnregistrerDeclarationsSoap()
{
    EnregistrerGlobalPlugDiane();
    EnregistrerEDocAuthentication();
    EnregistrerEDocAccount();
    EnregistrerEDocSignBook();
}
