#pragma once
// Write tests and grants over POSIX mode bits and ACLs, with the Windows access masks that
// callers pass.
#include "platform/rtl/LastError.h"

#include <QString>

namespace os {

using rtl::DWORD;

inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD GENERIC_EXECUTE = 0x20000000u;
inline constexpr DWORD GENERIC_ALL = 0x10000000u;
inline constexpr DWORD FILE_READ_DATA = 0x0001;
inline constexpr DWORD FILE_WRITE_DATA = 0x0002;
inline constexpr DWORD FILE_APPEND_DATA = 0x0004;
inline constexpr DWORD FILE_EXECUTE = 0x0020;
inline constexpr DWORD FILE_GENERIC_READ = 0x00120089;
inline constexpr DWORD FILE_GENERIC_WRITE = 0x00120116;
inline constexpr DWORD FILE_GENERIC_EXECUTE = 0x001200A0;
inline constexpr DWORD FILE_ALL_ACCESS = 0x001F01FF;
inline constexpr DWORD ERROR_NONE_MAPPED = 1332;

// The trustee that stands for every local user ("Tout le monde", "Everyone").
bool IsEveryoneTrustee(const QString &trustee);

// No write bit at all in the mode: the Linux form of the read-only attribute.
// False (with the last error set) when the path cannot be read.
bool IsReadOnlyPath(const QString &path, bool &readOnly);

// Whether the effective user may write to the path (mode bits and ACLs, as the kernel
// decides). Sets the last error when not.
bool HasWriteAccess(const QString &path);

// Adds or replaces the trustee's entry in the path's ACL with the rights of `mask`; on a
// folder the entry is also made the default of what is created inside. The trustee is a
// user name, else a group name, else "everyone"; everyone is never given write (owner keeps
// write, others read and execute). False with the last error set when the trustee is
// unknown or the ACL cannot be written.
bool GrantAccess(const QString &path, const QString &trustee, DWORD mask);

} // namespace os
