// The property popup: its rows and name lists, its size and frame inset, and the ways it
// closes (and frees itself).
#include "richcontrols/Didar.ZELControls.PopupDialog.h"

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WidgetBackend.h"
#include "platform/vcl/WinApi.h"
#include "richcontrols/Didar.Utils.h"
#include "richcontrols/Didar.ZELControls.h"
#include "tests/richcontrols/richcontrols_support.h"
#include "tests/support/window_system.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// Makes several passes, so that work posted while one pass runs still gets done in a later one.
// The tests call it between closing a dialog and asking whether it is gone.
void Pump()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Gives the entries as stored, "ident=text" or the bare text, so a whole list can be compared in
// one go.
QStringList Lines(const TDropDownList *list)
{
    QStringList lines;
    for (int i = 0; i < list->Count(); ++i)
        lines << list->Items()[i];
    return lines;
}

// Compares addresses only and never follows the pointer, so it may be called with a dialog that
// has already been freed. No other form should be created between the closing and the call, as it
// could be given the same address.
bool IsAlive(const TPopupDialog *dialog)
{
    for (int i = 0; i < vcl::Screen().FormCount(); ++i)
        if (vcl::Screen().Forms(i) == dialog)
            return true;
    return false;
}

TEST(PropertyPopup, FieldsAreRowsInCallOrderWithSharedEnumLists)
{
    // This dialog is never shown, so no closing frees it; the test deletes it at its end.
    auto *dialog = new TPopupDialog(nullptr);
    EXPECT_EQ(dialog->RowHeight(), 21);
    // Set before the fields are added; the title atom of the row is checked for this width below.
    dialog->SetLabelWidth(80);
    dialog->AddField(QStringLiteral("Titre"), QStringLiteral("abc"), nullptr);
    dialog->AddField(QStringLiteral("Visible"), true, nullptr);
    // An enum value picks a drop-down field. The row stores the ordinal, 2 for afHeader, and the
    // names come from a list kept under the name of the enum type.
    TNodeItem *fit = dialog->AddField(QStringLiteral("Ajustement"), afHeader, nullptr);
    TNodeItem *fit2 = dialog->AddField(QStringLiteral("Ajustement 2"), afColumn, nullptr);
    dialog->AddField(QStringLiteral("Type"), dtRowNumber, nullptr);
    ASSERT_EQ(dialog->Tree()->Count(), 5);
    EXPECT_EQ(dialog->Tree()->ItemAt(2), fit);

    const TDropDownList *fits = dialog->FindDropDownList(QStringLiteral("TZELColumnAutoFit"));
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(Lines(fits), (QStringList{"0=afNone", "1=afFill", "2=afHeader", "3=afContent", "4=afColumn"}));
    const TDropDownList *types = dialog->FindDropDownList(QStringLiteral("TAtomDataType"));
    ASSERT_NE(types, nullptr);
    // The ordinals run from 0 to 15, so the last entry has index 15.
    EXPECT_EQ(types->Count(), 16);
    EXPECT_EQ(types->Items()[15], QStringLiteral("15=dtRowNumber"));

    // Both auto-fit fields point at the one list, holding their ordinals.
    auto *edit1 = dynamic_cast<TAtomEdit *>(fit->Content().Last());
    // In a row's content the title is the first atom and the editor the last. The casts give null
    // for another kind of atom, hence the assertion before the members are used.
    auto *edit2 = dynamic_cast<TAtomEdit *>(fit2->Content().Last());
    ASSERT_TRUE(edit1 && edit2);
    EXPECT_EQ(edit1->DropList, fits);
    EXPECT_EQ(edit2->DropList, fits);
    EXPECT_EQ(edit1->Text(), QStringLiteral("2"));
    EXPECT_EQ(edit2->Text(), QStringLiteral("4"));
    auto *title = fit->Content().First();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Width(), 80);
    // No field of this type was added, so there is no list to find.
    EXPECT_EQ(dialog->EnumDropDownList<int>(), nullptr);
    delete dialog;
}

TEST(PropertyPopup, NamedListsPairPendingIdentsWithTexts)
{
    TPopupDialog dialog(nullptr);
    // A whole number waits as the ident of the text that follows it: 1 and "One" give "1=One",
    // while "Free" has no number before it and stays bare. The 3.5 adds no entry, and the last
    // number finds no text before the call ends.
    dialog.CreateDropDownList(QStringLiteral("L"), {1, QStringLiteral("One"), QStringLiteral("Free"), 2,
                                                    QStringLiteral("Two"), 3.5, qint64(0x100000007)});
    // The same name again extends the list instead of replacing it. "Seven" comes out bare, so a
    // number left waiting by the first call does not carry over.
    dialog.CreateDropDownList(QStringLiteral("L"), {QStringLiteral("Seven")});
    EXPECT_EQ(Lines(dialog.FindDropDownList(QStringLiteral("L"))),
              (QStringList{"1=One", "Free", "2=Two", "Seven"}));
    // Only the low 32 bits of the ident are kept: 0x100000007 becomes 7.
    dialog.CreateDropDownList(QStringLiteral("M"), {qint64(0x100000007), QStringLiteral("Low")});
    EXPECT_EQ(Lines(dialog.FindDropDownList(QStringLiteral("M"))), QStringList{"7=Low"});
    EXPECT_EQ(dialog.FindDropDownList(QStringLiteral("none")), nullptr);
}

TEST(PropertyPopup, NonWindowedOwnerIsRejected)
{
    rtl::TComponent owner(nullptr);
    // A plain component has no window, and the constructor throws for it instead of ignoring the
    // owner. The other tests show that a null owner is accepted.
    EXPECT_THROW(TPopupDialog dialog(&owner), rtl::EInvalidCast);
}

// A shadow radius and the distance expected between the outer frame and the dialog window on each
// side. The distance is still 2 for radius 0, so a strip of frame remains without any rounding.
struct TInsetCase {
    int radius;
    int inset;
};

TEST(PropertyPopup, DefaultSizeAndFrameInset)
{
    for (const TInsetCase c : {TInsetCase{8, 5}, TInsetCase{2, 2}, TInsetCase{0, 2}, TInsetCase{12, 8}}) {
        SCOPED_TRACE(c.radius);
        auto *dialog = new TPopupDialog(nullptr);
        dialog->SetShadowRadius(c.radius);
        dialog->AddField(QStringLiteral("A"), QStringLiteral("x"), nullptr);
        dialog->AddField(QStringLiteral("B"), false, nullptr);
        dialog->Caption(QStringLiteral("C"));
        dialog->Popup(100, 80);
        Pump();
        // Three rows of 21: the two fields and the caption, which is a row as well. The margins of
        // the tree and a scaled 2-pixel edge above and below come on top.
        const int height = 3 * 21 + dialog->Tree()->Margins().Top() + dialog->Tree()->Margins().Bottom()
                           + 2 * ScaleToDpi(2);
        EXPECT_EQ(dialog->DialogSize().cx, 240);
        EXPECT_EQ(dialog->DialogSize().cy, height);
        EXPECT_TRUE(dialog->Visible());
        // The popup position and DialogSize describe the outer frame, and the window lies inside
        // it. With radius 8 the inset is 5, so the window starts at 105,85 and is 240 - 10 = 230
        // wide.
        EXPECT_EQ(dialog->BoundsRect(), vcl::Bounds(100 + c.inset, 80 + c.inset, 240 - 2 * c.inset, height - 2 * c.inset));
        ASSERT_NE(dialog->ShadowWindow(), nullptr);
        const int s = ScaleToDpi(7);
        // The shadow window starts at the popup position itself and reaches past the frame to the
        // right and below only.
        EXPECT_EQ(dialog->ShadowWindow()->BoundsRect(), vcl::Bounds(100, 80, 240 - 1 + s, height - 1 + s));
        // Shown once: a second Popup moves nothing.
        dialog->Popup(300, 300);
        EXPECT_EQ(dialog->DialogLocation(), (vcl::TPoint{100, 80}));
        EXPECT_EQ(dialog->Left(), 100 + c.inset);
        // Closing frees the dialog once the events are processed, so after Pump the pointer is
        // good for nothing but IsAlive.
        dialog->CloseUp();
        Pump();
        EXPECT_FALSE(IsAlive(dialog));
    }
}

TEST(PropertyPopup, StartsEditingTheActiveRow)
{
    auto *dialog = new TPopupDialog(nullptr);
    dialog->AddField(QStringLiteral("A"), QStringLiteral("x"), nullptr);
    dialog->AddField(QStringLiteral("B"), QStringLiteral("y"), nullptr);
    // The index counts from 0, so this is the second row. It is chosen before Popup, which opens
    // the editor on the active row.
    dialog->SetActiveIndex(1);
    dialog->Popup(50, 50);
    Pump();
    EXPECT_EQ(dialog->Tree()->ItemIndex(), 1);
    EXPECT_TRUE(dialog->Tree()->EditorActive());
    dialog->CloseUp();
    Pump();
    EXPECT_FALSE(IsAlive(dialog));
}

TEST(PropertyPopup, CloseQueryEndsTheEditOfAChangedRowOnly)
{
    auto *dialog = new TPopupDialog(nullptr);
    dialog->AddField(QStringLiteral("A"), QStringLiteral("x"), nullptr);
    dialog->Popup(50, 50);
    Pump();
    ASSERT_TRUE(dialog->Tree()->EditorActive());
    // (A row added outside an update batch starts out modified.)
    dialog->Tree()->ItemAt(0)->SetModified(false);
    // CloseQuery is called directly here, so the dialog stays open and the state of its editor can
    // be read afterwards. The answer is true both times; only the fate of the edit differs.
    EXPECT_TRUE(dialog->CloseQuery());
    EXPECT_TRUE(dialog->Tree()->EditorActive()) << "an unchanged row keeps its edit";
    dialog->Tree()->ItemAt(0)->SetModified(true);
    EXPECT_TRUE(dialog->CloseQuery());
    EXPECT_FALSE(dialog->Tree()->EditorActive());
    dialog->CloseUp();
    Pump();
    EXPECT_FALSE(IsAlive(dialog));
}

TEST(PropertyPopup, EscapeClosesCanceled)
{
    auto *dialog = new TPopupDialog(nullptr);
    dialog->AddField(QStringLiteral("A"), QStringLiteral("x"), nullptr);
    dialog->Popup(50, 50);
    Pump();
    // A variable rather than a constant, as the handler takes the key by reference and sets it to
    // 0 to mark it as used up.
    vcl::WORD key = vcl::VK_ESCAPE;
    dialog->OnKeyDown(dialog, key, {});
    EXPECT_EQ(key, 0);
    // Has to be read before Pump, after which the dialog no longer exists.
    EXPECT_TRUE(dialog->Canceled());
    Pump();
    EXPECT_FALSE(IsAlive(dialog));
}

// Each way the input leaves closes and frees the dialog; the dialog's own cancel mode
// does not.
TEST(PropertyPopup, ClosesWhenTheInputGoesElsewhere)
{
    enum Way { Deactivate, CancelMode, OwnCancelMode, EscapeMessage, FocusToOther, FocusToTree, FocusToNone };
    // Lends its window handle as a focus target outside the dialog.
    vcl::TForm other(nullptr);
    for (const Way way : {Deactivate, CancelMode, OwnCancelMode, EscapeMessage, FocusToOther, FocusToTree, FocusToNone}) {
        SCOPED_TRACE(int(way));
        auto *dialog = new TPopupDialog(nullptr);
        dialog->AddField(QStringLiteral("A"), QStringLiteral("x"), nullptr);
        dialog->Popup(50, 50);
        Pump();
        switch (way) {
        case Deactivate:
            dialog->Perform(vcl::WM_ACTIVATE, vcl::WA_INACTIVE, 0);
            break;
        case CancelMode:
            dialog->Perform(vcl::WM_CANCELMODE, 0, 0);
            break;
        case OwnCancelMode:
            // The last parameter names the sender. With the dialog itself there, the message is
            // taken as its own and does not close it; the case above passes 0 and does.
            dialog->Perform(vcl::WM_CANCELMODE, 0, vcl::LPARAM(dialog));
            break;
        case EscapeMessage:
            dialog->Perform(vcl::WM_KEYDOWN, vcl::VK_ESCAPE, 0);
            break;
        case FocusToOther:
            // WM_KILLFOCUS carries the window that receives the focus. Another form closes the
            // popup; its own tree or no window at all keeps it open.
            dialog->Perform(vcl::WM_KILLFOCUS, vcl::WPARAM(other.Handle()), 0);
            break;
        case FocusToTree:
            dialog->Perform(vcl::WM_KILLFOCUS, vcl::WPARAM(dialog->Tree()->Handle()), 0);
            break;
        case FocusToNone:
            dialog->Perform(vcl::WM_KILLFOCUS, 0, 0);
            break;
        }
        Pump();
        const bool kept = way == OwnCancelMode || way == FocusToTree || way == FocusToNone;
        EXPECT_EQ(IsAlive(dialog), kept);
        // A dialog that survived must be closed by hand, or it would stay on the screen during the
        // next round.
        if (kept) {
            EXPECT_TRUE(dialog->Visible());
            dialog->CloseUp();
            Pump();
            EXPECT_FALSE(IsAlive(dialog));
        }
    }
}

// What a person sees: a topmost tool window inside a rounded frame drawn by a layered,
// click-through shadow window that hides with the dialog.
TEST(PropertyPopup, FramedWindowOnTheScreen)
{
    auto *dialog = new TPopupDialog(nullptr);
    dialog->AddField(QStringLiteral("Titre"), QStringLiteral("Montant"), nullptr);
    dialog->AddField(QStringLiteral("Visible"), true, nullptr);
    dialog->AddField(QStringLiteral("Ajustement"), afContent, nullptr);
    dialog->AddField(QStringLiteral("Pied"), ftSum, nullptr);
    dialog->Button(QStringLiteral("Alignement"), {QStringLiteral("G"), QStringLiteral("C"), QStringLiteral("D")}, 1,
                   nullptr);
    dialog->Popup(200, 150);
    zeltest::Settle();
    const vcl::DWORD ex = vcl::GetWindowLong(dialog->Handle(), vcl::GWL_EXSTYLE);
    EXPECT_TRUE(ex & vcl::WS_EX_TOPMOST);
    EXPECT_TRUE(ex & vcl::WS_EX_TOOLWINDOW);
    // Without a caption the dialog brings no frame of its own; what surrounds it is drawn by the
    // shadow window.
    EXPECT_FALSE(vcl::GetWindowLong(dialog->Handle(), vcl::GWL_STYLE) & vcl::WS_CAPTION);
    EXPECT_EQ(dialog->Parent(), nullptr);
    vcl::TWinControl *shadow = dialog->ShadowWindow();
    ASSERT_NE(shadow, nullptr);
    const vcl::DWORD shadowEx = vcl::GetWindowLong(shadow->Handle(), vcl::GWL_EXSTYLE);
    // Layered gives the shadow an alpha value per pixel, transparent lets clicks through, and
    // no-activate keeps it from taking the activation, whose loss closes the dialog.
    EXPECT_TRUE(shadowEx & vcl::WS_EX_LAYERED);
    EXPECT_TRUE(shadowEx & vcl::WS_EX_TRANSPARENT);
    EXPECT_TRUE(shadowEx & vcl::WS_EX_NOACTIVATE);
    EXPECT_TRUE(vcl::IsWindowVisible(shadow->Handle()));

    // The label of the row being edited stays readable (no selection fill behind it).
    vcl::TRect first;
    ASSERT_TRUE(dialog->Tree()->GetRowRect(0, first));
    const QImage rows = vcl::ClientWidgetOf(dialog->Tree())->grab().toImage().convertToFormat(QImage::Format_RGB32);
    richtest::SaveForViewing(rows, QStringLiteral("property-popup-rows"));
    // Looks only at the first 80 pixels of the row, where the label stands, so dark text in the
    // editor cannot satisfy the check.
    EXPECT_GT(richtest::Count(rows, richtest::Dark, QRect(first.Left, first.Top, 80, first.Height())), 0)
        << "the first row's label";

    const QImage &img = dialog->ShadowBitmap()->Image();
    richtest::SaveForViewing(img.convertToFormat(QImage::Format_ARGB32), QStringLiteral("property-popup-frame"));
    EXPECT_EQ(qAlpha(img.pixel(img.width() - 1, 0)), 0) << "top-right corner";
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << "rounded top-left corner";
    EXPECT_EQ(qAlpha(img.pixel(2, img.height() / 2)), 255) << "the frame left of the window";
    // Samples the middle of the strip below the frame: with a scaled depth of 7 this is height - 3
    // - 1, the fourth row from the bottom.
    EXPECT_GT(qAlpha(img.pixel(img.width() / 2, img.height() - ScaleToDpi(7) / 2 - 1)), 0) << "the shadow below";
    // Runs only when the variable names a folder, and saves the whole screen so that the result
    // can be looked at. No check depends on it.
    if (const char *dir = std::getenv("ZEL_SAVE_PNG"))
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(dir)
                                                             + QStringLiteral("/screen-property-popup.png"));

    // Hiding does not free the dialog, so the shadow's handle can still be asked about here. Only
    // Close leads to its end.
    dialog->Hide();
    EXPECT_FALSE(vcl::IsWindowVisible(shadow->Handle())) << "the shadow hides with the dialog";
    dialog->Close();
    Pump();
    EXPECT_FALSE(IsAlive(dialog));
}

} // namespace
