#pragma once
// The thread that serves the update manager's pipe: one result message per client
// connection, handed on the main thread to the process's current update manager.
#include "foundation/GlobalPipes.h"
#include "platform/rtl/Thread.h"

#include <QString>
#include <functional>

class TGlobalMAJManager;

// The process's current update manager, to which the server hands each message on the
// main thread (its MessageMAJExterne): a message reaches the manager of the moment rather
// than the object that started the thread. The program's manager singleton sets the
// accessor, tests put their own manager in; unset, or answering none, drops the message.
using TAccesMAJManager = std::function<TGlobalMAJManager *()>;
void DefinirAccesMAJManager(TAccesMAJManager Acces);
TGlobalMAJManager *MAJManagerCourant();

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
