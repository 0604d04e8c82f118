#pragma once
// A DPI provider that answers one DPI for every monitor.
#include "platform/vcl/Forms.h"

namespace zeltest {

class FixedDpi : public vcl::IDpiProvider {
public:
    explicit FixedDpi(int dpi) : fDpi(dpi) {}
    int MonitorDpi(int) const override { return fDpi; }

private:
    int fDpi;
};

} // namespace zeltest
