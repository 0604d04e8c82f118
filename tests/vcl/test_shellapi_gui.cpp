// Files dropped on a window that accepts them: WM_DROPFILES and the drop handle.
#include "platform/vcl/Forms.h"
#include "platform/vcl/ShellAPI.h"
#include "platform/vcl/WidgetBackend.h"
#include "tests/support/qstring_printer.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Keeps what the handler read so that the test can look at it after Drop returns. The file list
// grows with each message, hence the clear() between drops; the handle is kept to see what it
// yields once the message is over.
class Target : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    QStringList files;
    TPoint point;
    HDROP seen = nullptr;
    // When false, Dispatch returns without DragFinish, so the test can see what becomes of a
    // handle its handler did not close.
    bool finish = true;

protected:
    void Dispatch(TMessage &m) override
    {
        if (m.Msg != WM_DROPFILES) {
            TCustomControl::Dispatch(m);
            return;
        }
        seen = HDROP(m.WParam);
        // Index 0xFFFFFFFF asks for the number of files instead of a name.
        const UINT count = DragQueryFile(seen, 0xFFFFFFFF, nullptr);
        for (UINT i = 0; i < count; ++i) {
            QString name;
            const UINT length = DragQueryFile(seen, i, &name);
            // The returned length counts the characters of the name, without a terminator.
            EXPECT_EQ(length, UINT(name.size()));
            files << name;
        }
        // Indexes run from 0 to count - 1, so count itself is one past the end and answers 0.
        EXPECT_EQ(DragQueryFile(seen, count, nullptr), 0u);
        DragQueryPoint(seen, &point);
        if (finish)
            DragFinish(seen);
    }
};

// Drags `urls` over the widget and drops them at `pos`; whether the widget took them.
bool Drop(QWidget *w, const QList<QUrl> &urls, QPoint pos)
{
    // Both events hold just a pointer to the data, so it has to outlive them.
    QMimeData data;
    data.setUrls(urls);
    // A drop follows only an accepted enter, as in a real drag. sendEvent is synchronous: the
    // control's handler has finished when this function returns.
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(w, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(w, &drop);
    return drop.isAccepted();
}

} // namespace

TEST(DropFiles, AWindowThatAcceptsFilesGetsThemWithThePoint)
{
    auto *form = new TForm(&rtl::Application());
    form->SetClientSize(200, 100);
    auto *target = new Target(form);
    target->SetBounds(10, 10, 120, 60);
    target->SetParent(form);
    form->Show();
    QWidget *client = ClientWidgetOf(target);
    EXPECT_FALSE(client->acceptDrops()) << "not before DragAcceptFiles";

    DragAcceptFiles(target->Handle(), true);
    EXPECT_TRUE(client->acceptDrops());
    EXPECT_TRUE(target->Params().ExStyle & WS_EX_ACCEPTFILES);
    ASSERT_TRUE(Drop(client,
                     {QUrl::fromLocalFile("/tmp/un fichier.txt"), QUrl("https://example.org/x"),
                      QUrl::fromLocalFile("/tmp/deux.zel")},
                     QPoint(15, 20)));
    EXPECT_EQ(target->files, QStringList({"/tmp/un fichier.txt", "/tmp/deux.zel"})) << "local files only";
    // Relative to the target's client area: its own offset of 10, 10 in the form is not added.
    EXPECT_EQ(target->point, (TPoint{15, 20}));
    EXPECT_EQ(DragQueryFile(target->seen, 0xFFFFFFFF, nullptr), 0u) << "finished";

    // A handler that keeps the handle finds nothing behind it afterwards.
    target->finish = false;
    target->files.clear();
    ASSERT_TRUE(Drop(client, {QUrl::fromLocalFile("/tmp/trois")}, QPoint(1, 1)));
    EXPECT_EQ(target->files, QStringList({"/tmp/trois"}));
    TPoint p;
    EXPECT_FALSE(DragQueryPoint(target->seen, &p));

    // Nothing but web addresses: refused.
    EXPECT_FALSE(Drop(client, {QUrl("https://example.org/y")}, QPoint(1, 1)));

    DragAcceptFiles(target->Handle(), false);
    EXPECT_FALSE(client->acceptDrops());
    target->files.clear();
    // The result is ignored here; what counts is that no file reached the control.
    Drop(client, {QUrl::fromLocalFile("/tmp/quatre")}, QPoint(1, 1));
    EXPECT_TRUE(target->files.isEmpty());
    ResetForms();
}
