/*
 * Holds one Windows error code per thread and translates around it: errno values come in through
 * WindowsCodeFromErrno, French text goes out through SysErrorMessage. SetLastErrorFromErrno joins
 * mapping and storing in one step. The stored code changes only through SetLastError, so an old
 * code stays until the same thread overwrites it.
 */
#include "platform/rtl/LastError.h"

#include <cerrno>

namespace rtl {

namespace {
// Each thread has its own slot, starting at ERROR_SUCCESS, so a worker that stores a code does not
// disturb what the main thread reads.
thread_local DWORD tLastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return tLastError; }
void SetLastError(DWORD code) { tLastError = code; }

// The mapping loses detail: EACCES and EPERM both give 5, so errno cannot be recovered from the
// code. A value without a case, such as EIO, gives ERROR_INVALID_FUNCTION, not success.
DWORD WindowsCodeFromErrno(int err)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EWOULDBLOCK: return ERROR_LOCK_VIOLATION;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_BUFFER_OVERFLOW;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EPIPE: return ERROR_NO_DATA;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EISDIR: return ERROR_DIRECTORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ETIMEDOUT: return WAIT_TIMEOUT;
    case ECANCELED: return ERROR_CANCELLED;
    default: return ERROR_INVALID_FUNCTION;
    }
}

DWORD SetLastErrorFromErrno(int err)
{
    const DWORD code = WindowsCodeFromErrno(err);
    SetLastError(code);
    return code;
}

QString SysErrorMessage(DWORD code)
{
    switch (code) {
    case ERROR_SUCCESS: return QStringLiteral("L'opération a réussi.");
    case ERROR_FILE_NOT_FOUND: return QStringLiteral("Le fichier spécifié est introuvable.");
    case ERROR_PATH_NOT_FOUND: return QStringLiteral("Le chemin d'accès spécifié est introuvable.");
    case ERROR_ACCESS_DENIED: return QStringLiteral("Accès refusé.");
    case ERROR_SHARING_VIOLATION:
        return QStringLiteral("Le processus ne peut pas accéder au fichier car ce fichier est utilisé par un autre processus.");
    case ERROR_ALREADY_EXISTS: return QStringLiteral("Impossible de créer un fichier déjà existant.");
    case ERROR_DISK_FULL: return QStringLiteral("Espace insuffisant sur le disque.");
    case ERROR_INVALID_NAME:
        return QStringLiteral("La syntaxe du nom de fichier, de répertoire ou de volume est incorrecte.");
    case ERROR_NO_DATA: return QStringLiteral("Le canal de communication est sur le point d'être fermé.");
    case WAIT_TIMEOUT: return QStringLiteral("Le délai d'attente a expiré.");
    case ERROR_DIR_NOT_EMPTY: return QStringLiteral("Le répertoire n'est pas vide.");
    // Codes without a sentence of their own show their number in decimal: 87 gives "Erreur
    // système. Code : 87."
    default: return QStringLiteral("Erreur système. Code : %1.").arg(code);
    }
}

} // namespace rtl
