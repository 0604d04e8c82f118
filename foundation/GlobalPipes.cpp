/*
 * Wraps the platform's message pipes for text exchange and keeps, per server handle, a count of
 * successful connections not yet matched by a disconnection. A server is created, waits for a
 * client, reads or writes, disconnects, then may wait again until it is closed. The client
 * functions never touch that count, so a one-shot send leaves the table alone. Text crosses the
 * pipe as ANSI bytes, encoded on writing and decoded on reading.
 */
#include "foundation/GlobalPipes.h"

#include "platform/os/Pipes.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/LastError.h"

#include <map>

namespace {

// Server handle -> connected clients. Only the one pipe-server thread touches it.
std::map<std::int64_t, std::int32_t> &tableConnexions()
{
    static std::map<std::int64_t, std::int32_t> table;
    return table;
}

QString avecPrefixe(const QString &Nom)
{
    // A short name such as "demo" becomes "//./pipe/demo"; a name already starting with "//"
    // passes unchanged, so full paths can be given.
    return Nom.startsWith(QLatin1String("//")) ? Nom : QStringLiteral("//./pipe/") + Nom;
}

} // namespace

QString NomCompletPipe(const QString &Nom) { return os::PipeFullName(avecPrefixe(Nom)); }

THandlePipe CreerPipeServeur(const QString &Nom, int TailleBuffer)
{
    const THandlePipe handle = os::PipeCreateServer(avecPrefixe(Nom), TailleBuffer);
    // Assigning 0 also resets any count still held under the same handle value.
    if (handle != PIPE_INVALIDE)
        tableConnexions()[handle] = 0;
    return handle;
}

THandlePipe OuvrirPipeClient(const QString &Nom) { return os::PipeOpenClient(avecPrefixe(Nom)); }

bool FermerPipeClient(THandlePipe Handle) { return os::PipeCloseClient(Handle); }

bool AttendreConnexionPipe(THandlePipe Handle, int TimeOut)
{
    if (!os::PipeWaitForClient(Handle, TimeOut))
        return false;
    // Every success counts, a client connected before the call too: the count then keeps
    // the close's disconnection until as many disconnections have been made.
    const auto entree = tableConnexions().find(Handle);
    // A handle absent from the table still returns true but is not counted.
    if (entree != tableConnexions().end())
        ++entree->second;
    return true;
}

bool DeconnecterPipe(THandlePipe Handle)
{
    if (!os::PipeDisconnect(Handle))
        return false;
    const auto entree = tableConnexions().find(Handle);
    if (entree != tableConnexions().end() && entree->second > 0)
        --entree->second;
    return true;
}

std::uint32_t OctetsDisponiblesPipe(THandlePipe Handle) { return os::PipeBytesAvailable(Handle); }

bool LireMessagePipe(THandlePipe Handle, QString &Message)
{
    // Reading into a local buffer leaves Message untouched on failure.
    QByteArray octets;
    if (!os::PipeReadMessage(Handle, octets))
        return false;
    Message = rtl::AnsiDecode(octets);
    return true;
}

bool EcrireMessagePipe(THandlePipe Handle, const QString &Message)
{
    if (Handle == PIPE_INVALIDE) {
        rtl::SetLastError(rtl::ERROR_INVALID_HANDLE);
        return false;
    }
    return os::PipeWriteMessage(Handle, rtl::AnsiEncode(Message));
}

bool RecupererPIDServeurPipe(THandlePipe Handle, std::uint32_t &PID) { return os::PipeServerProcessId(Handle, PID); }

bool FermerPipeServeur(THandlePipe Handle)
{
    if (Handle == PIPE_INVALIDE || Handle == 0) {
        rtl::SetLastError(rtl::ERROR_INVALID_HANDLE);
        return false;
    }
    const auto entree = tableConnexions().find(Handle);
    // After two successful waits and one disconnection the count is 1, so the close still
    // disconnects first.
    if (entree != tableConnexions().end() && entree->second > 0)
        os::PipeDisconnect(Handle);
    const bool ferme = os::PipeCloseServer(Handle);
    tableConnexions().erase(Handle);
    return ferme;
}

bool EnvoyerMessagePipe(const QString &Nom, const QString &Message, std::uint32_t PIDAttendu)
{
    const THandlePipe client = OuvrirPipeClient(Nom);
    if (client == PIPE_INVALIDE)
        return false;
    std::uint32_t serveur = 0;
    // An expected PID of 0 accepts any server. Otherwise an unreadable or different PID stops the
    // send before anything is written.
    if (PIDAttendu != 0 && (!RecupererPIDServeurPipe(client, serveur) || serveur != PIDAttendu)) {
        FermerPipeClient(client);
        return false;
    }
    const bool ecrit = EcrireMessagePipe(client, Message);
    FermerPipeClient(client);
    return ecrit;
}

int NombreClientsPipe(THandlePipe Handle)
{
    const auto entree = tableConnexions().find(Handle);
    // -1 means an unknown or closed handle, 0 a known server without a counted client.
    return entree == tableConnexions().end() ? -1 : entree->second;
}
