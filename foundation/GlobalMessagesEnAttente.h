#pragma once
// The hook that form creation calls to let waiting window messages run. Its switch is off
// from the start and nothing in the program turns it on, so the call returns at once.

// With the switch on: the application handles the messages waiting in its queue.
void TraiterMessagesEnAttente();

bool TraitementMessagesActif();
void ActiverTraitementMessages(bool actif);
