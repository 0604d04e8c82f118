/*
 * Filters the scroll, wheel and erase messages of a scroll box, so that its content moves only on
 * completed steps and listeners learn the new position. Dispatch takes these messages first and
 * sends the others to TScrollBox; the handlers call the base themselves where its behaviour is
 * still wanted. Scroll bars, wheel and resizing all end in VEndScroll or HEndScroll, which raise
 * the events. The vertical one also posts a message that comes back through Dispatch and repaints
 * the visible children.
 */
#include "controls/Outils.FondScroll.h"
#include "controls/Outils.h"

#include "foundation/GlobalFenetres.h"
#include "foundation/GlobalProcessus.h"
#include "platform/rtl/Messages.h"
#include "platform/vcl/DC.h"
#include "platform/vcl/FormReader.h"

using namespace vcl;

// fColorDirection is initialised here because the header only declares its enumeration, without
// the enumerators.
TFondScroll::TFondScroll(rtl::TComponent *owner) : TScrollBox(owner), fColorDirection(fdLeftToRight)
{
    // With the parent's background off, EraseBackground takes the branch that fills with the box's
    // own colour.
    SetParentBackground(false);
    HorzScrollBar().SetTracking(true);
    VertScrollBar().SetTracking(true);
    fDegrade = !EcranPeuDeCouleurs();
}

void TFondScroll::SetBackBitmap(const TBitmap &bitmap)
{
    fBackBitmap.Assign(bitmap);
    Invalidate();
}

void TFondScroll::SetColorCenter(bool v) { SetAndRepaint(fColorCenter, v); }
void TFondScroll::SetColorStep(int v) { SetAndRepaint(fColorStep, v); }
void TFondScroll::SetColorDirection(TFillDirection v) { SetAndRepaint(fColorDirection, v); }
void TFondScroll::SetColorTo(TColor v) { SetAndRepaint(fColorTo, v); }

void TFondScroll::AutoScrollInView(TControl *control)
{
    // When switched off, a control that takes the focus no longer scrolls the box to itself.
    if (fAutoScrollFocus)
        TScrollBox::AutoScrollInView(control);
}

void TFondScroll::Resize()
{
    TScrollBox::Resize();
    // A single child is centred even in the designer; with several, only at run time, so that
    // designing does not move them.
    if (fAlignCenter && (ControlCount() == 1 || (ControlCount() > 1 && !HasState(rtl::csDesigning)))) {
        for (int i = 0; i < ControlCount(); ++i) {
            TControl *c = Controls(i);
            // Only the first visible child without alignment is centred; the loop stops there.
            if (c->Visible() && c->Align() == alNone) {
                CentrerControle(this, c, 0);
                break;
            }
        }
    }
    // Sent on each resize, even if nothing scrolled, so listeners must accept an unchanged
    // position.
    VEndScroll(VertScrollBar().Position());
    HEndScroll(HorzScrollBar().Position());
}

void TFondScroll::VEndScroll(int position)
{
    if (OnVEndScrollEvent)
        OnVEndScrollEvent(this, position);
    // Posted rather than done here, so the children repaint after the current message is finished;
    // without a window there is nothing to post to.
    if (HandleAllocated())
        rtl::PostMessage(Handle(), WM_FONDSCROLL_RAFRAICHIR);
}

void TFondScroll::HEndScroll(int position)
{
    if (OnHEndScrollEvent)
        OnHEndScrollEvent(this, position);
}

void TFondScroll::ScrollMessage(TMessage &m, bool vertical)
{
    // Thumb tracking, the ends and the end-of-scroll code are dropped: the bar follows the
    // thumb, the content waits for its release.
    const int code = std::int16_t(LOWORD(m.WParam));
    // Codes 0 to 4 pass: line and page steps, and the thumb's release. Tracking (5), top (6),
    // bottom (7) and end of scroll (8) stop here.
    if (code < SB_LINEUP || code > SB_THUMBPOSITION)
        return;
    // The base moves the content first, so that the bar's position read below is already the new
    // one.
    TScrollBox::Dispatch(m);
    TControlScrollBar &bar = vertical ? VertScrollBar() : HorzScrollBar();
    // On release the message itself carries the position, in its high word; the other codes leave
    // it to the bar.
    const int position = code == SB_THUMBPOSITION ? int(HIWORD(m.WParam)) : bar.Position();
    if (vertical)
        VEndScroll(position);
    else
        HEndScroll(position);
}

bool MouseWheelForFocusedControl(const TWinControl *focused)
{
    // The grid combo, calendar view and smooth list box of the component packs have no
    // stand-in in the layer; lists and combo boxes are the ones that take the wheel here.
    return dynamic_cast<const TListBox *>(focused) || dynamic_cast<const TComboBox *>(focused);
}

void TFondScroll::MouseWheel(TMessage &m)
{
    const bool toFocused = MouseWheelForFocusedControl(Screen().ActiveControl());
    // Closed even when the box itself ignores the wheel.
    if (!toFocused)
        FermerListeAtomeOuverte();
    if (fEnableMouseWheel && !toFocused) {
        // The high word is signed: a notch up is 120 and takes position 300 to 180, a notch down
        // takes it to 420.
        const int delta = std::int16_t(HIWORD(m.WParam));
        TControlScrollBar &bar = VertScrollBar();
        bar.SetPosition(bar.Position() - delta);
        m.Result = 1;
        // Read back from the bar, so the event reports the position it actually holds.
        VEndScroll(bar.Position());
    }
}

void TFondScroll::EraseBackground(TMessage &m)
{
    // The device context to erase travels in WParam.
    HDC dc = reinterpret_cast<HDC>(m.WParam);
    if (ParentBackground() && Parent()) {
        TScrollBox::Dispatch(m);
    } else if (dc && (m.LParam == LPARAM(m.WParam) || EstSessionDistante())) {
        vcl::FillRect(dc, ClientRect(), SolidBrush(COLORREF(ColorToRGB(Color()))));
    }
    // Tells Windows the background is dealt with, even when nothing was filled, so it does not
    // erase again.
    m.Result = 1;
}

void TFondScroll::Dispatch(TMessage &m)
{
    // Returning without the base call is deliberate: these messages reach TScrollBox only through
    // the handlers, whose qualified call does not come back here.
    switch (m.Msg) {
    case WM_HSCROLL: ScrollMessage(m, false); return;
    case WM_VSCROLL: ScrollMessage(m, true); return;
    case CM_MOUSEWHEEL: MouseWheel(m); return;
    case WM_ERASEBKGND: EraseBackground(m); return;
    case WM_FONDSCROLL_RAFRAICHIR:
        // Update paints at once what is already invalid, instead of waiting for the queue to run
        // dry.
        for (int i = 0; i < ControlCount(); ++i)
            if (Controls(i)->Visible())
                Controls(i)->Update();
        return;
    default: break;
    }
    TScrollBox::Dispatch(m);
}

void RegisterFondScrollClasses()
{
    // Property and event names are those form files use. BackBitmap has no setter: a reader fills
    // the bitmap it gets, without passing through SetBackBitmap.
    TPublish<TFondScroll>("TFondScroll")
        .Property("AlignCenter", &TFondScroll::AlignCenter, &TFondScroll::SetAlignCenter)
        .Property("AutoScrollFocus", &TFondScroll::AutoScrollFocus, &TFondScroll::SetAutoScrollFocus)
        .Property<TBitmap *>("BackBitmap", [](TFondScroll &f) { return &f.BackBitmap(); }, nullptr)
        .Property("ColorCenter", &TFondScroll::ColorCenter, &TFondScroll::SetColorCenter)
        .Property("ColorStep", &TFondScroll::ColorStep, &TFondScroll::SetColorStep)
        .Property("ColorDirection", &TFondScroll::ColorDirection, &TFondScroll::SetColorDirection)
        .Property("ColorTo", &TFondScroll::ColorTo, &TFondScroll::SetColorTo)
        .Property("EnableMouseWheel", &TFondScroll::EnableMouseWheel, &TFondScroll::SetEnableMouseWheel)
        .Property("DoubleBuffered", &TFondScroll::DoubleBuffered, &TFondScroll::SetDoubleBuffered)
        .Property("ParentBackground", &TWinControl::ParentBackground, &TWinControl::SetParentBackground)
        .Event("OnVEndScrollEvent", &TFondScroll::OnVEndScrollEvent)
        .Event("OnHEndScrollEvent", &TFondScroll::OnHEndScrollEvent);
    RegisterClass<TFondScroll>(QStringLiteral("TFondScroll"));
}
