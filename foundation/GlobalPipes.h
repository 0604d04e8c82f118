#pragma once
// Named pipes for short text messages between the suite's programs on one machine
// (os/Pipes.h: local sockets, owner-only, peers checked by uid). Texts travel as bytes of
// the ANSI code page. A message is what the writer sends in one EcrireMessagePipe call:
// LireMessagePipe reads it to its end, however many pieces it arrives in.
//
// A plain name gets the prefix "//./pipe/" (the user's own pipes); any other name beginning
// with "//" is the socket's absolute path after its first "/", as NomCompletPipe gives it.
// Results and the thread's last error report everything; nothing raises.
#include <QString>
#include <cstdint>

using THandlePipe = std::intptr_t;
inline constexpr THandlePipe PIPE_INVALIDE = -1;

QString NomCompletPipe(const QString &Nom);

// -1 with ERROR_ALREADY_EXISTS when a server already serves the name.
THandlePipe CreerPipeServeur(const QString &Nom, int TailleBuffer);
THandlePipe OuvrirPipeClient(const QString &Nom);
bool FermerPipeClient(THandlePipe Handle);
// False with WAIT_TIMEOUT (258) when no accepted client came within TimeOut ms.
bool AttendreConnexionPipe(THandlePipe Handle, int TimeOut);
bool DeconnecterPipe(THandlePipe Handle);
// 0 also on error; see os::PipeBytesAvailable for the last error after 0 (a client that
// has gone or stayed silent too long can then be dropped).
std::uint32_t OctetsDisponiblesPipe(THandlePipe Handle);
// False with ERROR_NO_DATA (232) when nothing waits.
bool LireMessagePipe(THandlePipe Handle, QString &Message);
bool EcrireMessagePipe(THandlePipe Handle, const QString &Message);
bool RecupererPIDServeurPipe(THandlePipe Handle, std::uint32_t &PID);
bool FermerPipeServeur(THandlePipe Handle);
// Sends one message; with PIDAttendu not 0, only to a server of that process id.
bool EnvoyerMessagePipe(const QString &Nom, const QString &Message, std::uint32_t PIDAttendu = 0);

// The number of clients the table counts for a server handle; -1 when it does not know it.
int NombreClientsPipe(THandlePipe Handle);
