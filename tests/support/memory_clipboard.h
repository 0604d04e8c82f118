#pragma once
// A clipboard store that keeps its text in memory, so that tests neither read nor change
// the desktop's clipboard.
#include "platform/vcl/Clipbrd.h"

namespace zeltest {

class MemoryClipboard : public vcl::IClipboardStore {
public:
    QString Text() const override { return text; }
    void SetText(const QString &t) override { text = t; }
    bool HasText() const override { return !text.isEmpty(); }
    void Clear() override { text.clear(); }
    QString text;
};

} // namespace zeltest
