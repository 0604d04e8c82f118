/*
 * Builds the path from the program's folder, which already ends with a slash, and touches the disk
 * only outside a debugger.
 */
#include "foundation/GlobalGDIPlus.h"

#include "foundation/GlobalFichiersDossiers.h"
#include "foundation/GlobalProcessus.h"

#include <QFile>

void NettoyerGDIPlus()
{
    if (DebogueurActif())
        return;
    const QString fichier = RecupererRepertoireExe() + QStringLiteral("gdiplus11.dll");
    if (QFile::exists(fichier))
        QFile::remove(fichier);  // a failure is ignored
}
