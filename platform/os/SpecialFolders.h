#pragma once
// The Windows locations that the library names, mapped to their Linux places. Every entry
// can be moved by an environment variable, so tests and the elevated updater can point the
// whole library at a sandbox; ZEL_SYSTEM_ROOT moves every system-wide entry at once.
#include <QString>

namespace os {

enum class TSpecialFolder {
    Documents,        // ZEL_DOCUMENTS_DIR, else the XDG documents folder
    CommonDocuments,  // ZEL_COMMON_DOCUMENTS_DIR, else <root>/srv/zel-documents
    Desktop,          // ZEL_DESKTOP_DIR, else the XDG desktop folder
    Temp,             // ZEL_TEMP_DIR, else a private (0700) folder of the user in XDG_RUNTIME_DIR, else in TMPDIR
    LocalAppData,     // ZEL_LOCAL_APPDATA_DIR, else XDG_DATA_HOME
    AppData,          // ZEL_APPDATA_DIR, else XDG_CONFIG_HOME
    CommonAppData,    // ZEL_COMMON_APPDATA_DIR, else <root>/var/lib
    ProgramFiles,     // ZEL_PROGRAM_FILES_DIR, else <root>/opt
    Windows,          // ZEL_WINDOWS_DIR, else <root>/etc
    System,           // ZEL_SYSTEM_DIR, else <root>/usr/lib
    SystemDrive,      // SYSTEMDRIVE, else the root itself ("/" for the real one)
    AllUsersProfile,  // ALLUSERSPROFILE, else the common application data
};

// The folder without a trailing "/" (as the shell gives special folders); empty when it
// cannot be given (a temporary folder that is not safely ours). Nothing is created except
// the private temporary folder.
QString SpecialFolder(TSpecialFolder folder);

// Why the private temporary folder is refused (a French sentence naming it), empty when
// it is not.
QString PrivateTempFolderRefusal();

// The root that system-wide entries live under: ZEL_SYSTEM_ROOT without a trailing "/",
// empty for the real root.
QString SystemRoot();

// The shell's folder numbers that the library passes around.
enum : int {
    CSIDL_DESKTOP = 0x0000,
    CSIDL_PERSONAL = 0x0005,
    CSIDL_DESKTOPDIRECTORY = 0x0010,
    CSIDL_APPDATA = 0x001A,
    CSIDL_LOCAL_APPDATA = 0x001C,
    CSIDL_COMMON_APPDATA = 0x0023,
    CSIDL_WINDOWS = 0x0024,
    CSIDL_SYSTEM = 0x0025,
    CSIDL_PROGRAM_FILES = 0x0026,
    CSIDL_COMMON_DOCUMENTS = 0x002E,
};

// The folder of a shell folder number; empty for a number the table does not know.
QString SpecialFolderFromCsidl(int csidl);

// The session's user name (login name of the effective user).
QString UserName();

} // namespace os
