#pragma once
// Every test program runs in a private sandbox: HOME, the XDG folders and TMPDIR point
// into a fresh temporary folder, so no test reads or writes the real user's files.
#include <QString>

namespace zeltest {

// The sandbox root, created by the test main before any test runs.
QString SandboxRoot();

// Called by the test mains: builds the sandbox and points the environment at it.
void SetUpSandbox();

// Called by the test mains after the run: removes the sandbox (only in the process that
// made it, so forked children that exit leave it alone).
void TearDownSandbox();

// Qt's scaling is off everywhere; the layer owns the DPI.
void SetUpQtEnvironment();

} // namespace zeltest
