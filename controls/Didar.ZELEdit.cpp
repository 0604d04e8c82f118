/*
 * Paints a styled edit whose border, button and suffix live in the window's non-client frame,
 * while the client area shrinks to one line of text. CalcFrame works out that area and stores it
 * in fTextRect, which ButtonZone, the painting and the cursor choice then rely on. Property
 * setters either call Regeometry, when the insets depend on the value, or just InvalidateFrame.
 * Mouse handlers keep hover and press flags in fMouseStates, and a completed click is posted to
 * the window and ends in ButtonClick. Dispatch ties the window messages to these steps.
 */
#include "controls/Didar.ZELEdit.h"

#include "controls/Didar.ZELStyleManager.h"
#include "controls/GDIPUtils.Bitmap.h"
#include "controls/GlobalStyle.h"
#include "controls/VivuRivizo.h"
#include "platform/rtl/ComponentReference.h"
#include "platform/rtl/Numbers.h"
#include "platform/vcl/DC.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Resources.h"
#include "platform/vcl/WindowSystem.h"

#include <algorithm>
#include <cmath>

using namespace vcl;

namespace {


constexpr TColor kTextColor = TColor(3879724);

// `size` fitted into `r` keeping its aspect, centred.
TRect FitAspect(const TRect &r, int width, int height)
{
    // With nothing to scale, or no room for it, the target is returned unchanged, which also
    // avoids a division by zero.
    if (width <= 0 || height <= 0 || r.Width() <= 0 || r.Height() <= 0)
        return r;
    // The smaller ratio wins so that both sides fit: 32 x 16 in a 20 x 20 target scales by 0.625
    // to 20 x 10 and starts 5 pixels down. A side never falls below 1 pixel.
    const double scale = std::min(double(r.Width()) / width, double(r.Height()) / height);
    const int w = std::max(1, int(std::lround(width * scale))), h = std::max(1, int(std::lround(height * scale)));
    const int x = r.Left + (r.Width() - w) / 2, y = r.Top + (r.Height() - h) / 2;
    return Rect(x, y, x + w, y + h);
}

// Gives the top of an item of height size within room pixels starting at top. For top 4, room 20
// and size 10 the results are 4 for avTop, 14 for avBottom and 9 when centred.
int VerticalPlace(TAlignmentV alignment, int top, int room, int size)
{
    switch (alignment) {
    case avTop: return top;
    case avBottom: return top + room - size;
    default: return top + (room - size) / 2;
    }
}

} // namespace

TZELEdit::TZELEdit(rtl::TComponent *owner) : TCustomPersoEdit(owner)
{
    SetControlStyle((ControlStyle() & ~TControlStyle(csFixedHeight)) | csParentBackground);
    const TZELDefaultEditStyle &style = *CurrentStyleManager()->Edit();
    // the text has no border of its own: the frame is painted around it
    TCustomPersoEdit::SetBorderStyle(bsNoBorder);
    // While this counter is above zero RememberColor ignores colour changes, so the style's colour
    // is not taken for one set from outside. The enabled colour is recorded by hand just after.
    ++fInternalChange;
    SetColor(style.Color());
    --fInternalChange;
    fEnabledColor = Color();
    TCustomPersoEdit::SetBounds(Left(), Top(), Width(), style.Height());
    fSymbolWidth = style.SymbolWidth();
    // Clamped after SetBounds because the limit depends on the final height: an edit 24 high and
    // wider than that allows at most (24 - 1) / 2 = 11.
    fBorderWidth = std::clamp(style.BorderWidth(), 0, std::max(0, (std::min(Width(), Height()) - 1) / 2));
    fBorderColor = style.BorderColor();
    fRoundCorners = style.RoundCorners();
    fRoundRadius = style.RoundRadius();
    fBorderStyle = style.BorderStyle();
    AssignStyleFont(*this, CurrentStyleManager()->Font());
    SetIgnoreFormatageValeurOnExit(true);
    SetAutoSize(false);
    UpdateStateColors();
    // Comes last, once the border, radius and font that CalcFrame reads are all in place.
    Regeometry();
}

TZELEdit::~TZELEdit()
{
    // PressButton may have taken the mouse capture; it must not outlive the control.
    if (GetCaptureControl() == this)
        ReleaseCapture();
}

// --- properties

void TZELEdit::Regeometry()
{
    // the frame's insets change: the client rectangle is computed again
    UpdateFrame();
    InvalidateFrame();
    Invalidate();
}

void TZELEdit::InvalidateFrame()
{
    // RDW_FRAME is what brings on WM_NCPAINT, where the border and button are drawn; a plain
    // client invalidation would leave them stale. Without a window handle there is nothing to
    // repaint yet.
    if (HandleAllocated())
        RedrawWindow(Handle(), nullptr, RDW_INVALIDATE | RDW_FRAME);
}

void TZELEdit::SetAffichageSuffixe(TAffichageSuffixe v)
{
    if (StoreChanged(fAffichageSuffixe, v))
        Regeometry();
}

void TZELEdit::SetAlignmentV(TAlignmentV v)
{
    if (StoreChanged(fAlignmentV, v))
        Regeometry();
}

void TZELEdit::SetBorderSpacing(int v)
{
    // A negative spacing means automatic insets in CalcFrame, so every value below -1 is stored as
    // -1.
    if (StoreChanged(fBorderSpacing, std::max(-1, v)))
        Regeometry();
}

void TZELEdit::SetBorderWidth(int v)
{
    // Keeps the two opposite borders from meeting: 100 x 24 gives a limit of 11, and a 1 pixel
    // high edit gives 0.
    const int most = std::max(0, (std::min(Width(), Height()) - 1) / 2);
    if (StoreChanged(fBorderWidth, std::clamp(v, 0, most)))
        Regeometry();
}

void TZELEdit::SetSymbolWidth(int v)
{
    if (StoreChanged(fSymbolWidth, v))
        Regeometry();
}

void TZELEdit::SetBorderColor(TColor v)
{
    if (StoreChanged(fBorderColor, v))
        InvalidateFrame();
}

void TZELEdit::SetBorderStyle(TBorderStyle v)
{
    if (StoreChanged(fBorderStyle, v))
        InvalidateFrame();
}

void TZELEdit::SetButtonDisabled(bool v)
{
    if (StoreChanged(fButtonDisabled, v))
        InvalidateFrame();
}

void TZELEdit::SetButtonTransparent(bool v)
{
    if (StoreChanged(fButtonTransparent, v))
        InvalidateFrame();
}

void TZELEdit::SetPictureColor(TColor v)
{
    if (StoreChanged(fPictureColor, v))
        InvalidateFrame();
}

void TZELEdit::SetPictureColorHot(TColor v)
{
    if (StoreChanged(fPictureColorHot, v))
        InvalidateFrame();
}

void TZELEdit::SetPictureColorDown(TColor v)
{
    if (StoreChanged(fPictureColorDown, v))
        InvalidateFrame();
}

void TZELEdit::SetPictureColorDisable(TColor v)
{
    if (StoreChanged(fPictureColorDisable, v))
        InvalidateFrame();
}

void TZELEdit::SetRoundRadius(int v)
{
    // the side insets follow the radius
    if (StoreChanged(fRoundRadius, v))
        Regeometry();
}

void TZELEdit::SetRoundCorners(TGPRoundCorners v)
{
    if (StoreChanged(fRoundCorners, v))
        InvalidateFrame();
}

void TZELEdit::SetStyle(TZELEditStyle v)
{
    if (!StoreChanged(fStyle, v))
        return;
    // The text colour follows the enabled state and the frame colour follows the style, so both
    // are brought up to date here.
    UpdateStateColors();
    InvalidateFrame();
}

void TZELEdit::SetSymboleSuffixe(QChar v)
{
    if (StoreChanged(fSymboleSuffixe, v))
        InvalidateFrame();
}

void TZELEdit::SetComboMode(bool v)
{
    if (StoreChanged(fComboMode, v))
        Regeometry();
}

void TZELEdit::SetImages(TCustomImageList *images) { rtl::ReplaceReference(this, fImages, images); }

void TZELEdit::SetRessourceName(const QString &v)
{
    if (!StoreChanged(fRessourceName, v))
        return;
    // The old image goes first, so an empty name, an unknown resource or a failed load leaves no
    // image rather than the previous one.
    fResourceImage.reset();
    if (!v.isEmpty()) {
        // The suffix is added only when absent: "ARROW" and "ARROW_SVG" look up the same resource.
        const QString name = v.endsWith(QStringLiteral("_SVG")) ? v : v + QStringLiteral("_SVG");
        if (ResourceExists(name)) {
            auto image = std::make_unique<TSvgImageList>();
            if (image->AddResource(name) >= 0)
                fResourceImage = std::move(image);
        }
    }
    InvalidateFrame();
}

void TZELEdit::Notification(rtl::TComponent *component, rtl::TOperation operation)
{
    TCustomPersoEdit::Notification(component, operation);
    // The image list belongs to someone else and may be destroyed first; painting would otherwise
    // follow a dangling pointer.
    if (operation == rtl::opRemove && component == fImages)
        fImages = nullptr;
}

// --- state colours

TColor TZELEdit::FrameColor() const
{
    // The order sets the priority: a disabled edit has no frame line, an error or warning outranks
    // focus, and the configured border colour comes last. PaintFrame skips the line on clNone.
    if (!Enabled())
        return clNone;
    switch (fStyle) {
    case esError: return TColor(2437337);
    case esWarning: return TColor(2133998);
    default: break;
    }
    if (Focused())
        return TColor(11705371);
    return fBorderColor == clDefault ? ColorBrandGrey400 : fBorderColor;
}

TColor TZELEdit::StateTextColor() const
{
    return Enabled() ? kTextColor : clGrayText;
}

void TZELEdit::UpdateStateColors()
{
    // kept out of painting: a font change repaints
    if (Font().Color() != StateTextColor())
        Font().SetColor(StateTextColor());
}

void TZELEdit::RememberColor()
{
    if (fInternalChange > 0)
        return;
    // a colour set from outside is what the enabled edit shows
    fEnabledColor = Color();
    // A disabled edit remembers the new colour but goes on showing grey. The counter stops the
    // nested colour change from overwriting fEnabledColor with that grey.
    if (!Enabled()) {
        ++fInternalChange;
        SetColor(ColorBrandGrey100);
        --fInternalChange;
    }
    InvalidateFrame();
}

// --- geometry

int TZELEdit::EffectiveRadius() const
{
    const TGPRectF frame = FrameBounds();
    // r0 is the largest radius the frame can hold, which rounds the short sides fully. A 100 x 24
    // edit with border 1 has a 99 x 23 frame, so r0 is 11; a negative radius yields 11, 4 stays 4
    // and 20 is cut to 11.
    const int r0 = int(rtl::Round((std::min(frame.Width, frame.Height) - 1) / 2.0));
    return fRoundRadius < 0 ? r0 : std::min(fRoundRadius, r0);
}

TGPRectF TZELEdit::FrameBounds() const
{
    // The pen is centred on this rectangle, so it is moved inwards by a little under half the
    // border to keep the stroke inside the window. Border 3 gives an inset of 1, and a width of
    // 100 then gives a frame 97 wide.
    const float a = float(std::trunc(fBorderWidth * 0.9 / 2));
    return MakeRect(a, a, float(Width()) - 2 * a - 1, float(Height()) - 2 * a - 1);
}

void TZELEdit::CalcFrame(NCCALCSIZE_PARAMS &params)
{
    // This rectangle comes in as the window's bounds and must leave as the client area; r keeps
    // the bounds until the last line because the offsets below are measured from it.
    TRect &r = params.rgrc[0];
    const int c = int(rtl::Round(EffectiveRadius() / 2.0));
    int left, top, right, bottom;
    // Automatic insets grow with the rounding so the text clears the corners. With radius 4 and
    // border 1, c is 2, giving left 2 + 3 = 5, right 4 + 3 = 7, top 3 and bottom 4.
    if (fBorderSpacing < 0) {
        top = fBorderWidth + 2;
        bottom = fBorderWidth + 3;
        left = std::max(c - 1, 2) + fBorderWidth + 2;
        right = std::max(c, 4) + fBorderWidth + 2;
    } else {
        left = top = right = bottom = fBorderSpacing + fBorderWidth;
    }
    left = MulDiv(left, fScaleM, fScaleD);
    right = MulDiv(right, fScaleM, fScaleD);
    // A button takes its width from its own side of the text, with -1 standing for 23 pixels.
    // Without a button, a suffix that has an image source reserves the symbol width on the right.
    if (ShowButton()) {
        const int b = ButtonWidth() == -1 ? 23 : ButtonWidth();
        if (ButtonLeft())
            left += b;
        else
            right += b - 1;
    } else if (fAffichageSuffixe != asAucun && HasImageSource()) {
        right += fSymbolWidth - 1;
    }
    TRect client = Rect(r.Left + left, r.Top + top, r.Right - right, r.Bottom - bottom);
    // Insets larger than the window would turn the rectangle inside out; it collapses to zero size
    // instead.
    client.Right = std::max(client.Right, client.Left);
    client.Bottom = std::max(client.Bottom, client.Top);
    Canvas().SetFont(Font());
    const int h = Canvas().TextHeight(QStringLiteral("Hg"));
    const int height = client.Height();
    // The client area is cut down to one text line and placed by the vertical alignment. With 20
    // pixels of room and a 13 pixel line, centring gives dy = 7 / 2 + 1 = 4. A line that is too
    // tall keeps the full room.
    if (h < height) {
        int dy = 0;
        if (fAlignmentV == avCenter)
            dy = (height - h) / 2 + 1;
        else if (fAlignmentV == avBottom)
            dy = height - h;
        client.Top += dy;
        client.Bottom = client.Top + h;
    }
    // Stored relative to the window's corner, the system that WindowPoint and ButtonZone use. The
    // left edge is saved apart because combo mode is about to lose it.
    fTextRect = client.Offsetted(-r.Left, -r.Top);
    fComboTextLeft = fTextRect.Left;
    if (fComboMode) {
        // the text is painted with the frame; the edit itself keeps no width
        client.Left = client.Right;
        fTextRect.Left = fTextRect.Right;
    }
    r = client;
}

void TZELEdit::SetBounds(int left, int top, int width, int height)
{
    TCustomPersoEdit::SetBounds(left, top, width, height);
    // Leads to the WM_SIZE case in Dispatch, which has the frame, and with it fTextRect, computed
    // for the new size.
    if (HandleAllocated())
        Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(Width(), Height()));
}

TPoint TZELEdit::WindowPoint(int x, int y) const
{
    // Mouse handlers receive client coordinates, but the button lies outside the client area. With
    // the client at (8, 5) in the window, client point (0, 0) becomes (8, 5), and points over a
    // left button have a negative x before the shift.
    const TRect client = ClientInWindow();
    return {x + client.Left, y + client.Top};
}

// Answers in window coordinates. It reads fTextRect, so CalcFrame must have run for the current
// size and properties.
TRect TZELEdit::ButtonZone() const
{
    const TGPRectF frame = FrameBounds();
    if (ShowButton()) {
        const int b = ButtonWidth() == -1 ? 23 : ButtonWidth();
        int x, w;
        if (ButtonLeft()) {
            x = 0;
            w = b + 1;
        } else {
            // The button starts just right of the text. For width 100, border 1, radius 4 and a 23
            // pixel button at scale 1, the text ends at 71, x is 73 and w is 99 - 73 - 4 = 22, so
            // the zone spans 75 to 97. Combo mode leaves fTextRect.Right alone, so the zone does
            // not move.
            x = fTextRect.Right + 2;
            w = int(rtl::Round(frame.Width)) - x - 4;
        }
        const int y = int(frame.Y) + 2;
        const int h = int(frame.Height) - 4;
        return Rect(x + 2, y, x + 2 + w, y + h);
    }
    // The empty rectangle contains no point, so hover and click tests fail by themselves.
    if (fAffichageSuffixe == asAucun || !HasImageSource())
        return {};
    TRect r = Rect(fTextRect.Right, fBorderWidth + 2, Width() - fBorderWidth - 2, Height() - fBorderWidth - 1);
    // A zone much taller than wide is trimmed to an even height: 20 loses 2 + 2 and 21 loses 2 +
    // 3, both ending at 16.
    if (r.Height() > 1.5 * r.Width()) {
        const bool odd = r.Height() % 2 != 0;
        r.Top += 2;
        r.Bottom -= odd ? 3 : 2;
    }
    return r;
}

bool TZELEdit::ButtonLive() const
{
    if (fButtonDisabled)
        return false;
    // A real button reacts by itself; a suffix reacts only when a click handler is set.
    return ShowButton() || (OnImageClick && fAffichageSuffixe != asAucun);
}

// --- painting

void TZELEdit::PaintFrame(HDC dc)
{
    const int w = Width(), h = Height();
    if (w <= 0 || h <= 0)
        return;
    // Everything is composed off screen and copied once, so the partly painted layers never show.
    TGPBitmap surface(w, h);
    HDC sdc = surface.Handle();
    if (!sdc)
        return;
    // The parent paints its background into the surface first, because the area outside the
    // rounded corners must show it. The origin shift lines the parent's pixels up with this
    // control's position.
    if (TWinControl *parent = Parent()) {
        const int saved = SaveDC(sdc);
        MoveWindowOrg(sdc, -Left(), -Top());
        parent->Perform(WM_PRINTCLIENT, WPARAM(sdc), PRF_CLIENT | PRF_ERASEBKGND);
        RestoreDC(sdc, saved);
    }
    {
        TGPGraphics graphics(sdc);
        graphics.SetPageUnit(UnitPixel);
        graphics.SetSmoothingMode(SmoothingModeAntiAlias);
        const TGPRectF frame = FrameBounds();
        const auto path = CreateRoundRectPathF(frame, float(EffectiveRadius()), fRoundCorners);
        graphics.FillPath(TGPSolidBrush(ColorToARGB(Color(), 255)), *path);
        // The button or suffix and the corner mark go over the fill, and the border line is drawn
        // after them so that they cannot cover it.
        if (ShowButton())
            PaintButtonZone(surface, graphics);
        else
            PaintSuffix(surface);
        if (ButtonMark())
            PaintCornerMark(graphics);
        const TColor line = FrameColor();
        if (fBorderStyle != bsNoBorder && fBorderWidth > 0 && line != clNone) {
            TGPPen pen(ColorToARGB(line, 255), float(fBorderWidth));
            pen.SetAlignment(PenAlignmentCenter);
            graphics.DrawPath(pen, *path);
        }
    }
    if (fComboMode) {
        TCanvas &c = surface.Canvas();
        c.SetFont(Font());
        c.Brush().SetStyle(bsClear);
        // where the text line starts before combo mode collapses the client area
        const int left = fComboTextLeft;
        // Combo text keeps the same margin on the right as on the left, less the button: width
        // 100, left 5 and button 23 end the text at 72.
        const int button = ShowButton() ? (ButtonWidth() == -1 ? 23 : ButtonWidth()) : 0;
        const TRect text = Rect(left, fTextRect.Top, w - left - button, fTextRect.Top + ClientInWindow().Height());
        c.TextRect(text, text.Left, text.Top, Text());
    }
    const int saved = SaveDC(dc);
    // The client area paints its own text, so it is cut out of the copy, which would otherwise
    // wipe the text. In combo mode the text is already in the surface.
    if (!fComboMode)
        ExcludeClipRect(dc, fTextRect.Left, fTextRect.Top, fTextRect.Right, fTextRect.Bottom);
    BitBlt(dc, 0, 0, w, h, sdc, 0, 0, SRCCOPY);
    RestoreDC(dc, saved);
}

void TZELEdit::PaintButtonZone(TGPBitmap &surface, TGPGraphics &graphics)
{
    const TRect zone = ButtonZone();
    TGPRoundCorners corners = fRoundCorners;
    // Only the outer side of the button may be rounded; the edge facing the text stays square.
    corners &= ButtonLeft() ? TGPRoundCorners(rcTopLeft | rcBottomLeft) : TGPRoundCorners(rcTopRight | rcBottomRight);
    const bool hovered = fMouseStates.testFlag(msHover);
    // Pressed means held with the pointer still over the zone, so dragging off the button shows it
    // released.
    const bool pressed = fMouseStates.testFlag(msDown) && zone.Contains(fMousePos);
    const TColor white90 = ScaleColorPercent(clWhite, 90);
    TColor fill, outline;
    // Disabled outranks hover, and hover outranks transparent, so a transparent button still
    // lights up under the mouse. Filling with the edit's own colour is what makes a button blend
    // in.
    if (fButtonDisabled) {
        fill = outline = Color();
    } else if (hovered) {
        const TZELDefaultHotPointStyle &hot = *CurrentStyleManager()->HotPoint();
        fill = pressed ? hot.DownColor() : hot.OverColor();
        outline = white90;
    } else if (fButtonTransparent) {
        fill = outline = Color();
    } else {
        fill = TColor(16185078);
        outline = white90;
    }
    const auto path = CreateRoundRectPathF(
        MakeRect(float(zone.Left), float(zone.Top), float(zone.Width()), float(zone.Height())),
        float(std::max(0, EffectiveRadius() - 2)), corners);
    graphics.FillPath(TGPSolidBrush(ColorToARGB(fill, 255)), *path);
    graphics.DrawPath(TGPPen(ColorToARGB(outline, 255), 1.0f), *path);
    DrawButton(surface, zone, hovered, pressed);
}

void TZELEdit::DrawButton(TGPBitmap &surface, const TRect &rect, bool hovered, bool pressed)
{
    TCanvas &c = surface.Canvas();
    // A pressed button's content moves one pixel right and down.
    const int p = pressed ? 1 : 0;
    const TColor tint = fPictureColor == clDefault ? clNone : fPictureColor;
    // The first source available is drawn: a valid index in the image list, then the button's
    // picture, and failing both an ellipsis.
    if (fImages && fImages->IsValidIndex(ButtonImageIndex())) {
        const int w = fImages->Width(), h = fImages->Height();
        const int x = rect.Left + (rect.Width() - w) / 2 + p, y = rect.Top + (rect.Height() - h) / 2 + p;
        fImages->Draw(c, Rect(x, y, x + w, y + h), ButtonImageIndex(), true, tint);
        return;
    }
    if (!ButtonPicture().Empty()) {
        const TGraphic &g = *ButtonPicture().Graphic();
        c.Draw(rect.Left + (rect.Width() - g.Width()) / 2 + p, rect.Top + (rect.Height() - g.Height()) / 2 + p, g);
        return;
    }
    c.SetFont(Font());
    c.Font().SetColor(Enabled() ? clBlack : TColor(8684415));
    c.Brush().SetStyle(bsClear);
    const QString dots(QChar(0x2026));
    const TSize size = c.TextExtent(dots);
    c.TextOut(rect.Left + (rect.Width() - size.cx) / 2 + p, rect.Top + (rect.Height() - size.cy) / 2 + p, dots);
}

void TZELEdit::PaintSuffix(TGPBitmap &surface)
{
    if (fAffichageSuffixe == asAucun || !HasImageSource())
        return;
    TRect r = ButtonZone();
    if (r.Height() <= 0)
        return;
    TCanvas &c = surface.Canvas();
    const bool hovered = fMouseStates.testFlag(msHover);
    const bool down = hovered && fMouseStates.testFlag(msDown) && r.Contains(fMousePos);
    switch (fAffichageSuffixe) {
    case asSymboleLargeurImage:
    case asImage: {
        // An assigned image list takes precedence. The resource list was filled with a single
        // image, hence index 0.
        const TCustomImageList *list = fImages ? fImages : fResourceImage.get();
        const int index = fImages ? fImageIndex : 0;
        // asImage keeps the list's own size and follows the vertical alignment;
        // asSymboleLargeurImage leaves r as the whole zone, so the image is scaled to fit it.
        if (fAffichageSuffixe == asImage) {
            const int w = list->Width(), h = list->Height();
            const int x = r.Left + (r.Width() - w) / 2, y = VerticalPlace(fAlignmentV, r.Top, r.Height(), h);
            r = Rect(x, y, x + w, y + h);
        }
        if (down)
            r.Inflate(-1, -1);
        // The disabled colour wins over everything; an enabled edit uses the hot or down colour
        // while hovered. clDefault means the image is drawn without a tint.
        TColor color = Enabled() ? fPictureColor : fPictureColorDisable;
        if (Enabled() && hovered)
            color = down ? fPictureColorDown : fPictureColorHot;
        if (!list->IsValidIndex(index))
            return;
        const QImage natural = list->Render(index);
        list->Draw(c, FitAspect(r, natural.width(), natural.height()), index, true, color == clDefault ? clNone : color);
        return;
    }
    case asCollerSaisieSymbole: {
        if (fSymboleSuffixe.isNull())
            return;
        c.SetFont(Font());
        c.Brush().SetStyle(bsClear);
        const QString symbol(fSymboleSuffixe);
        const TSize size = c.TextExtent(symbol);
        c.TextOut(r.Left + (r.Width() - size.cx) / 2, VerticalPlace(fAlignmentV, r.Top, r.Height(), size.cy), symbol);
        return;
    }
    // asConseverEspace ends here: CalcFrame has reserved the width, and it stays blank.
    default: return;
    }
}

void TZELEdit::PaintCornerMark(TGPGraphics &graphics)
{
    // The mark is a corner triangle whose legs grow with the scale. On the left with border 1 and
    // scale 1 its slanted edge runs from (11, 0) to (0, 11).
    const int s = MulDiv(11, fScaleM, fScaleD);
    const int r = EffectiveRadius();
    const int w = fBorderWidth;
    const float d = float(2 * r);
    TGPGraphicsPath path;
    if (ButtonLeft()) {
        // The arc follows the frame's rounding so the mark does not stick out of the corner; a
        // zero radius has no arc to add.
        if (r > 0)
            path.AddArc(float(w - 1), float(w - 1), d, d, 180, 90);
        path.AddLine(float(w - 1 + s), float(w - 1), float(w - 1), float(w - 1 + s));
    } else {
        if (r > 0)
            path.AddArc(float(Width() - 2 * r - w), float(w - 1), d, d, 270, 90);
        path.AddLine(float(Width() - w), float(w + s - 1), float(Width() - s - w - 1), float(w - 1));
    }
    path.CloseFigure();
    graphics.FillPath(TGPSolidBrush(ColorToARGB(ButtonMarkColor(), 255)), path);
}

void TZELEdit::PaintTextHint(TCanvas &c)
{
    if (!Text().isEmpty() || TextHint().isEmpty())
        return;
    // on the text's own line: the client area is one line high (measured before the
    // canvas takes the hint's font)
    const int y = PointOfPos(0).Y;
    c.Brush().SetStyle(bsClear);
    c.SetFont(Font());
    c.Font().SetStyle(TextHintStyle());
    c.Font().SetColor(clGray);
    c.TextOut(3, y, TextHint());
}

void TZELEdit::Paint()
{
    if (HasState(rtl::csDesigning))
    {
        // WM_ERASEBKGND is answered without filling anything, so at design time the background is
        // filled here before the inherited painting.
        Canvas().Brush().SetStyle(bsSolid);
        Canvas().Brush().SetColor(Color());
        Canvas().FillRect(ClientRect());
    }
    TCustomPersoEdit::Paint();
}

// --- mouse

void TZELEdit::PressButton()
{
    // msIgnoreDblClick records that the button was pressed, so that MouseDown can tell a second
    // fast press of it from a double click in the text. The capture brings the release here even
    // when the pointer has left the control.
    fMouseStates |= msDown | msIgnoreDblClick;
    SetCaptureControl(this);
    InvalidateFrame();
    ButtonMouseDown();
}

void TZELEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    fMousePos = WindowPoint(x, y);
    // Hover is set by MouseMove, so a press counts for the button only after a move has found the
    // pointer over it.
    if (button == mbLeft && fMouseStates.testFlag(msHover) && ButtonLive()) {
        if (shift & ssDouble) {
            // Without an earlier press of the button, the double click belongs to the text and
            // goes to the inherited handler.
            if (!fMouseStates.testFlag(msIgnoreDblClick)) {
                TCustomPersoEdit::MouseDown(button, shift, x, y);
                return;
            }
            // a double click on the button is one more press of it
            fMouseStates &= ~TNCMouseStates(msIgnoreDblClick);
        }
        if (!fMouseStates.testFlag(msDown))
            PressButton();
        return;
    }
    TCustomPersoEdit::MouseDown(button, shift, x, y);
}

void TZELEdit::MouseMove(TShiftState shift, int x, int y)
{
    TCustomPersoEdit::MouseMove(shift, x, y);
    fMousePos = WindowPoint(x, y);
    const bool inside = ButtonLive() && ButtonZone().Contains(fMousePos);
    // The frame is repainted only when the pointer crosses the zone's edge, not on every move.
    if (inside != fMouseStates.testFlag(msHover)) {
        fMouseStates.setFlag(msHover, inside);
        InvalidateFrame();
    }
}

void TZELEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomPersoEdit::MouseUp(button, shift, x, y);
    fMousePos = WindowPoint(x, y);
    // A release that did not start on the button needs no more than the inherited handling.
    if (!fMouseStates.testFlag(msDown))
        return;
    if (GetCaptureControl() == this)
        ReleaseCapture();
    fMouseStates &= ~TNCMouseStates(msDown);
    ButtonMouseUp();
    InvalidateFrame();
    // a click is a press and a release both on the button
    const bool inside = ButtonZone().Contains(fMousePos);
    // The click is posted, not called, so its handler runs after this mouse message is finished
    // and may open a dialog. Among the suffixes only asImage produces a click.
    if (inside && fMouseStates.testFlag(msHover) && ButtonLive() && (ShowButton() || fAffichageSuffixe == asImage))
        rtl::PostMessage(Handle(), WM_ZELEDIT_BUTTONCLICK);
}

void TZELEdit::MouseLeave()
{
    TCustomPersoEdit::MouseLeave();
    // Only hover is dropped; msDown stays for MouseUp to clear along with the capture.
    if (fMouseStates.testFlag(msHover)) {
        fMouseStates &= ~TNCMouseStates(msHover);
        InvalidateFrame();
    }
}

void TZELEdit::ButtonClick()
{
    // A visible button takes the click, and OnImageClick is not called for it.
    if (ShowButton())
        DoButtonClick();
    else if (OnImageClick)
        OnImageClick(this);
}

// --- messages

void TZELEdit::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case WM_NCCALCSIZE:
        TCustomPersoEdit::Dispatch(m);
        CalcFrame(*reinterpret_cast<NCCALCSIZE_PARAMS *>(m.LParam));
        return;
    case WM_NCHITTEST: {
        TCustomPersoEdit::Dispatch(m);
        // The frame is reported as client area so that moves and presses over the button arrive as
        // ordinary client mouse messages; as border hits they would bypass MouseDown and
        // MouseMove.
        if (m.Result == HTNOWHERE || m.Result == HTBORDER)
            m.Result = HTCLIENT;
        const TPoint screen = PointFromLParam(m.LParam);
        const TPoint client = ScreenToClient(screen);
        fMousePos = WindowPoint(client.X, client.Y);
        return;
    }
    case WM_NCPAINT:
        if (HandleAllocated())
            if (std::unique_ptr<TDC> dc = GetWindowDC(Handle()))
                PaintFrame(dc.get());
        m.Result = 0;
        return;
    case WM_ERASEBKGND:
        // Claims the background is erased, which avoids a flash before each paint.
        m.Result = 1;
        return;
    case WM_SIZE:
        TCustomPersoEdit::Dispatch(m);
        UpdateFrame();
        return;
    case WM_SETCURSOR: {
        const TPoint client = ScreenToClient(GetCursorPos());
        const TPoint p = WindowPoint(client.X, client.Y);
        TCursor cursor = crDefault;
        // The button gets an arrow, the text gets the control's own cursor, and the rest of the
        // frame gets the default one.
        if (ShowButton() && ButtonZone().Contains(p))
            cursor = crArrow;
        else if (fTextRect.Contains(p))
            cursor = Cursor();
        PlatformWindow()->SetCursorShape(cursor);
        m.Result = 1;
        return;
    }
    case WM_ZELEDIT_BUTTONCLICK: ButtonClick(); return;
    case CM_ENTER:
        TCustomPersoEdit::Dispatch(m);
        UpdateStateColors();
        InvalidateFrame();
        // The cast yields null when the owner is not a form, and then nobody is told about the
        // focus.
        if (auto *form = dynamic_cast<TCustomForm *>(Owner()); form && form->HandleAllocated())
            rtl::PostMessage(form->Handle(), WM_ZELEDIT_FOCUSED);
        return;
    case CM_EXIT:
        TCustomPersoEdit::Dispatch(m);
        UpdateStateColors();
        InvalidateFrame();
        return;
    case CM_ENABLEDCHANGED:
        // The grey of a disabled edit is set under the counter, so fEnabledColor survives and
        // comes back when the edit is enabled again.
        ++fInternalChange;
        SetColor(Enabled() ? fEnabledColor : ColorBrandGrey100);
        --fInternalChange;
        TCustomPersoEdit::Dispatch(m);
        UpdateStateColors();
        InvalidateFrame();
        return;
    case CM_COLORCHANGED:
        TCustomPersoEdit::Dispatch(m);
        RememberColor();
        return;
    case CM_TEXTCHANGED:
        TCustomPersoEdit::Dispatch(m);
        // Combo text is part of the frame picture, so a new text needs a frame repaint to show.
        if (fComboMode)
            InvalidateFrame();
        return;
    default: break;
    }
    TCustomPersoEdit::Dispatch(m);
}

void TZELEdit::ChangeScale(int m, int d, bool isDpiChange)
{
    TCustomPersoEdit::ChangeScale(m, d, isDpiChange);
    // A repeated call with the same ratio stops here; otherwise the symbol width would be scaled a
    // second time.
    if (m == fScaleM && d == fScaleD)
        return;
    // The width is scaled once and stored, 20 at 144/96 becoming 30, while the side insets and
    // corner mark are scaled from fScaleM and fScaleD each time they are computed.
    fSymbolWidth = MulDiv(fSymbolWidth, m, d);
    fScaleM = m;
    fScaleD = d;
    Regeometry();
}

// --- form files

void RegisterZELEditClasses()
{
    // Derived controls call this from their own registration, so repeated calls must do nothing.
    // The flag is set before the work starts, which also stops a nested call.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterPersoEditClasses();
    static constexpr TIdentMapEntry kStyles[] = {{esNormal, "esNormal"}, {esError, "esError"}, {esWarning, "esWarning"}};
    static constexpr TIdentMapEntry kSuffixes[] = {
        {asAucun, "asAucun"}, {asConseverEspace, "asConseverEspace"}, {asSymboleLargeurImage, "asSymboleLargeurImage"},
        {asImage, "asImage"}, {asCollerSaisieSymbole, "asCollerSaisieSymbole"}};
    // Gives the enum values the names under which form files write them.
    RegisterEnumIdents<TZELEditStyle>(kStyles);
    RegisterEnumIdents<TAffichageSuffixe>(kSuffixes);
    using E = TZELEdit;
    TPublish<E>("TZELEdit")
        .Property("AffichageSuffixe", &E::AffichageSuffixe, &E::SetAffichageSuffixe)
        .Property("AlignmentV", &E::AlignmentV, &E::SetAlignmentV)
        .Property("BorderColor", &E::BorderColor, &E::SetBorderColor)
        .Property("BorderSpacing", &E::BorderSpacing, &E::SetBorderSpacing)
        .Property("BorderStyle", &E::BorderStyle, &E::SetBorderStyle)
        .Property("BorderWidth", &E::BorderWidth, &E::SetBorderWidth)
        .Property("ButtonDisabled", &E::ButtonDisabled, &E::SetButtonDisabled)
        .Property("ButtonTransparent", &E::ButtonTransparent, &E::SetButtonTransparent)
        .Property("ImageIndex", &E::ImageIndex, &E::SetImageIndex)
        .Property<TCustomImageList *>("Images", [](E &e) { return e.Images(); },
                                      [](E &e, TCustomImageList *images) { e.SetImages(images); })
        .Property("PictureColor", &E::PictureColor, &E::SetPictureColor)
        .Property("PictureColorHot", &E::PictureColorHot, &E::SetPictureColorHot)
        .Property("PictureColorDown", &E::PictureColorDown, &E::SetPictureColorDown)
        .Property("PictureColorDisable", &E::PictureColorDisable, &E::SetPictureColorDisable)
        .Property("RessourceName", &E::RessourceName, &E::SetRessourceName)
        .Property("RoundCorners", &E::RoundCorners, &E::SetRoundCorners)
        .Property("RoundRadius", &E::RoundRadius, &E::SetRoundRadius)
        .Property("Style", &E::Style, &E::SetStyle)
        .Property("SymboleSuffixe", &E::SymboleSuffixe, &E::SetSymboleSuffixe)
        .Property("SymbolWidth", &E::SymbolWidth, &E::SetSymbolWidth)
        .Event("OnImageClick", &E::OnImageClick);
    RegisterClass<TZELEdit>(QStringLiteral("TZELEdit"));
}
