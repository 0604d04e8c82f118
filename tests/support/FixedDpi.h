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

// The screen at one DPI for as long as it lives; then the provider it had, even when a
// failed assertion leaves the test early.
class ScreenAtDpi {
public:
    explicit ScreenAtDpi(int dpi) : fDpi(dpi), fFormer(vcl::Screen().SetDpiProvider(&fDpi)) {}
    ~ScreenAtDpi() { vcl::Screen().SetDpiProvider(fFormer); }
    ScreenAtDpi(const ScreenAtDpi &) = delete;
    ScreenAtDpi &operator=(const ScreenAtDpi &) = delete;

private:
    FixedDpi fDpi;
    vcl::IDpiProvider *fFormer;
};

} // namespace zeltest
