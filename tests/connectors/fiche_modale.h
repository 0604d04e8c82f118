#pragma once
// Works a modal dialog that a routine under test opens itself: once a visible form of
// class T shows (the routine's own modal loop is running), the script runs on it. A
// dialog that the script leaves open is closed with mrAbort and fails the test, so a
// missed button never hangs the run.
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"

#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace zeltest {

template <class T>
class PendantModale {
public:
    explicit PendantModale(std::function<void(T &)> script) : fScript(std::move(script))
    {
        fTimer.setInterval(2);
        QObject::connect(&fTimer, &QTimer::timeout, [this] { Essayer(); });
        fTimer.start();
    }
    // How many times the dialog showed and was worked.
    int Ouvertures() const { return fOuvertures; }

private:
    void Essayer()
    {
        vcl::TScreen &screen = vcl::Screen();
        bool encoreOuverte = false;
        for (int i = 0; i < screen.FormCount(); ++i)
            encoreOuverte |= screen.Forms(i) == fDerniere && fDerniere->Visible();
        if (!encoreOuverte)
            fDerniere = nullptr; // a new dialog may come at the same address
        for (int i = 0; i < screen.FormCount(); ++i) {
            auto *fiche = dynamic_cast<T *>(screen.Forms(i));
            if (!fiche || !fiche->Visible() || fiche == fDerniere)
                continue;
            fDerniere = fiche;
            ++fOuvertures;
            fScript(*fiche);
            if (fiche->ModalResult() == vcl::mrNone) {
                ADD_FAILURE() << "the dialog was left open";
                fiche->SetModalResult(vcl::mrAbort);
            }
            return;
        }
    }

    std::function<void(T &)> fScript;
    QTimer fTimer;
    T *fDerniere = nullptr;
    int fOuvertures = 0;
};

// The window that takes a form's keys.
inline QWindow *FenetreDe(const vcl::TCustomForm &fiche)
{
    return vcl::FrameWidgetOf(&fiche)->windowHandle();
}

} // namespace zeltest
