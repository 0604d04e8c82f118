/*
 * Lets waiting window messages run on request, behind an atomic flag that threads can share
 * without a lock.
 */
#include "foundation/GlobalMessagesEnAttente.h"

#include "platform/rtl/Application.h"

#include <atomic>

namespace {
std::atomic<bool> gActif{false};
}

void TraiterMessagesEnAttente()
{
    if (gActif)
        rtl::Application().ProcessMessages();
}

bool TraitementMessagesActif()
{
    return gActif;
}

void ActiverTraitementMessages(bool actif)
{
    gActif = actif;
}
