#include "foundation/GlobalFenetres.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

void ValiderControleActif(bool) {}

void DonnerFocusControle(rtl::TComponent *) {}

namespace {
int gNiveauxSablier = 0;

// Without a GUI application there is no screen cursor to change.
bool AvecEcran() { return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr; }
} // namespace

void DebuterSablier(bool AvecCurseur)
{
    if (gNiveauxSablier == 0 && AvecCurseur && AvecEcran())
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ++gNiveauxSablier;
}

void TerminerSablier(bool AvecCurseur)
{
    --gNiveauxSablier;
    if (gNiveauxSablier == 0 && AvecCurseur && AvecEcran())
        // restoreOverrideCursor pops one cursor: only ours was pushed.
        QGuiApplication::restoreOverrideCursor();
}

bool SablierInactif() { return gNiveauxSablier == 0; }
