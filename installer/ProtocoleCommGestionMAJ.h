#pragma once
// The result messages that the deployer, the updater program and the uninstallers send to
// the update manager over its pipe: "INSTALL?" followed by "key=value" pairs joined by "&",
// and "UNINSTALL", one separator character, then the same kind of pairs. GUIDs travel in
// registry form (upper case, in braces); booleans as "-1" / "0".
#include <QString>
#include <QUuid>
#include <cstdint>

// "Pipe_ZELSuite" followed by the serving process's id.
QString NomServeurPipeMAJ(std::int64_t PID);

// "VersionCommun" is left out when VersionCommun is 0 or less.
QString ConstruireMessageInstall(const QUuid &GUIDProduit, std::int32_t IdentConfig, std::int32_t Version,
                                 std::int32_t VersionCommun, std::int32_t VersionOFFLine, bool Succes,
                                 std::int32_t ErreurDeploiement);
// What the uninstallers send; this program only reads it, the test uninstaller writes it.
QString ConstruireMessageUninstall(const QUuid &GUIDProduit, std::int32_t IdentConfig, bool Succes);

// False for a text not beginning with "INSTALL"; otherwise the fields are read (missing or
// unreadable ones take their defaults: null GUID, -1, failure, 0) and the result is true
// only for a GUID, a configuration of 0 or more and a Version or VersionCommun above 0.
bool DecoderMessageInstall(const QString &Message, QUuid &GUIDProduit, std::int32_t &IdentConfig,
                           std::int32_t &Version, std::int32_t &VersionCommun, std::int32_t &VersionOFFLine,
                           bool &Succes, std::int32_t &ErreurDeploiement);
// False for a text not beginning with "UNINSTALL"; true for a GUID and a configuration of 0
// or more.
bool DecoderMessageUninstall(const QString &Message, QUuid &GUIDProduit, std::int32_t &IdentConfig, bool &Succes);
