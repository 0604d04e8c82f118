/*
 * Gives the Fulll connector's four shared objects their single definition.
 */
#include "connectors/DefFulll.h"

namespace DefFulll {

ArrayListeClient TabClientsFulll;
StructDossier DossierFulll;
ArrayListeBalanceSituation TabBalancesFulll;
ArrayListeExercice TabExercicesFulll;

} // namespace DefFulll
