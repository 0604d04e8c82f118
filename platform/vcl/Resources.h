#pragma once
// Named resources (what the programs embedded as RCDATA, bitmaps and icons): files under
// the registered folders, Qt resource folders such as ":/resources" included, named by
// their file name without its extension and found without regard to case.
#include <QByteArray>
#include <QString>

namespace vcl {

// Searched in the order registered; ":/resources" is always searched first.
void RegisterResourceFolder(const QString &folder);
// A resource held in memory (generated at start-up, or a test's own).
void RegisterResource(const QString &name, const QByteArray &data);
bool ResourceExists(const QString &name);
// The resource's bytes; raises EResNotFound with "Ressource <name> introuvable".
QByteArray LoadResource(const QString &name);

} // namespace vcl
