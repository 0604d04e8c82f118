#pragma once
// The registry of the platform, kept in one file per hive ("hive file"). Key and value
// names are case-insensitive and keep the case they were created with; key paths use the
// Windows "\" spelling. A change locks the hive's lock file (flock), re-reads the hive,
// applies the change and replaces the file by an atomic rename, so concurrent programs
// lose nothing and readers always see a whole hive. Files are private (0600).
//
// Hive files: HKEY_CURRENT_USER in ZEL_REGISTRY_HKCU, else <XDG config>/zel/registry/HKCU.reg;
// HKEY_LOCAL_MACHINE in ZEL_REGISTRY_HKLM, else <system root>/etc/zel/registry/HKLM.reg.
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/LastError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace os {

using HKEY = std::uintptr_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

using rtl::DWORD;
inline constexpr DWORD KEY_QUERY_VALUE = 0x0001;
inline constexpr DWORD KEY_SET_VALUE = 0x0002;
inline constexpr DWORD KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr DWORD KEY_WOW64_64KEY = 0x0100;
inline constexpr DWORD KEY_WOW64_32KEY = 0x0200;
inline constexpr DWORD KEY_READ = 0x20019;
inline constexpr DWORD KEY_WRITE = 0x20006;
inline constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class ERegistryException : public rtl::Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("ERegistryException"); }
};

// The file of a hive; empty for a root key that has none.
QString HiveFile(HKEY root);

// HKEY_CLASSES_ROOT is a read-only view holding the keys that the program's own layers
// register for the process (the data-access providers): nothing of it is stored, and a
// key opens there (read only, without values) while it stays registered.
void RegisterClassesRootKey(const QString &path);
// False when the key was not registered.
bool UnregisterClassesRootKey(const QString &path);

class TRegistry {
public:
    explicit TRegistry(DWORD access = KEY_ALL_ACCESS);
    virtual ~TRegistry() = default;
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    HKEY RootKey() const { return fRootKey; }
    void SetRootKey(HKEY root);
    DWORD Access() const { return fAccess; }
    void SetAccess(DWORD access) { fAccess = access; }
    // The open key's path without a leading "\"; empty with no key open or at the root.
    QString CurrentPath() const { return fCurrentPath; }
    bool HasOpenKey() const { return fOpen; }

    // A path beginning with "\" is taken from the root, any other from the open key.
    bool OpenKey(const QString &key, bool canCreate);
    bool OpenKeyReadOnly(const QString &key);
    bool CreateKey(const QString &key);
    bool KeyExists(const QString &key);
    bool DeleteKey(const QString &key);
    void CloseKey();

    QStringList GetKeyNames();
    QStringList GetValueNames();
    bool HasSubKeys();
    bool ValueExists(const QString &name);
    bool DeleteValue(const QString &name);
    TRegDataType GetDataType(const QString &name);
    // Size in bytes of the stored data (strings in UTF-16 with their terminator); -1 when missing.
    int GetDataSize(const QString &name);

    // Readers raise ERegistryException when the stored type does not fit; ReadString of a
    // missing value gives an empty text, the other readers raise.
    QString ReadString(const QString &name);
    qint32 ReadInteger(const QString &name);
    bool ReadBool(const QString &name);
    double ReadFloat(const QString &name);
    QByteArray ReadBinaryData(const QString &name);

    // Writers raise ERegistryException with no key open, on a read-only key, or when the
    // hive cannot be written.
    void WriteString(const QString &name, const QString &value);
    void WriteExpandString(const QString &name, const QString &value);
    void WriteInteger(const QString &name, qint32 value);
    void WriteBool(const QString &name, bool value);
    void WriteFloat(const QString &name, double value);
    void WriteBinaryData(const QString &name, const QByteArray &value);

protected:
    // An 8-byte binary value, as the fixed-size readers of descendants need it.
    QByteArray ReadFixedBinary(const QString &name, int size);

private:
    QString resolve(const QString &key) const;
    bool openClassesKey(const QString &key);
    bool readValue(const QString &name, TRegDataType &type, QByteArray &data);
    void writeValue(const QString &name, TRegDataType type, const QByteArray &data);
    bool canWrite() const;

    HKEY fRootKey = HKEY_CURRENT_USER;
    DWORD fAccess;
    bool fOpen = false;
    bool fReadOnly = false;
    QString fCurrentPath;
};

} // namespace os
