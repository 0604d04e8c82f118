// One atom being edited in a shown window, as a person sees it: the content paints the
// edit from the editor's rectangle, scroll offset and selection, the layer draws the caret
// over it, and the drop-down panel opens on the screen. On the X server the whole screen
// is taken; offscreen the window and the panel are put together where they stand.
// ZEL_SAVE_PNG names a folder to save the picture in (atomeditor-screen.png).
#include "richcontrols/Didar.Utils.AtomEditor.h"

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"
#include "richcontrols/Didar.Classes.h"
#include "richcontrols/Didar.Utils.DropDownCalendar.h"
#include "richcontrols/Didar.Utils.DropDownListBox.h"
#include "richcontrols/Didar.Utils.h"
#include "tests/support/window_system.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <cstdlib>

using namespace vcl;

namespace {

class PaintingHost : public TCustomControl {
public:
    explicit PaintingHost(rtl::TComponent *owner) : TCustomControl(owner) { SetTabStop(true); }
    TRichContent *content = nullptr;
    TAtomEdit *edit = nullptr;

protected:
    void Dispatch(TMessage &m) override
    {
        if (m.Msg == WM_ATOMEDIT_DROPPANEL) {
            // The panel places itself under the atom.
            return;
        }
        if (m.Msg == WM_ATOMEDIT_DROPTYPE) {
            m.Result = edit->DataType;
            return;
        }
        TCustomControl::Dispatch(m);
    }
    // The content paints itself, the edit being edited with it.
    void Paint() override
    {
        Canvas().Brush().SetColor(clWhite);
        Canvas().FillRect(ClientRect());
        if (content)
            content->Paint(Canvas(), ClientRect(), nullptr, QString(), nullptr, edit, 0, {});
    }
};

QImage WhatTheScreenShows(TForm *form, TDropDownPanel *panel)
{
    if (zeltest::OnWindowSystem())
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QImage img(screen.size(), QImage::Format_RGB32);
    img.fill(QColor(0x40, 0x40, 0x40));
    QPainter p(&img);
    for (TWinControl *window : {static_cast<TWinControl *>(form), static_cast<TWinControl *>(panel)}) {
        QWidget *frame = FrameWidgetOf(window);
        p.drawPixmap(frame->geometry().topLeft(), frame->grab());
    }
    return img;
}

} // namespace

TEST(AtomEditorOnScreen, AnEditShowsItsTextSelectionCaretAndDropDown)
{
    TAtomEditor::ResetState();
    SetCaretBlinkTime(INFINITE); // no blink phase in the picture

    auto *form = new TForm(&rtl::Application());
    form->SetCaption(QStringLiteral("Édition d'un atome"));
    form->SetClientSize(420, 220);
    form->SetPosition(poScreenCenter);
    auto *host = new PaintingHost(form);
    host->SetBounds(20, 20, 380, 60);
    host->SetParent(form);

    TRichContent content;
    TDropDownList values;
    for (const char *name : {"Paris", "Lyon", "Marseille", "Toulouse"})
        values.Add(QString::fromUtf8(name));
    content.Text(QStringLiteral("Ville : ")).Edit(3, QStringLiteral("Marseille"));
    content.AWidth(200).ACombo(&values, dsDropDown);
    TAtomEdit *found = nullptr;
    ASSERT_TRUE(content.FindEditAtom(found, 3));
    TAtomEdit &edit = *found;
    host->content = &content;
    host->edit = &edit;

    form->Show();
    QWidget *frame = FrameWidgetOf(form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame->windowHandle()));
    host->SetFocus();
    content.Format(host->Font(), host->ClientRect(), nullptr);
    ASSERT_GT(edit.fWidth, 0) << "laid out";
    TAtomEditor::SetTagY(&edit);
    TAtomEditor::Init(host, &content, &edit, host->ClientRect(), edit.BoundsRect(), QStringLiteral("Marseille"), 3);
    TAtomEditor::ShowCursor();
    TAtomEditor::fExtendSel = 1;
    TAtomEditor::MoveCursor(6); // "sei" selected, the caret after it
    TAtomEditor::fExtendSel = 0;
    TAtomEditor::DropDown(host, {});
    TDropDownPanel *panel = TAtomEditor::fDropPanel;
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->Visible());
    host->Invalidate();
    zeltest::Settle();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(FrameWidgetOf(panel)->windowHandle()));
    zeltest::Settle();

    const QImage shown = WhatTheScreenShows(form, panel);
    ASSERT_FALSE(shown.isNull());
    if (const char *dir = std::getenv("ZEL_SAVE_PNG")) {
        const QString folder = QString::fromLocal8Bit(dir);
        shown.save(folder + QStringLiteral("/atomeditor-screen.png"));
        // The host and the panel, four times larger.
        const TPoint corner = host->ClientToScreen({0, 0});
        const QPoint origin = QGuiApplication::primaryScreen()->geometry().topLeft();
        const QRect around(corner.X - origin.x() - 10, corner.Y - origin.y() - 10, 400, 160);
        shown.copy(around).scaled(around.size() * 4).save(folder + QStringLiteral("/atomeditor-zoom.png"));
    }

    // The caret: a column inverted over the white background, just right of the selection.
    ASSERT_TRUE(CaretVisibleNow());
    const TRect caret = CaretRect();
    const TPoint caretOnScreen = host->ClientToScreen({caret.Left, caret.Top + caret.Height() / 2});
    const QPoint screenOrigin = QGuiApplication::primaryScreen()->geometry().topLeft();
    const QRgb atCaret = shown.pixel(caretOnScreen.X - screenOrigin.x(), caretOnScreen.Y - screenOrigin.y());
    EXPECT_LT(qGray(atCaret), 80) << "the caret shows dark over white";
    EXPECT_EQ(TAtomEditor::CursorX(), caret.Left);

    // The selection in the highlight colour, left of the caret.
    const TPoint selectionCorner = host->ClientToScreen({caret.Left - 12, caret.Top});
    int blue = 0;
    for (int dy = 0; dy < caret.Height(); ++dy)
        for (int dx = 0; dx < 12; ++dx) {
            const QRgb c = shown.pixel(selectionCorner.X - screenOrigin.x() + dx, selectionCorner.Y - screenOrigin.y() + dy);
            blue += qBlue(c) > qRed(c) + 60 ? 1 : 0;
        }
    EXPECT_GT(blue, 12 * caret.Height() / 3) << "mostly highlight blue";

    // The panel opens under the atom, on the screen.
    const TPoint under = host->ClientToScreen({edit.fLeft, edit.BoundsRect().Bottom});
    // The outer rectangle one pixel further (the shadow's room of radius 4), the panel's
    // window inside it by the shadow inset.
    EXPECT_EQ(panel->DropLocation(), (TPoint{under.X + 1, under.Y + 1}));
    EXPECT_EQ(panel->BoundsRect().Left, under.X + 1 + panel->ShadowInset());
    EXPECT_EQ(panel->BoundsRect().Top, under.Y + 1 + panel->ShadowInset());
    const QRect onScreen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(onScreen.contains(panel->BoundsRect().TopLeft().toQPoint()));

    TAtomEditor::ResetState();
    SetCaretBlinkTime(INFINITE);
    ResetCaret();
    ResetForms();
}
