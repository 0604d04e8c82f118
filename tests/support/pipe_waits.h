#pragma once
// Waiting on a pipe's end for the peer's first bytes, as the pipe-server thread polls.
#include "platform/os/Pipes.h"
#include "platform/rtl/LastError.h"

#include <QElapsedTimer>
#include <thread>

namespace zeltest {

// The bytes waiting once some came; 0 (with the pipe's last error) when the peer went,
// fell silent too long or nothing came within `timeoutMs`.
inline std::uint32_t WaitForPipeBytes(os::TPipeHandle handle, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (const std::uint32_t n = os::PipeBytesAvailable(handle))
            return n;
        if (rtl::GetLastError() != rtl::ERROR_SUCCESS)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

} // namespace zeltest
