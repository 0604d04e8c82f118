#pragma once
// The drawing layer's errors, with the French texts the users see.
#include "platform/rtl/Exceptions.h"

namespace vcl {

using rtl::Exception;
ZEL_RTL_EXCEPTION(EInvalidGraphic, Exception)
ZEL_RTL_EXCEPTION(EInvalidGraphicOperation, Exception)
ZEL_RTL_EXCEPTION(EResNotFound, Exception)

namespace texts {
inline const QString ResNotFound = QStringLiteral("Ressource %1 introuvable");
inline const QString UnknownExtension = QStringLiteral("Extension de fichier image inconnue (.%1)");
inline const QString InvalidImage = QStringLiteral("Image incorrecte");
inline const QString ImageTooBig = QStringLiteral("Image trop grande (%1 x %2)");
} // namespace texts

} // namespace vcl
