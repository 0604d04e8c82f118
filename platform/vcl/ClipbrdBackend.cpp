// The desktop's clipboard through QClipboard.
#include "platform/vcl/Clipbrd.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace vcl {

namespace {

// Asks Board() for the clipboard on every call and keeps no pointer, so the store may be created
// before the application object exists.
class TQtClipboardStore final : public IClipboardStore {
public:
    QString Text() const override
    {
        QClipboard *c = Board();
        return c ? c->text(QClipboard::Clipboard) : QString();
    }
    void SetText(const QString &text) override
    {
        if (QClipboard *c = Board())
            c->setText(text, QClipboard::Clipboard);
    }
    bool HasText() const override
    {
        QClipboard *c = Board();
        // Without a clipboard, or without data in it, there is no text, so both pointers are
        // tested.
        const QMimeData *data = c ? c->mimeData(QClipboard::Clipboard) : nullptr;
        return data && data->hasText();
    }
    void Clear() override
    {
        if (QClipboard *c = Board())
            c->clear(QClipboard::Clipboard);
    }

private:
    // Only a GUI application has a clipboard.
    static QClipboard *Board()
    {
        // With no application object, or one without a GUI, the cast gives null: reads then return
        // an empty string and writes do nothing.
        return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    }
};

} // namespace

IClipboardStore &DesktopClipboard()
{
    static TQtClipboardStore store;
    return store;
}

} // namespace vcl
