#pragma once
// The clipboard as the VCL's `Clipboard` gives it: text in, text out, and whether text is
// there. Windows keeps clipboard text with CR LF line ends: text read from the desktop has
// them, text the program puts there reaches the desktop with plain line feeds, and the
// program reads back exactly what it put while the desktop still holds it.
#include <QString>

namespace vcl {

enum : unsigned { CF_TEXT = 1, CF_OEMTEXT = 7, CF_UNICODETEXT = 13 };

// Where the text is kept: the desktop's clipboard (QClipboard) unless a test sets another.
class IClipboardStore {
public:
    virtual ~IClipboardStore() = default;
    virtual QString Text() const = 0;
    virtual void SetText(const QString &text) = 0;
    virtual bool HasText() const = 0;
    virtual void Clear() = 0;
};

class TClipboard {
public:
    QString AsText() const;
    void SetAsText(const QString &text);
    // The text formats answer alike; other formats are never there.
    bool HasFormat(unsigned format) const;
    void Clear();
    // Nested opens are counted, as the VCL's are; the clipboard works without them.
    void Open() { ++fOpenCount; }
    void Close() { if (fOpenCount > 0) --fOpenCount; }

    // Installs a store (not owned; null: the desktop's) and returns the former one.
    IClipboardStore *SetStore(IClipboardStore *store);

private:
    IClipboardStore &Store() const;

    IClipboardStore *fStore = nullptr;
    QString fPut;      // the text as the program gave it
    QString fPutPlain; // the same, as it went to the desktop
    int fOpenCount = 0;
};

TClipboard &Clipboard();

// The desktop's clipboard (the back end's).
IClipboardStore &DesktopClipboard();

} // namespace vcl
