/*
 * Serves one pipe on its own thread: Execute creates it, then waits for a client, lets
 * TraiterClient read a single message and disconnects, until termination. The message crosses to
 * the main thread, where MAJManagerCourant is asked for the manager of that moment. The accessor
 * behind it is shared by the process and is set and read under verrouAcces.
 */
#include "installer/ThreadServeurPipeMAJ.h"

#include "installer/GlobalMiseAJourManager.h"
#include "platform/rtl/LastError.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {

std::mutex verrouAcces;
TAccesMAJManager &acces()
{
    static TAccesMAJManager a;
    return a;
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace

void DefinirAccesMAJManager(TAccesMAJManager Acces)
{
    std::lock_guard lock(verrouAcces);
    acces() = std::move(Acces);
}

TGlobalMAJManager *MAJManagerCourant()
{
    TAccesMAJManager a;
    {
        std::lock_guard lock(verrouAcces);
        // Copied under the lock but called outside it, so an accessor that itself calls
        // DefinirAccesMAJManager does not deadlock.
        a = acces();
    }
    return a ? a() : nullptr;
}

TThreadServeurPipeMAJ::TThreadServeurPipeMAJ(const QString &ANomServeurPipe)
    : rtl::TThread(true), FNomServeurPipe(ANomServeurPipe)
{
}

TThreadServeurPipeMAJ::~TThreadServeurPipeMAJ() { TerminateAndWait(); }

void TThreadServeurPipeMAJ::Execute()
{
    NameThreadForDebugging(QStringLiteral("ServeurPipeMAJ"));
    FHandlePipe = CreerPipeServeur(FNomServeurPipe, 2048);
    if (FHandlePipe == PIPE_INVALIDE)
        return;
    while (!Terminated()) {
        // The wait is cut into 500 ms slices so that a termination request is noticed even when no
        // client comes.
        if (AttendreConnexionPipe(FHandlePipe, 500)) {
            TraiterClient();
            DeconnecterPipe(FHandlePipe);
        }
        pause(10);
    }
    FermerPipeServeur(FHandlePipe);
    FHandlePipe = PIPE_INVALIDE;
}

void TThreadServeurPipeMAJ::TraiterClient()
{
    while (!Terminated()) {
        if (OctetsDisponiblesPipe(FHandlePipe) > 0)
            break;
        // A client that has gone, or stayed silent past the pipes' idle time-out, is dropped
        // so that it cannot hold back the next results.
        if (rtl::GetLastError() != rtl::ERROR_SUCCESS)
            return;
        pause(10);
    }
    if (Terminated())
        return;
    QString message;
    if (!LireMessagePipe(FHandlePipe, message))
        return;
    // Synchronize waits for the main thread, so the local message can be captured by reference.
    Synchronize([this, &message] {
        if (TGlobalMAJManager *manager = MAJManagerCourant())
            manager->MessageMAJExterne(message);
        if (FUpdateForms)
            FUpdateForms();
    });
}
