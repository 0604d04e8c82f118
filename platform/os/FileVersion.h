#pragma once
// Version information of a file: the fixed version record of a Windows PE file's version
// resource, or of the "ZEL" version note that our build writes into its own ELF programs.
#include <QString>
#include <cstdint>

namespace os {

struct VS_FIXEDFILEINFO {
    std::uint32_t dwSignature = 0;
    std::uint32_t dwStrucVersion = 0;
    std::uint32_t dwFileVersionMS = 0;
    std::uint32_t dwFileVersionLS = 0;
    std::uint32_t dwProductVersionMS = 0;
    std::uint32_t dwProductVersionLS = 0;
    std::uint32_t dwFileFlagsMask = 0;
    std::uint32_t dwFileFlags = 0;
    std::uint32_t dwFileOS = 0;
    std::uint32_t dwFileType = 0;
    std::uint32_t dwFileSubtype = 0;
    std::uint32_t dwFileDateMS = 0;
    std::uint32_t dwFileDateLS = 0;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

inline constexpr std::uint32_t VS_FFI_SIGNATURE = 0xFEEF04BD;

// True with `info` filled when the file carries a version record (PE resource or ELF note).
// Damaged or truncated files give false, never a read outside the file.
bool ReadFileVersionInfo(const QString &path, VS_FIXEDFILEINFO &info);

// The version that this build writes into its programs, as the note holds it.
VS_FIXEDFILEINFO OwnVersionInfo();

} // namespace os
