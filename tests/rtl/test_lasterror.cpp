/*
 * Checks that a last error set on one thread is not seen by another, and which code each errno
 * value maps to.
 */
#include "platform/rtl/LastError.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <thread>

using namespace rtl;

TEST(LastError, IsPerThreadAndMapsErrno)
{
    SetLastError(ERROR_ALREADY_EXISTS);
    // Starts away from ERROR_SUCCESS, so the check passes only if the other thread stored its own
    // value.
    DWORD seenByOther = 12345;
    std::thread([&] { seenByOther = GetLastError(); }).join();
    EXPECT_EQ(seenByOther, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

    const std::pair<int, DWORD> rows[] = {
        {ENOENT, ERROR_FILE_NOT_FOUND}, {ENOTDIR, ERROR_PATH_NOT_FOUND}, {EACCES, ERROR_ACCESS_DENIED},
        {EEXIST, ERROR_ALREADY_EXISTS}, {EPIPE, ERROR_NO_DATA},          {ETIMEDOUT, WAIT_TIMEOUT},
    };
    for (auto [err, code] : rows) {
        EXPECT_EQ(SetLastErrorFromErrno(err), code) << err;
        EXPECT_EQ(GetLastError(), code);
    }
}
