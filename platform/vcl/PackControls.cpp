/*
 * Shows a picture and a text for one of two states, flips the state on a click or key, and fills
 * rectangles with GDI+ gradients and borders. A change inside a state's settings, font or pictures
 * travels up through OnChange callbacks to the label, which fits its size again and repaints.
 * Measuring, painting and hit testing share the same helpers for text, picture and box, so they
 * agree on the layout. The fill builds one path for a plain rectangle or two for a mirrored one,
 * then strokes the border on a smaller path.
 */
#include "platform/vcl/PackControls.h"

#include "platform/vcl/Canvas.h"
#include "platform/vcl/ControlHelpers_p.h"
#include "platform/vcl/DC.h"
#include "platform/vcl/DrawText.h"
#include "platform/vcl/Resources.h"

#include <algorithm>

namespace vcl {

using namespace detail;

// --- label settings

TLabelSettings::TLabelSettings()
{
    // The font and the three pictures can be edited in place through their accessors, so their own
    // change events are what tells the owner of these settings.
    fFont.OnChange = [this](TFont &) { Changed(); };
    for (TPicture *p : {&fPicture, &fDisabledPicture, &fHoverPicture})
        p->OnChange = [this](TPicture &) { Changed(); };
}

void TLabelSettings::Changed()
{
    if (OnChange)
        OnChange();
}

void TLabelSettings::SetText(const QString &v)
{
    if (v == fText)
        return;
    fText = v;
    Changed();
}

void TLabelSettings::SetHoverFontStyle(TFontStyles v)
{
    if (v == fHoverFontStyle)
        return;
    fHoverFontStyle = v;
    Changed();
}

void TLabelSettings::SetPictureColor(TColor v)
{
    if (v == fPictureColor)
        return;
    fPictureColor = v;
    Changed();
}

void TLabelSettings::Assign(const rtl::TPersistent *source)
{
    // A source of another type goes to the base class. OnChange is not copied, so these settings
    // go on reporting to their own label.
    auto *other = dynamic_cast<const TLabelSettings *>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // Text, style and colour are written straight to the fields, not through the setters, which
    // would each notify. The single Changed at the end covers them.
    fText = other->fText;
    fFont.Assign(other->fFont);
    fPicture.Assign(other->fPicture);
    fDisabledPicture.Assign(other->fDisabledPicture);
    fHoverPicture.Assign(other->fHoverPicture);
    fHoverFontStyle = other->fHoverFontStyle;
    fPictureColor = other->fPictureColor;
    Changed();
}

// --- graphic check label

TAdvGraphicCheckLabel::TAdvGraphicCheckLabel(rtl::TComponent *owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 120, 20);
    SetTabStop(true);
    SetControlStyle(ControlStyle() & ~TControlStyle(csDoubleClicks));
    for (TLabelSettings *s : {&fStateChecked, &fStateUnChecked})
        s->OnChange = [this] { SettingsChanged(); };
    // SetKind returns early for the default ckCheck, so its pictures must be loaded here. A
    // virtual call in a constructor runs this class's version, not a descendant's override.
    LoadStatePictures(QStringLiteral("CHECK"));
}

TAdvGraphicCheckLabel::~TAdvGraphicCheckLabel()
{
    // The callbacks capture this label, so they are cut before its members are torn down.
    fStateChecked.OnChange = nullptr;
    fStateUnChecked.OnChange = nullptr;
}

// Used for changes that can alter the measured size. Changes of look alone, such as alignment or
// transparency, only repaint.
void TAdvGraphicCheckLabel::SettingsChanged()
{
    AdjustSize();
    Invalidate();
}

void TAdvGraphicCheckLabel::SetChecked(bool v)
{
    if (v == fChecked)
        return;
    fChecked = v;
    // The new state has its size and repaint requested before CheckClicked, so a handler reads the
    // new Checked value. Setting the same value again from the handler stops at the test above.
    SettingsChanged();
    CheckClicked();
}

void TAdvGraphicCheckLabel::SetKind(TCheckKind kind)
{
    if (kind == fKind)
        return;
    fKind = kind;
    // Indexed by TCheckKind, so the order must match the enum. ckWish is 3 and gives "WISH", hence
    // GC_WISH and GC_WISH_ACTIVE. ckCustom has no entry and must not reach the lookup; it keeps
    // the pictures already set.
    static const char *const names[] = {"CHECK", "LIKE", "AVAILABLE", "WISH", "BOOKMARK", "FAVORITE", "INCART", "FOLLOWING"};
    if (kind != ckCustom)
        LoadStatePictures(QString::fromLatin1(names[kind]));
}

void TAdvGraphicCheckLabel::SetTransparent(bool v)
{
    if (v == fTransparent)
        return;
    fTransparent = v;
    Invalidate();
}

void TAdvGraphicCheckLabel::SetAlignment(TAlignment v)
{
    if (v == fAlignment)
        return;
    fAlignment = v;
    Invalidate();
}

void TAdvGraphicCheckLabel::SetMultiLine(bool v)
{
    if (v == fMultiLine)
        return;
    fMultiLine = v;
    SettingsChanged();
}

void TAdvGraphicCheckLabel::SetUpperCase(bool v)
{
    if (v == fUpperCase)
        return;
    fUpperCase = v;
    SettingsChanged();
}

QString TAdvGraphicCheckLabel::ShownText()
{
    const QString text = CurrentState().Text();
    return fUpperCase ? text.toUpper() : text;
}

unsigned TAdvGraphicCheckLabel::TextFlags() const
{
    unsigned flags = AlignmentFlags(fAlignment, tlCenter, fMultiLine, false);
    // DT_SINGLELINE would stop the text from breaking into lines, so it must be off when wrapping.
    return fMultiLine ? flags & ~unsigned(DT_SINGLELINE) : flags;
}

void TAdvGraphicCheckLabel::SetShowFocus(bool v)
{
    if (v == fShowFocus)
        return;
    fShowFocus = v;
    Invalidate();
}

void TAdvGraphicCheckLabel::LoadStatePictures(const QString &name, const QString *uncheckedText, const QString *checkedText)
{
    const QString unchecked = QStringLiteral("GC_") + name;
    const QString checked = unchecked + QStringLiteral("_ACTIVE");
    // Each state is looked up on its own. A missing resource clears the picture, so that the one
    // of an earlier kind does not stay behind.
    if (ResourceExists(unchecked))
        fStateUnChecked.Picture().LoadFromResourceName(unchecked);
    else
        fStateUnChecked.Picture().SetGraphic(nullptr);
    if (ResourceExists(checked))
        fStateChecked.Picture().LoadFromResourceName(checked);
    else
        fStateChecked.Picture().SetGraphic(nullptr);
    // A null pointer keeps the present text, while a pointer to an empty string clears it.
    if (uncheckedText)
        fStateUnChecked.SetText(*uncheckedText);
    if (checkedText)
        fStateChecked.SetText(*checkedText);
}

void TAdvGraphicCheckLabel::Loaded()
{
    TCustomControl::Loaded();
    if (fStateChecked.Text().isEmpty())
        fStateChecked.SetText(fStateUnChecked.Text());
    AdjustSize();
}

// The states' own fonts draw the text: they scale with the control, as its Font does.
void TAdvGraphicCheckLabel::ChangeScale(int m, int d, bool isDpiChange)
{
    // A height of -12 going from 96 to 144 becomes -18; the sign is kept. This comes before the
    // base call, so any measuring done there sees the scaled fonts.
    if (m != d)
        for (TLabelSettings *s : {&fStateChecked, &fStateUnChecked})
            s->Font().SetHeight(MulDiv(s->Font().Height(), m, d));
    TCustomControl::ChangeScale(m, d, isDpiChange);
}

void TAdvGraphicCheckLabel::ToggleChecked()
{
    SetChecked(!fChecked);
}

void TAdvGraphicCheckLabel::CheckClicked()
{
    if (OnCheckClick)
        OnCheckClick(this);
}

TPicture &TAdvGraphicCheckLabel::ShownPicture()
{
    TLabelSettings &s = CurrentState();
    // The disabled picture wins over the hover picture, and an empty one falls through to the next
    // choice. The result may itself be empty, in which case BoxRect and Paint use the drawn box.
    if (!IsEnabledChain() && !s.DisabledPicture().Empty())
        return s.DisabledPicture();
    if (fHovered && !s.HoverPicture().Empty())
        return s.HoverPicture();
    return s.Picture();
}

TRect TAdvGraphicCheckLabel::BoxRect()
{
    const TPicture &p = ShownPicture();
    const int w = p.Empty() ? MulDiv(13, CurrentPPI(), 96) : p.Width();
    const int h = p.Empty() ? w : p.Height();
    // With a client height of 20 and a box of 13 the top is (20 - 13) / 2 = 3.
    return Bounds(0, (ClientHeight() - h) / 2, w, h);
}

void TAdvGraphicCheckLabel::Dispatch(TMessage &message)
{
    // The enabled state selects the picture and the text colour, so a change of it needs a
    // repaint.
    if (message.Msg == CM_ENABLEDCHANGED || message.Msg == CM_FONTCHANGED)
        Invalidate();
    TCustomControl::Dispatch(message);
}

bool TAdvGraphicCheckLabel::CanAutoSize(int &newWidth, int &newHeight)
{
    TLabelSettings &s = CurrentState();
    // The text is drawn in the state's font, so it must be measured in that one, not in the
    // control's Font.
    Canvas().SetFont(s.Font());
    const QString shown = ShownText();
    const TRect box = BoxRect();
    const int gap = MulDiv(4, CurrentPPI(), 96);
    // At 96 DPI a width of 120 with a 13 pixel box and a gap of 4 leaves 103 for the text. The
    // floor of 1 keeps the wrap width positive in a very narrow control.
    if (fMultiLine) {
        // the width is the caller's: the wrapped text decides the height
        TRect r = Rect(0, 0, std::max(1, Width() - box.Width() - gap), 0);
        // DT_CALCRECT only measures, growing r to the wrapped height. Empty text leaves r at
        // height 0, so the box alone decides.
        if (!shown.isEmpty())
            Canvas().TextRect(r, shown, (TextFlags() & ~unsigned(DT_VCENTER)) | DT_CALCRECT);
        newWidth = Width();
        newHeight = std::max(box.Height(), r.Height());
        return true;
    }
    const TSize text = Canvas().TextExtent(shown);
    // The gap counts only when there is text: a box of 13 and a text of 50 give 67, and no text
    // gives 13.
    newWidth = box.Width() + (shown.isEmpty() ? 0 : gap + text.cx);
    newHeight = std::max(box.Height(), text.cy);
    return true;
}

void TAdvGraphicCheckLabel::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    // Only a release over the box toggles; one over the text does not.
    if (button == mbLeft && Enabled() && BoxRect().Contains({x, y}))
        ToggleChecked();
}

void TAdvGraphicCheckLabel::MouseEnter()
{
    fHovered = true;
    Invalidate();
    TCustomControl::MouseEnter();
}

void TAdvGraphicCheckLabel::MouseLeave()
{
    fHovered = false;
    Invalidate();
    TCustomControl::MouseLeave();
}

void TAdvGraphicCheckLabel::KeyPress(QChar &key)
{
    // The base class goes first, so a handler there can change the key before it is tested.
    TCustomControl::KeyPress(key);
    if (key == u' ' || (key == u'\r' && !fReturnIsTab)) {
        ToggleChecked();
        // A null character marks the key as used. With ReturnIsTab set, Enter is left untouched
        // for others to handle.
        key = QChar();
    }
}

void TAdvGraphicCheckLabel::Paint()
{
    TCanvas &c = Canvas();
    const TRect all = ClientRect();
    if (!fTransparent) {
        FillSolid(c, all, Color());
    }
    const TRect box = BoxRect();
    TPicture &picture = ShownPicture();
    if (TGraphic *g = picture.Graphic(); g && !g->Empty()) {
        g->Draw(c, box, 255);
    } else {
        // No usable picture: a plain box is drawn, with a check mark when checked.
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(clWindow);
        c.Pen().SetStyle(psSolid);
        c.Pen().SetColor(IsEnabledChain() ? clWindowText : clGrayText);
        c.Rectangle(box);
        if (fChecked) {
            DrawCheckMark(c, box);
        }
    }
    TLabelSettings &s = CurrentState();
    // A clear brush keeps the text from painting a background over what lies behind it.
    c.Brush().SetStyle(bsClear);
    c.SetFont(s.Font());
    if (fHovered)
        c.Font().SetStyle(c.Font().Style() | s.HoverFontStyle());
    if (!IsEnabledChain())
        c.Font().SetColor(clGrayText);
    // The gap must equal the one in CanAutoSize, or an auto-sized label would cut its text or
    // leave spare room.
    TRect text = Rect(box.Right + MulDiv(4, CurrentPPI(), 96), all.Top, all.Right, all.Bottom);
    if (fMultiLine) {
        // a wrapped block is centred as a whole: DT_VCENTER only places single lines
        TRect block = Rect(0, 0, text.Width(), 0);
        c.TextRect(block, ShownText(), TextFlags() | DT_CALCRECT);
        text.Top += std::max(0, (text.Height() - block.Height()) / 2);
    }
    c.TextRect(text, ShownText(), TextFlags());
}

// --- GDI+ fill

namespace {

ARGB ToARGB(TColor color, int opacity)
{
    const QColor c = ToQColor(color);
    return MakeColor(std::clamp(opacity, 0, 255), c.red(), c.green(), c.blue());
}

void FillPart(TGPGraphics &g, const TGPGraphicsPath &path, const TGPRectF &r, TColor from, TColor to, int opacityFrom,
              int opacityTo, TGDIPGradient type)
{
    // No start colour means nothing is painted, while a missing end colour means a solid fill in
    // the start colour.
    if (from == clNone)
        return;
    if (type == gtSolid || to == clNone) {
        g.FillPath(TGPSolidBrush(ToARGB(from, opacityFrom)), path);
        return;
    }
    const LinearGradientMode mode = type == gtHorizontal      ? LinearGradientModeHorizontal
                                    : type == gtVertical      ? LinearGradientModeVertical
                                    : type == gtForwardDiagonal ? LinearGradientModeForwardDiagonal
                                                              : LinearGradientModeBackwardDiagonal;
    g.FillPath(TGPLinearGradientBrush(r, ToARGB(from, opacityFrom), ToARGB(to, opacityTo), mode), path);
}

} // namespace

namespace {

// The order is clockwise from the top left; the braces that build it rely on that order.
struct TCorners {
    bool tl, tr, br, bl;
};

// The rectangle with rounded corners where asked (a diameter of at most its size).
TGPGraphicsPath RoundedPath(const TGPRectF &r, float diameter, TCorners round)
{
    TGPGraphicsPath path;
    // The limit keeps neighbouring arcs from overlapping: a diameter of 20 on a 100 by 10
    // rectangle becomes 10.
    const float d = std::min({diameter, r.Width, r.Height});
    if (d <= 0 || !(round.tl || round.tr || round.br || round.bl)) {
        path.AddRectangle(r);
        return path;
    }
    const float x0 = r.X, y0 = r.Y, x1 = r.X + r.Width, y1 = r.Y + r.Height, q = d / 2;
    // clockwise from the top-left corner: each corner (an arc, or a point when square),
    // then the side to the next one
    struct Corner {
        bool round;
        TGPRectF box;
        float angle;
        TGPPointF start, end;
    };
    // Angles run clockwise from the right, so the top-left arc starts at 180 on the left edge and
    // ends at the top. With d = 10 at the origin it goes from (0, 5) to (5, 0). A square corner
    // has the same start and end.
    const Corner corners[] = {
        {round.tl, {x0, y0, d, d}, 180, round.tl ? TGPPointF{x0, y0 + q} : TGPPointF{x0, y0}, round.tl ? TGPPointF{x0 + q, y0} : TGPPointF{x0, y0}},
        {round.tr, {x1 - d, y0, d, d}, 270, round.tr ? TGPPointF{x1 - q, y0} : TGPPointF{x1, y0}, round.tr ? TGPPointF{x1, y0 + q} : TGPPointF{x1, y0}},
        {round.br, {x1 - d, y1 - d, d, d}, 0, round.br ? TGPPointF{x1, y1 - q} : TGPPointF{x1, y1}, round.br ? TGPPointF{x1 - q, y1} : TGPPointF{x1, y1}},
        {round.bl, {x0, y1 - d, d, d}, 90, round.bl ? TGPPointF{x0 + q, y1} : TGPPointF{x0, y1}, round.bl ? TGPPointF{x0, y1 - q} : TGPPointF{x0, y1}},
    };
    for (int i = 0; i < 4; ++i) {
        const Corner &c = corners[i];
        if (c.round)
            path.AddArc(c.box, c.angle, 90);
        // The modulo joins the last corner back to the first.
        path.AddLine(c.end, corners[(i + 1) % 4].start);
    }
    path.CloseFigure();
    return path;
}

TCorners CornersOf(TFillRoundingType type)
{
    return {type == rtBoth || type == rtTop || type == rtLeft, type == rtBoth || type == rtTop || type == rtRight,
            type == rtBoth || type == rtBottom || type == rtRight, type == rtBoth || type == rtBottom || type == rtLeft};
}

} // namespace

TGPGraphicsPath TGDIPFill::Outline(const TGPRectF &r) const
{
    // Rounding is a radius and RoundedPath takes a diameter.
    return RoundedPath(r, float(Rounding) * 2, CornersOf(RoundingType));
}

void TGDIPFill::Fill(TGPGraphics &g, const TGPRectF &r) const
{
    if (r.Width <= 0 || r.Height <= 0)
        return;
    const TGPGraphicsPath outline = Outline(r);
    if (ColorMirror == clNone) {
        FillPart(g, outline, r, Color, ColorTo, Opacity, OpacityTo, GradientType);
    } else {
        // each half keeps the corners of its own side, so no clip is needed
        const TCorners c = RoundingType == rtNone ? TCorners{} : CornersOf(RoundingType);
        const float d = float(Rounding) * 2;
        const TGPRectF top{r.X, r.Y, r.Width, r.Height / 2};
        // Taking the rest of the height, not a second half, makes the two parts add up to r.
        const TGPRectF bottom{r.X, r.Y + r.Height / 2, r.Width, r.Height - r.Height / 2};
        FillPart(g, RoundedPath(top, d, {c.tl, c.tr, false, false}), top, Color, ColorTo, Opacity, OpacityTo, GradientType);
        FillPart(g, RoundedPath(bottom, d, {false, false, c.br, c.bl}), bottom, ColorMirror, ColorMirrorTo, OpacityMirror,
                 OpacityMirrorTo, GradientMirrorType);
    }
    if (BorderColor != clNone && BorderWidth > 0) {
        // A pen is centred on its path, so the path moves in by half the width to keep the stroke
        // inside r. A border of 3 moves each side by 1.5 and takes 3 off the width and height.
        const float inset = BorderWidth / 2.0f;
        const TGPRectF inner{r.X + inset, r.Y + inset, r.Width - BorderWidth, r.Height - BorderWidth};
        g.DrawPath(TGPPen(ToARGB(BorderColor, BorderOpacity), float(BorderWidth)), Outline(inner));
    }
}

} // namespace vcl
