#pragma once
// One running copy per user and key, without any window: the first copy serves a private
// pipe named after the key; a later copy finds it, asks it to come forward and learns that
// it should not go on. The running copy runs the activation handler on its main thread.
#include <QString>
#include <functional>

namespace os {

// True when no other copy of this user answers for `key`; this process then answers for
// it until ReleaseSingleInstance or its end. False when a running copy answered: it has
// been asked to come forward, or it holds the key without answering. A probe that cannot
// work at all (no private pipe folder) answers true, so the program still starts.
bool ClaimSingleInstance(const QString &key);
void ReleaseSingleInstance();

// What the running copy does when another copy asks it to come forward (show and raise
// its main window); runs on the main thread. Nothing by default.
void SetActivationHandler(std::function<void()> handler);

// The pipe name that answers for `key`.
QString SingleInstancePipeName(const QString &key);

} // namespace os
