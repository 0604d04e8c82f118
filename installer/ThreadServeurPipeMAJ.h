#pragma once
// The thread that serves the update manager's pipe: one result message per client
// connection, handed on the main thread to the process's current update manager.
#include "foundation/GlobalPipes.h"
#include "platform/rtl/Thread.h"

#include <QString>
#include <functional>

// Where the server hands each message on the main thread: the current update manager's
// MessageMAJExterne. Process-wide, so that a message always reaches the manager of the
// moment rather than the object that started the thread; the manager's module sets it,
// tests put their own receiver in. Unset: messages are dropped.
using TReceveurMessageMAJ = std::function<void(const QString &Message)>;
void DefinirReceveurMessageMAJ(TReceveurMessageMAJ Receveur);
// Hands the message to the receiver of the moment; main thread only.
void TransmettreMessageMAJ(const QString &Message);

class TThreadServeurPipeMAJ : public rtl::TThread {
public:
    // Created suspended; its owner starts it, and at its own end terminates, waits for and
    // frees it.
    explicit TThreadServeurPipeMAJ(const QString &ANomServeurPipe);
    ~TThreadServeurPipeMAJ() override;

    const QString &NomServeurPipe() const { return FNomServeurPipe; }
    const std::function<void()> &UpdateForms() const { return FUpdateForms; }
    // Set before the thread starts.
    void SetUpdateForms(std::function<void()> Value) { FUpdateForms = std::move(Value); }

protected:
    void Execute() override;

private:
    void TraiterClient();

    THandlePipe FHandlePipe = PIPE_INVALIDE;
    QString FNomServeurPipe;
    std::function<void()> FUpdateForms;
};
