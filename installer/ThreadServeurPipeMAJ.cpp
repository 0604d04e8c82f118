#include "installer/ThreadServeurPipeMAJ.h"

#include "platform/rtl/LastError.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {

std::mutex verrouReceveur;
TReceveurMessageMAJ &receveur()
{
    static TReceveurMessageMAJ r;
    return r;
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace

void DefinirReceveurMessageMAJ(TReceveurMessageMAJ Receveur)
{
    std::lock_guard lock(verrouReceveur);
    receveur() = std::move(Receveur);
}

void TransmettreMessageMAJ(const QString &Message)
{
    TReceveurMessageMAJ r;
    {
        std::lock_guard lock(verrouReceveur);
        r = receveur();
    }
    if (r)
        r(Message);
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
    Synchronize([this, &message] {
        TransmettreMessageMAJ(message);
        if (FUpdateForms)
            FUpdateForms();
    });
}
