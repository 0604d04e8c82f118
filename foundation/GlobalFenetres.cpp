#include "foundation/GlobalFenetres.h"

#include <QCoreApplication>
#include <QCursor>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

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

namespace {
int gNiveauxDesactivation = 0;
QList<QPointer<QWidget>> gFenetresDesactivees;
} // namespace

void DesactiverFenetres(bool AvecCurseur)
{
    if (gNiveauxDesactivation++ == 0) {
        gFenetresDesactivees.clear();
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            for (QWidget *fenetre : QApplication::topLevelWidgets())
                if (fenetre->isEnabled()) {
                    fenetre->setEnabled(false);
                    gFenetresDesactivees << fenetre;
                }
    }
    DebuterSablier(AvecCurseur);
}

void ReactiverFenetres(bool AvecCurseur)
{
    TerminerSablier(AvecCurseur);
    if (gNiveauxDesactivation > 0 && --gNiveauxDesactivation == 0) {
        for (const QPointer<QWidget> &fenetre : std::as_const(gFenetresDesactivees))
            if (fenetre)
                fenetre->setEnabled(true);
        gFenetresDesactivees.clear();
    }
}
