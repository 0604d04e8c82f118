/*
 * Implements form controls and makes them known by name for form files: a text label that reads
 * and writes numbers through its caption, a container panel with gradient, rounded corners,
 * opacity and an embedded grid, a panel that adds pictures, and a component that gives one set of
 * colours to several panels. Setters store a value, then repaint, realign or recreate the window,
 * depending on which code uses that value. Paint hands its canvas to PaintOn, where the drawing is
 * done. Panel and styler point at each other, so they are joined through SetStyler, and either
 * destructor undoes the link. RegisterControlsClasses publishes properties and classes, and does
 * its work once.
 */
#include "controls/Outils.h"
#include "controls/Outils.FondScroll.h"
#include "controls/VivuRivizo.ToolButton.h"
#include "controls/VivuRivizo.ComboBox.h"
#include "controls/Didar.ZELDirectoryEdit.h"
#include "controls/Didar.ZELFileNameEdit.h"
#include "controls/SplashSynchro.h"

#include "controls/Didar.ZELButton.h"
#include "controls/Didar.ZELPopupTitleBar.h"
#include "controls/Didar.ZELStyleManager.h"
#include "controls/Didar.ZELToggleSwitch.h"
#include "controls/PersoAppStyler.h"
#include "controls/VivuRivizo.CheckBox.h"
#include "controls/VivuRivizo.GroupBox.h"
#include "controls/VivuRivizo.h"
#include "foundation/GlobalFenetres.h"
#include "foundation/GlobalTextes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/DrawText.h"
#include "platform/vcl/StandardClasses.h"
#include "richcontrols/Didar.Classes.h"

#include <cmath>

using namespace vcl;

namespace {

// Design-time message: the panel draws the grid's tab-order marks.
constexpr UINT kMsgDessinerOrdreTab = 1281;

bool Designing(const rtl::TComponent *c) { return c->HasState(rtl::csDesigning); }

// A setter whose follow-up is a repaint: nothing when the value is unchanged.
template <class T> void StoreAndRepaint(TControl &control, T &field, T value)
{
    if (field == value)
        return;
    field = value;
    control.Invalidate();
}

} // namespace

// --- TZoneTexte

TZoneTexte::TZoneTexte(rtl::TComponent *owner) : TCustomControl(owner)
{
    // The position stays as it is; only the default size of 185 by 41 is imposed.
    SetBounds(Left(), Top(), 185, 41);
    SetControlStyle(ControlStyle() | csNoStdEvents | csNeedsBorderPaint);
    SetParentBackground(true);
    Padding().SetBounds(0, 0, 0, 0);
}

void TZoneTexte::SetAlignment(TAlignment v) { StoreAndRepaint(*this, fAlignment, v); }

void TZoneTexte::SetBorderWidth(int v)
{
    fBorderWidth = v;
    Invalidate();
}

void TZoneTexte::SetBorderStyle(TBorderStyle v)
{
    if (fBorderStyle == v)
        return;
    // The border is a window style chosen in CreateParams, so a repaint would not show the change:
    // the window has to be created again.
    fBorderStyle = v;
    RecreateWnd();
}

void TZoneTexte::SetLayout(TTextLayout v) { StoreAndRepaint(*this, fLayout, v); }

void TZoneTexte::SetSign(bool v) { StoreAndRepaint(*this, fSign, v); }

void TZoneTexte::SetTransparent(bool v) { StoreAndRepaint(*this, fTransparent, v); }

void TZoneTexte::SetWordWrap(bool v)
{
    if (fWordWrap == v)
        return;
    // Wrapping changes the measured text size, so the bounds are worked out again before the
    // repaint.
    fWordWrap = v;
    AdjustBounds();
    Invalidate();
}

void TZoneTexte::SetCtl3D(bool v)
{
    if (fCtl3D == v)
        return;
    fCtl3D = v;
    // The message comes back to Dispatch below, which recreates the window only if there is a
    // border for the 3D look to act on.
    Perform(CM_CTL3DCHANGED);
}

// Callers pass "value > 0", so zero gets no sign and a negative number keeps the minus its
// formatter wrote. With fSign set, 12 becomes "+12" while 0 stays "0".
QString TZoneTexte::Signed(const QString &text, bool positive) const
{
    return fSign && positive ? QStringLiteral("+") + text : text;
}

// The caption is the only store for the number: it is parsed on each read, after the thousands
// separators are removed, and text that is not a number gives zero. A value therefore reads back
// with no more digits than fFormatValue let through.
rtl::Currency TZoneTexte::AsCurrency() const
{
    return rtl::StrToCurrDef(SupprimerSeparateurMilliers(Caption()), rtl::Currency{});
}

void TZoneTexte::SetAsCurrency(rtl::Currency v)
{
    SetCaption(Signed(rtl::FormatCurr(fFormatValue, v), v > rtl::Currency{}));
}

double TZoneTexte::AsFloat() const { return rtl::StrToFloatDef(SupprimerSeparateurMilliers(Caption()), 0); }

void TZoneTexte::SetAsFloat(double v) { SetCaption(Signed(rtl::FormatFloat(fFormatValue, v), v > 0)); }

int TZoneTexte::AsInteger() const { return rtl::StrToIntDef(SupprimerSeparateurMilliers(Caption()), 0); }

// Integers are written with plain digits and do not go through fFormatValue, unlike the currency
// and float setters.
void TZoneTexte::SetAsInteger(int v) { SetCaption(Signed(QString::number(v), v > 0)); }

void TZoneTexte::Loaded()
{
    TCustomControl::Loaded();
    // AutoSizeBounds refuses to measure while the form is loading, so the size is caught up here,
    // once the inherited Loaded has ended that state. In the designer the stored bounds are kept.
    if (!Designing(this))
        AdjustBounds();
}

void TZoneTexte::CreateParams(TCreateParams &params)
{
    TCustomControl::CreateParams(params);
    if (fBorderStyle == bsSingleBorder) {
        params.Style |= WS_BORDER;
        // The 3D look swaps the thin border for a sunken client edge; leaving both styles on would
        // draw two frames.
        if (fCtl3D) {
            params.Style &= ~DWORD(WS_BORDER);
            params.ExStyle |= WS_EX_CLIENTEDGE;
        }
    }
    // Without these class styles Windows no longer invalidates the whole window when its size
    // changes, which is why Resize has to call Invalidate itself.
    params.ClassStyle &= ~DWORD(CS_HREDRAW | CS_VREDRAW);
    // Composited painting buffers the window together with its children and so reduces flicker; it
    // is left off in the designer.
    if (!Designing(this))
        params.ExStyle |= WS_EX_COMPOSITED;
}

void TZoneTexte::Paint() { PaintOn(Canvas()); }

void TZoneTexte::PaintOn(TCanvas &canvas)
{
    TRect r = ClientRect();
    // The fill covers the whole client area before the border inset is taken off, and it happens
    // even when the caption is empty.
    if (!fTransparent) {
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(Color());
        canvas.FillRect(r);
    }
    r.Inflate(-fBorderWidth, -fBorderWidth);
    const QString text = Caption();
    if (text.isEmpty())
        return;
    canvas.Brush().SetStyle(bsClear);
    canvas.SetFont(Font());
    r.Left += 1;
    r.Right -= 1;
    // DrawText obeys the vertical flags only together with DT_SINGLELINE, so fLayout takes effect
    // in the unwrapped branch alone.
    unsigned flags = fAlignment == taRightJustify ? DT_RIGHT : fAlignment == taCenter ? DT_CENTER : DT_LEFT;
    if (fLayout == tlCenter)
        flags |= DT_VCENTER;
    else if (fLayout == tlBottom)
        flags |= DT_BOTTOM;
    if (fWordWrap) {
        // The first pass only measures and shrinks r to the text; the offset then centres that
        // block both ways, and fAlignment merely places the lines inside it. In a client 185 wide,
        // a left-aligned block spanning 1 to 81 moves by (185 - 81) / 2 = 52 and ends up at 53 to
        // 133.
        canvas.TextRect(r, text, flags | DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        r.Offset((ClientWidth() - r.Right) / 2, (ClientHeight() - r.Bottom) / 2);
        canvas.TextRect(r, text, flags | DT_WORDBREAK | DT_NOPREFIX | DT_NOCLIP);
    } else {
        // DT_NOPREFIX makes an ampersand print as itself, and DT_NOCLIP lets text that is too long
        // run past the inset rectangle.
        canvas.TextRect(r, text, flags | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    }
}

void TZoneTexte::AdjustSize() { AdjustBounds(); }

// Computes the bounds that fit the caption without applying them. It returns false and leaves the
// argument untouched while the form is being read or loaded, or when AutoSize is off.
bool TZoneTexte::AutoSizeBounds(TRect &bounds)
{
    if (HasState(rtl::csReading) || HasState(rtl::csLoading) || !AutoSize())
        return false;
    // measured on an information context: no window is needed to know the text's size
    TInfoDC dc;
    TFont font;
    font.Assign(Font());
    SelectFont(&dc, font);
    TRect r;
    if (fWordWrap) {
        // The present width is the limit at which lines break; the height starts at 0 and is
        // filled in by the measurement.
        r = Rect(0, 0, Width(), 0);
        DrawTextW(&dc, Caption(), r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    } else {
        DrawTextW(&dc, Caption(), r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    }
    // A text of 60 by 13 with a border width of 2 and no padding gives 60 + 4 + 1 = 65 wide and 13
    // + 4 = 17 high.
    const int width = r.Width() + 2 * fBorderWidth + Padding().Left() + Padding().Right() + 1;
    const int height = r.Height() + 2 * fBorderWidth + Padding().Top() + Padding().Bottom();
    int left = Left();
    // Right-aligned text keeps its right edge in place and grows to the left: at Left 100 and
    // width 80, a new width of 60 moves Left to 120, and the edge stays at 180.
    if (fAlignment == taRightJustify)
        left += Width() - width;
    bounds = Bounds(left, Top(), width, height);
    return true;
}

void TZoneTexte::AdjustBounds()
{
    if (TRect bounds; AutoSizeBounds(bounds))
        SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
}

void TZoneTexte::Resize()
{
    TCustomControl::Resize();
    Invalidate();
}

void TZoneTexte::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case CM_ENABLEDCHANGED:
        TCustomControl::Dispatch(m);
        // Greying overwrites the font's own colour, so that colour is kept in fOldFondColor and
        // put back on enabling. A colour assigned while the control is disabled is replaced at
        // that moment.
        if (!Enabled()) {
            fOldFondColor = Font().Color();
            Font().SetColor(clGray);
        } else {
            Font().SetColor(fOldFondColor);
        }
        return;
    case CM_TEXTCHANGED:
        // A new text may measure exactly like the old one, in which case the bounds do not change;
        // the explicit repaint makes sure it still appears.
        Invalidate();
        AdjustBounds();
        return;
    case CM_BORDERCHANGED:
        TCustomControl::Dispatch(m);
        Invalidate();
        return;
    case CM_CTL3DCHANGED:
        // CreateParams looks at fCtl3D only for a single border, so without one there is no window
        // style to renew.
        if (fBorderStyle == bsSingleBorder)
            RecreateWnd();
        TCustomControl::Dispatch(m);
        return;
    default:
        TCustomControl::Dispatch(m);
    }
}

// --- free routines

TRoundSides RoundCornersToSides(TGPRoundCorners c)
{
    // Only exact combinations have a side name. A single corner, three corners, a diagonal pair or
    // an empty set all give rsNone, so converting to sides and back can lose corners: rcTopLeft
    // alone comes back as the empty set.
    if (c == AllRoundCorners())
        return rsBoth;
    if (c == (rcTopLeft | rcTopRight))
        return rsTop;
    if (c == (rcBottomLeft | rcBottomRight))
        return rsBottom;
    if (c == (rcTopLeft | rcBottomLeft))
        return rsLeft;
    if (c == (rcTopRight | rcBottomRight))
        return rsRight;
    return rsNone;
}

TGPRoundCorners RoundSidesToCorners(TRoundSides s)
{
    // The reverse of RoundCornersToSides; rsNone and values outside the enumeration give no
    // rounded corner.
    switch (s) {
    case rsTop: return rcTopLeft | rcTopRight;
    case rsBottom: return rcBottomLeft | rcBottomRight;
    case rsBoth: return AllRoundCorners();
    case rsLeft: return rcTopLeft | rcBottomLeft;
    case rsRight: return rcTopRight | rcBottomRight;
    default: return {};
    }
}

void TileBitmap(HDC dc, int width, int height, const TBitmap &bitmap)
{
    const int w = bitmap.Width(), h = bitmap.Height();
    // The size test also protects the loops below, which advance by w and h and would never end
    // with a step of 0.
    if (bitmap.Empty() || w <= 0 || h <= 0)
        return;
    // Tiles are drawn whole, so the last row and column may run past the given size: a bitmap 30
    // wide over 100 is drawn at 0, 30, 60 and 90 and reaches 120. The device context has to clip
    // the excess.
    for (int y = 0; y < height; y += h)
        for (int x = 0; x < width; x += w)
            DrawImage(dc, Bounds(x, y, w, h), bitmap.Image(), bitmap.Image().rect());
}

// --- TFond

TFond::TFond(rtl::TComponent *owner) : TCustomControl(owner), fVirtualGrid(std::make_unique<TZELVirtualGrid>(this))
{
    SetParentBackground(false);
    SetBounds(Left(), Top(), 185, 41);
    SetControlStyle(ControlStyle() | csAcceptsControls);
}

TFond::~TFond()
{
    // Leaves the styler's list first; otherwise its next Changed would write to a destroyed panel.
    SetStyler(nullptr);
    // reset() clears the pointer before it deletes the grid, so an alignment or control-list
    // message raised during the deletion finds null in AlignControls and Dispatch and passes the
    // grid by.
    fVirtualGrid.reset();
}

void TFond::SetAdjust(int index, int v)
{
    // Masks the index into the four entries, which stand for left, top, right and bottom in that
    // order; 5, for instance, addresses entry 1.
    index &= 3;
    if (fAdjust[index] == v)
        return;
    fAdjust[index] = v;
    RecreateWnd();
    // AdjustClientRect reads these margins, so the children have to be laid out again.
    Realign();
}

void TFond::SetAlignment(TAlignment v) { StoreAndRepaint(*this, fAlignment, v); }

void TFond::SetAlignmentV(TAlignmentV v) { StoreAndRepaint(*this, fAlignmentV, v); }

// Turning the option on fits the height at once; turning it off leaves the height last reached.
// SetAutoSizeWidth works the same way.
void TFond::SetAutoSizeHeight(bool v)
{
    fAutoSizeHeight = v;
    if (v)
        AdjustHeightSize();
}

void TFond::SetAutoSizeWidth(bool v)
{
    fAutoSizeWidth = v;
    if (v)
        AdjustWidthSize();
}

void TFond::SetBorderColor(TColor v) { StoreAndRepaint(*this, fBorderColor, v); }

void TFond::SetBorderEdges(TBevelEdges v)
{
    fBorderEdges = v;
    Invalidate();
}

void TFond::SetBorderWidth(int v)
{
    // A negative width is stored as 0. The border also narrows the area given to children, so a
    // repaint alone would leave them in their old places.
    fBorderWidth = std::max(0, v);
    Realign();
    Invalidate();
}

void TFond::SetColorCenter(bool v)
{
    fColorCenter = v;
    Invalidate();
}

void TFond::SetColorStep(int v)
{
    fColorStep = v;
    Invalidate();
}

void TFond::SetColorDirection(TFillDirection v) { StoreAndRepaint(*this, fColorDirection, v); }

void TFond::SetColorTo(TColor v) { StoreAndRepaint(*this, fColorTo, v); }

void TFond::SetOpacite(int v)
{
    // Opacity is a percentage, so 130 is stored as 100. Below 100 the parent's background has to
    // be painted under the panel, since PaintOn blends over whatever is already there.
    fOpacite = std::clamp(v, 0, 100);
    SetParentBackground(fOpacite < 100);
    Invalidate();
}

// Keeps both ends of the link in step: fStyler here and the panel's entry in the styler's list.
// Passing null only unlinks, and the panel keeps its current colours.
void TFond::SetStyler(TFondStyler *styler)
{
    if (!styler) {
        if (fStyler)
            fStyler->RemoveFond(this);
        fStyler = nullptr;
        return;
    }
    if (fStyler && fStyler != styler)
        fStyler->RemoveFond(this);
    // RemoveFond takes out a single entry, so a panel must not be listed twice; assigning the same
    // styler again adds nothing but does reapply its colours.
    if (!styler->Fonds().contains(this))
        styler->AddFond(this);
    fStyler = styler;
    // Gives the new panel its colours at once. The call also runs the styler's OnChange and
    // refreshes its other panels, and it is skipped for a panel being destroyed.
    if (!HasState(rtl::csDestroying))
        styler->Changed();
}

void TFond::SetWordWrap(bool v) { StoreAndRepaint(*this, fWordWrap, v); }

void TFond::SetRoundRadius(int v)
{
    fRoundRadius = std::max(0, v);
    Invalidate();
}

void TFond::SetBorderDashStyle(int v) { StoreAndRepaint(*this, fBorderDashStyle, v); }

void TFond::SetColorCoinArrondi(TColor v) { StoreAndRepaint(*this, fColorCoinArrondi, v); }

void TFond::SetVirtualGrid(const TZELVirtualGrid &grid)
{
    // The panel's own grid object stays in place and receives the settings, so pointers to it
    // handed out earlier remain valid.
    fVirtualGrid->Assign(&grid);
    fVirtualGrid->Changed(true);
}

void TFond::SetRoundCorners(TGPRoundCorners v) { StoreAndRepaint(*this, fRoundCorners, v); }

// canAutoSize receives the current size and may change both numbers, but only the dimension chosen
// by largeur is applied. If it returns false, nothing moves.
void AppliquerTailleAuto(vcl::TControl &control, bool largeur, const std::function<bool(int &, int &)> &canAutoSize)
{
    int w = control.Width(), h = control.Height();
    if (!canAutoSize(w, h))
        return;
    if (largeur)
        control.SetWidth(w);
    else
        control.SetHeight(h);
    // A new size can shift the siblings aligned around this control, so the parent lays out its
    // children again.
    if (control.Parent())
        control.Parent()->Realign();
}

void TFond::AdjustHeightSize()
{
    AppliquerTailleAuto(*this, false, [this](int &w, int &h) { return CanAutoSize(w, h); });
}

void TFond::AdjustWidthSize()
{
    AppliquerTailleAuto(*this, true, [this](int &w, int &h) { return CanAutoSize(w, h); });
}

// Sets the area that aligned children may fill. If the inherited step leaves 0 to 185
// horizontally, a border of 2 and left and right margins of 5 reduce it to 7 to 178. The sign of a
// margin is dropped, so -5 insets as much as 5.
void TFond::AdjustClientRect(TRect &rect)
{
    TCustomControl::AdjustClientRect(rect);
    rect.Inflate(-fBorderWidth, -fBorderWidth);
    rect.Left += std::abs(fAdjust[0]);
    rect.Top += std::abs(fAdjust[1]);
    rect.Right -= std::abs(fAdjust[2]);
    rect.Bottom -= std::abs(fAdjust[3]);
}

void TFond::AlignControls(TControl *control, TRect &rect)
{
    // the grid goes first when the control is destroyed
    if (fVirtualGrid)
        fVirtualGrid->BeforeOwnerAlign(control);
    // The grid is called on both sides of the inherited alignment: before it with the control
    // concerned, and after it with the rectangle that the aligned children have left.
    TCustomControl::AlignControls(control, rect);
    if (fVirtualGrid)
        fVirtualGrid->AfterOwnerAlign(control, rect);
    // Fitting the size needs the children in their aligned places, and centring needs the panel's
    // final size, hence this order.
    if (AutoSize() || fAutoSizeWidth || fAutoSizeHeight)
        AdjustSize();
    if (fAlignCenter)
        CenterSingleChild();
}

void TFond::AdjustSize()
{
    TCustomControl::AdjustSize();
    if (fAutoSizeHeight)
        AdjustHeightSize();
    if (fAutoSizeWidth)
        AdjustWidthSize();
}

void TFond::Resize()
{
    TCustomControl::Resize();
    if (fAutoSizeHeight)
        AdjustHeightSize();
    if (fAutoSizeWidth)
        AdjustWidthSize();
    CenterSingleChild();
}

void TFond::CenterSingleChild()
{
    // The designer centres a child only when it is alone. At run time the panel may hold more, as
    // long as exactly one is visible and unaligned: with one child docked at the top, one hidden
    // and one free, the free one is centred.
    if (fAlignCenter && (ControlCount() == 1 || (ControlCount() > 1 && !Designing(this)))) {
        TControl *single = nullptr;
        int count = 0;
        for (int i = 0; i < ControlCount(); ++i) {
            TControl *c = Controls(i);
            if (c->Visible() && c->Align() == alNone) {
                single = c;
                ++count;
            }
        }
        // With no free child or several of them, none is moved. The last argument passes the
        // direction on: 1 for acVert, 2 for acHorz, 0 for both.
        if (count == 1)
            CentrerControle(this, single, fAlignCenterType == acVert ? 1 : fAlignCenterType == acHorz ? 2 : 0);
    }
    // Stands outside the test because Resize counts on it for the repaint, even when nothing is to
    // be centred.
    Invalidate();
}

void TFond::ChangeScale(int m, int d, bool isDpiChange)
{
    TCustomControl::ChangeScale(m, d, isDpiChange);
    if (fVirtualGrid->Active())
        fVirtualGrid->ChangeScale(m, d);
}

void TFond::Loaded()
{
    TCustomControl::Loaded();
    if (fVirtualGrid->Active())
        fVirtualGrid->Loaded();
}

void TFond::CreateParams(TCreateParams &params)
{
    TCustomControl::CreateParams(params);
    // The gradient, the rounded corners and the caption depend on the full size, so a partial
    // repaint by Windows would not do; Resize invalidates everything through CenterSingleChild.
    params.ClassStyle &= ~DWORD(CS_HREDRAW | CS_VREDRAW);
    if (!Designing(this))
        params.ExStyle |= WS_EX_COMPOSITED;
}

void TFond::DefineProperties(TFiler &filer)
{
    // AlignCenter is read by hand because a form may give it either as a Boolean or as an
    // alignment kind. True means centred both ways, acVert and acHorz switch centring on in one
    // direction, and anything else raises a read error.
    filer.DefineProperty(QStringLiteral("AlignCenter"), [this](const TFormValue &value) {
        if (!value.IsIdent())
            throw rtl::EReadError(QStringLiteral("valeur %1 incorrecte").arg(value.ToText()));
        const QString ident = std::get<TFormIdent>(value.Data).Name;
        static const struct {
            const char *name;
            bool centre;
            TAlignCenter type;
        } kValues[] = {{"True", true, acBoth}, {"False", false, acBoth}, {"acBoth", true, acBoth},
                       {"acVert", true, acVert}, {"acHorz", true, acHorz}};
        for (const auto &v : kValues)
            if (ident.compare(QLatin1String(v.name), Qt::CaseInsensitive) == 0) {
                fAlignCenter = v.centre;
                // False only switches centring off and keeps the kind already stored, whereas True
                // replaces that kind with acBoth.
                if (v.centre)
                    fAlignCenterType = v.type;
                return;
            }
        throw rtl::EReadError(QStringLiteral("valeur %1 incorrecte").arg(value.ToText()));
    });
}

void TFond::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case CM_TEXTCHANGED:
        Invalidate();
        return;
    case CM_VISIBLECHANGED: {
        TCustomControl::Dispatch(m);
        // Showing or hiding this panel changes how many free children its parent counts, so a
        // centring parent is made to run its Resize again. The inherited handling comes first.
        if (auto *parent = dynamic_cast<TFond *>(Parent()); parent && parent->fAlignCenter)
            parent->Resize();
        return;
    }
    case CM_CONTROLLISTCHANGING:
        TCustomControl::Dispatch(m);
        if (fVirtualGrid)
            fVirtualGrid->ControlListChanging(reinterpret_cast<TControl *>(m.WParam), m.LParam != 0);
        return;
    case kMsgDessinerOrdreTab:
        // the marks are drawn by Paint itself: a window paints only in its paint event
        m.Result = 0;
        return;
    default:
        TCustomControl::Dispatch(m);
    }
}

void TFond::Paint() { PaintOn(Canvas()); }

// Draws the background, shared by the opaque and the translucent path. It leaves the painter open:
// the caller has to call Done, and may draw the caption and border before that.
void TFond::PaintSurface(TCanvas &canvas, TGPPanelPainter &painter)
{
    painter.Init();
    painter.Start(canvas, ClientRect());
    painter.Radius = float(fRoundRadius);
    painter.Corners = fRoundCorners;
    painter.CornerColor = fColorCoinArrondi;
    painter.BorderWidth = float(fBorderWidth);
    painter.BorderColor = fBorderColor;
    painter.DashStyle = std::uint8_t(fBorderDashStyle);
    // With an active grid the panel's colour goes to the brush used for drawing the grid, and the
    // gradient settings below are not reached.
    if (fVirtualGrid->Active()) {
        painter.Color = clNone;
        painter.FillBackground();
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(Color());
        fVirtualGrid->DrawGrid(canvas, ClientRect(), Designing(this));
        return;
    }
    painter.Color = Color();
    // Without a second colour, or with one equal to the first, the fill stays plain.
    if (fColorTo != clNone && fColorTo != Color()) {
        // Two gradient modes serve four directions: the reversed ones swap the start and end
        // colours instead of using a mode of their own.
        switch (fColorDirection) {
        case fdTopToBottom: painter.ColorTo = fColorTo; painter.GradientMode = 2; break;
        case fdBottomToTop: painter.Color = fColorTo; painter.ColorTo = Color(); painter.GradientMode = 2; break;
        case fdLeftToRight: painter.ColorTo = fColorTo; painter.GradientMode = 1; break;
        case fdRightToLeft: painter.Color = fColorTo; painter.ColorTo = Color(); painter.GradientMode = 1; break;
        }
    }
    painter.FillBackground();
}

void TFond::PaintOn(TCanvas &canvas)
{
    // At 0 the panel draws neither background nor caption.
    if (fOpacite <= 0)
        return;
    const bool tabOrder = Designing(this) && fVirtualGrid->Active();
    if (fOpacite < 100) {
        const int w = Width(), h = Height();
        if (w <= 0 || h <= 0)
            return;
        // the panel's look on a clear surface, blended over what lies under it; pixels
        // it leaves clear keep what was there, as a copy of the canvas would
        QImage surface = CreateBitmap32(w, h);
        TMemoryDC memory(&surface);
        {
            // The inner block ends the painter first and then the canvas, in reverse order of
            // declaration, so both have finished with the surface before it is blended.
            TCanvas offscreen(&memory);
            TGPPanelPainter painter;
            PaintSurface(offscreen, painter);
            painter.Done();
        }
        BLENDFUNCTION blend;
        // Turns the percentage into a byte, rounding down: 50 gives 127 and 99 gives 252. It
        // applies on top of the alpha each pixel already carries.
        blend.SourceConstantAlpha = std::uint8_t(int(std::trunc(fOpacite / 100.0 * 255)));
        blend.AlphaFormat = AC_SRC_ALPHA;
        AlphaBlend(canvas.Handle(), 0, 0, w, h, &memory, 0, 0, w, h, blend);
        canvas.Refresh();
        // The caption and the tab-order marks go on after the blend, so they keep their full
        // strength however faint the panel is.
        PaintCaption(canvas);
        if (tabOrder)
            fVirtualGrid->DrawTabOrder(canvas);
        return;
    }
    TGPPanelPainter painter;
    PaintSurface(canvas, painter);
    PaintCaption(canvas);
    if (tabOrder)
        fVirtualGrid->DrawTabOrder(canvas);
    // Drawn last so that the border lies over the background, the caption and the marks.
    painter.DrawBorder();
    painter.Done();
}

void TFond::PaintCaption(TCanvas &canvas)
{
    const QString text = Caption();
    if (text.isEmpty())
        return;
    canvas.Brush().SetStyle(bsClear);
    canvas.SetFont(Font());
    const TRect client = ClientRect();
    const int cw = client.Width(), ch = client.Height();
    if (fWordWrap) {
        TRect m = client;
        // Measures the wrapped text and shrinks m to it. As m starts at the client's corner, the
        // offsets computed next are the block's final position, and the horizontal flag only
        // aligns the lines inside it.
        canvas.TextRect(m, text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        const int tw = m.Width(), th = m.Height();
        const int dy = fAlignmentV == avTop ? 2 : fAlignmentV == avCenter ? (ch - th) / 2 : ch - th - 2;
        unsigned flags = DT_WORDBREAK | DT_NOPREFIX;
        int dx = 2;
        if (fAlignment == taCenter) {
            dx = (cw - tw) / 2;
            flags |= DT_CENTER;
        } else if (fAlignment == taRightJustify) {
            dx = cw - tw - 2;
            flags |= DT_RIGHT;
        }
        m.Offset(dx, dy);
        canvas.TextRect(m, text, flags);
        return;
    }
    const TSize size = canvas.TextExtent(text);
    // Text at an edge keeps 2 pixels of margin. In a client of 185 by 41, a text of 60 by 13 goes
    // to x = 2, 62 or 123 for left, centre and right, and to y = 2, 14 or 26 for top, centre and
    // bottom.
    const int y = fAlignmentV == avTop ? 2 : fAlignmentV == avCenter ? (ch - size.cy) / 2 : ch - size.cy - 2;
    const int x = fAlignment == taLeftJustify ? 2 : fAlignment == taRightJustify ? cw - size.cx - 2 : (cw - size.cx) / 2;
    canvas.TextRect(client, x, y, text);
}

// --- TFondImage

TFondImage::TFondImage(rtl::TComponent *owner) : TFond(owner)
{
    // Both graphics report their own changes, which is why SetBitmap and SetPicture only assign
    // and do not repaint.
    fBitmap.OnChange = [this](TGraphic &) { PictureChanged(); };
    fPicture.OnChange = [this](TPicture &) { PictureChanged(); };
}

void TFondImage::PictureChanged()
{
    // A picture can change before the window exists, for instance while a form loads, and then
    // there is nothing to redraw. Child windows are included because they may show this panel's
    // background.
    if (HandleAllocated())
        RedrawWindow(Handle(), nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TFondImage::SetBitmap(const TBitmap &bitmap) { fBitmap.Assign(bitmap); }

void TFondImage::SetPicture(const TPicture &picture) { fPicture.Assign(picture); }

void TFondImage::SetPictureAlign(TPictureAlign v) { StoreAndRepaint(*this, fPictureAlign, v); }

void TFondImage::Dispatch(TMessage &m)
{
    // The tiles will cover the whole panel, so erasing first would only cause flicker.
    if (m.Msg == WM_ERASEBKGND && !fBitmap.Empty()) {
        m.Result = 0;
        return;
    }
    TFond::Dispatch(m);
}

void TFondImage::PaintOn(TCanvas &canvas)
{
    // The layers go from back to front: panel with its caption, tiled bitmap, then picture. The
    // bitmap therefore covers the caption, and both images are still drawn when the panel's
    // opacity is 0.
    TFond::PaintOn(canvas);
    const int W = Width(), H = Height();
    if (!fBitmap.Empty())
        TileBitmap(canvas.Handle(), W, H, fBitmap);
    const TGraphic *g = fPicture.Graphic();
    if (!g || g->Empty())
        return;
    const int w = g->Width(), h = g->Height();
    // a zero-sized picture or panel has nothing to show, and the ratios below would divide by 0
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return;
    const auto natural = [&](int x, int y) { canvas.Draw(x, y, *g); };
    // Fits the whole picture inside the panel from its top left corner, letting the tighter
    // dimension decide; small pictures are enlarged. A picture of 400 by 200 in a panel of 100 by
    // 100 has ratios 4 and 2, so it is drawn 100 wide and 200 / 4 = 50 high.
    const auto aspect = [&] {
        const double rw = double(w) / W, rh = double(h) / H;
        if (rw > rh)
            canvas.StretchDraw(Rect(0, 0, W, int(std::trunc(h / rw))), *g);
        else
            canvas.StretchDraw(Rect(0, 0, int(std::trunc(w / rh)), H), *g);
    };
    switch (fPictureAlign) {
    case paTopLeft: natural(0, 0); break;
    // The max keeps an oversized picture at coordinate 0, so its left or top part stays visible
    // instead of being pushed outside; the other corner and centre cases do the same.
    case paTopRight: natural(std::max(0, W - w), 0); break;
    case paBottomLeft: natural(0, std::max(0, H - h)); break;
    case paBottomRight: natural(std::max(0, W - w), std::max(0, H - h)); break;
    case paCenter: natural(std::max(0, W - w) / 2, std::max(0, H - h) / 2); break;
    case paTiled: {
        // rows overlap by one pixel; a picture one pixel high still moves down one row
        const int step = std::max(1, h - 1);
        for (int y = 0; y < H; y += step)
            for (int x = 0; x < W; x += w)
                natural(x, y);
        break;
    }
    case paStretched: canvas.StretchDraw(Rect(0, 0, W, H), *g); break;
    case paStretchedWithAspectRatio: aspect(); break;
    // Each dimension is limited on its own and never enlarged, so proportions can change: 300 by
    // 20 in a panel of 100 by 50 becomes 100 by 20.
    case paShrink: canvas.StretchDraw(Rect(0, 0, std::min(w, W), std::min(h, H)), *g); break;
    case paShrinkWithAspectRatio:
        // A picture that already fits keeps its natural size, because aspect() would enlarge it.
        if (w <= W && h <= H)
            natural(0, 0);
        else
            aspect();
        break;
    case paFullWithAspectRatio: {
        // Covers the panel completely and lets the excess run off the right or the bottom. For 400
        // by 200 in 100 by 100 the ratio 2 exceeds the panel's 1, so the height is filled and the
        // width becomes 200.
        const double r = double(w) / h;
        if (double(W) / H > r)
            canvas.StretchDraw(Rect(0, 0, W, int(std::trunc(W / r))), *g);
        else
            canvas.StretchDraw(Rect(0, 0, int(std::trunc(H * r)), H), *g);
        break;
    }
    }
}

// --- TFondStyler

TFondStyler::TFondStyler(rtl::TComponent *owner) : rtl::TComponent(owner) {}

TFondStyler::~TFondStyler()
{
    // panels outliving their styler keep their colours and forget it
    for (TFond *fond : std::exchange(fFondList, {}))
        fond->fStyler = nullptr;
}

// Does not look for duplicates and does not set the panel's own pointer; SetStyler takes care of
// both, so panels should be attached through it.
void TFondStyler::AddFond(TFond *fond)
{
    if (fond)
        fFondList.append(fond);
}

void TFondStyler::RemoveFond(TFond *fond) { fFondList.removeOne(fond); }

void TFondStyler::Changed()
{
    // The handler runs before the colours are read, so whatever it changes in them is what the
    // panels receive.
    if (OnChange)
        OnChange(this);
    // Walks over a copy, so the loop holds even if a panel joins or leaves the list while its
    // setters run.
    for (TFond *fond : QList<TFond *>(fFondList)) {
        fond->SetColor(fColor);
        fond->SetColorTo(fColorTo);
        fond->SetColorCenter(fColorCenter);
        fond->SetColorDirection(fColorDirection);
        fond->SetOpacite(fOpacite);
    }
}

// --- form files

namespace {

// Accepts two forms: a string on the property itself, naming a resource to load, or binary content
// under "Data". Anything else, including a null bitmap pointer, raises a read error.
void ReadBitmap(const QVariant &current, const QString &subPath, const TFormValue &value)
{
    auto *bitmap = current.value<TBitmap *>();
    if (!bitmap)
        throw rtl::EReadError(QStringLiteral("valeur %1 incorrecte").arg(value.ToText()));
    if (subPath.isEmpty() && value.IsString()) {
        bitmap->LoadFromResourceName(std::get<QString>(value.Data));
        return;
    }
    if (subPath.compare(u"Data", Qt::CaseInsensitive) != 0 || !value.IsBinary())
        throw rtl::EReadError(QStringLiteral("valeur %1 incorrecte").arg(value.ToText()));
    // Works on a copy because the prefix may have to be cut off. Content that already begins with
    // "BM" is passed on whole, and empty content leaves the bitmap as it was.
    QByteArray bytes = std::get<QByteArray>(value.Data);
    if (bytes.isEmpty())
        return;
    // a bitmap's bytes are preceded by their 32-bit length
    if (!bytes.startsWith("BM") && bytes.size() >= 4)
        bytes.remove(0, 4);
    bitmap->LoadFromData(bytes);
}

} // namespace

void RegisterControlsClasses()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so a call that comes back here during registration returns at
    // once instead of repeating it. The flag has no lock, so first calls must not come from two
    // threads together.
    done = true;
    RegisterStandardClasses();
    RegisterVirtualGridClasses();
    RegisterDidarClasses();

    // These tables pair each value with the spelling used in form files, so renaming a string
    // stops existing forms from being read. They are static and stay valid after this function
    // returns.
    static constexpr TIdentMapEntry kBevelKinds[] = {{bkNone, "bkNone"}, {bkTile, "bkTile"}, {bkSoft, "bkSoft"},
                                                     {bkFlat, "bkFlat"}};
    static constexpr TIdentMapEntry kBevelEdges[] = {{beLeft, "beLeft"}, {beTop, "beTop"}, {beRight, "beRight"},
                                                     {beBottom, "beBottom"}};
    static constexpr TIdentMapEntry kAlignCenter[] = {{acBoth, "acBoth"}, {acVert, "acVert"}, {acHorz, "acHorz"}};
    static constexpr TIdentMapEntry kAlignmentV[] = {{avTop, "avTop"}, {avCenter, "avCenter"}, {avBottom, "avBottom"}};
    static constexpr TIdentMapEntry kDirections[] = {{fdTopToBottom, "fdTopToBottom"}, {fdBottomToTop, "fdBottomToTop"},
                                                     {fdLeftToRight, "fdLeftToRight"}, {fdRightToLeft, "fdRightToLeft"}};
    static constexpr TIdentMapEntry kSides[] = {{rsNone, "rsNone"}, {rsTop, "rsTop"}, {rsBottom, "rsBottom"},
                                                {rsBoth, "rsBoth"}, {rsLeft, "rsLeft"}, {rsRight, "rsRight"}};
    static constexpr TIdentMapEntry kCorners[] = {{rcTopLeft, "rcTopLeft"}, {rcTopRight, "rcTopRight"},
                                                  {rcBottomLeft, "rcBottomLeft"}, {rcBottomRight, "rcBottomRight"}};
    static constexpr TIdentMapEntry kDash[] = {{DashStyleSolid, "DashStyleSolid"}, {DashStyleDash, "DashStyleDash"},
                                               {DashStyleDot, "DashStyleDot"}, {DashStyleDashDot, "DashStyleDashDot"},
                                               {DashStyleDashDotDot, "DashStyleDashDotDot"}, {5, "DashStyleCustom"}};
    static constexpr TIdentMapEntry kPictureAligns[] = {
        {paTopLeft, "paTopLeft"}, {paTopRight, "paTopRight"}, {paBottomLeft, "paBottomLeft"},
        {paBottomRight, "paBottomRight"}, {paCenter, "paCenter"}, {paTiled, "paTiled"},
        {paStretched, "paStretched"}, {paStretchedWithAspectRatio, "paStretchedWithAspectRatio"},
        {paShrink, "paShrink"}, {paShrinkWithAspectRatio, "paShrinkWithAspectRatio"},
        {paFullWithAspectRatio, "paFullWithAspectRatio"}};
    static constexpr TIdentMapEntry kPenStyles[] = {{psSolid, "psSolid"}, {psDash, "psDash"}, {psDot, "psDot"},
                                                    {psDashDot, "psDashDot"}, {psDashDotDot, "psDashDotDot"},
                                                    {psClear, "psClear"}, {psInsideFrame, "psInsideFrame"}};
    RegisterEnumIdents<TBevelKind>(kBevelKinds);
    // Edges and corners are registered as sets because such a property can hold several values at
    // once, for example rcTopLeft together with rcTopRight.
    RegisterSetIdents<TBevelEdges>(kBevelEdges);
    RegisterEnumIdents<TAlignCenter>(kAlignCenter);
    RegisterEnumIdents<TAlignmentV>(kAlignmentV);
    RegisterEnumIdents<TFillDirection>(kDirections);
    RegisterEnumIdents<TRoundSides>(kSides);
    RegisterSetIdents<TGPRoundCorners>(kCorners);
    RegisterEnumIdents<DashStyle>(kDash);
    RegisterEnumIdents<TPictureAlign>(kPictureAligns);
    RegisterEnumIdents<TPenStyle>(kPenStyles);
    // Bitmap properties are published as pointers without a setter, so this reader fills the
    // existing object in place.
    RegisterPropertyReader(QMetaType::fromType<TBitmap *>(), ReadBitmap);
    RegisterPointerType<TBorderWidths>();

    TPublish<TZoneTexte>("TZoneTexte")
        .Property("Alignment", &TZoneTexte::Alignment, &TZoneTexte::SetAlignment)
        .Property("BorderWidth", &TZoneTexte::BorderWidth, &TZoneTexte::SetBorderWidth)
        .Property("BorderStyle", &TZoneTexte::BorderStyle, &TZoneTexte::SetBorderStyle)
        .Property("FormatValue", &TZoneTexte::FormatValue, &TZoneTexte::SetFormatValue)
        .Property("Layout", &TZoneTexte::Layout, &TZoneTexte::SetLayout)
        .Property("Sign", &TZoneTexte::Sign, &TZoneTexte::SetSign)
        .Property("Transparent", &TZoneTexte::Transparent, &TZoneTexte::SetTransparent)
        .Property("WordWrap", &TZoneTexte::WordWrap, &TZoneTexte::SetWordWrap)
        .Property("Ctl3D", &TZoneTexte::Ctl3D, &TZoneTexte::SetCtl3D)
        .Property("ParentCtl3D", &TZoneTexte::ParentCtl3D, &TZoneTexte::SetParentCtl3D)
        .Property("DoubleBuffered", &TZoneTexte::DoubleBuffered, &TZoneTexte::SetDoubleBuffered)
        .Property("ParentBackground", &TWinControl::ParentBackground, &TWinControl::SetParentBackground)
        .Property("BevelKind", &TZoneTexte::BevelKind, &TZoneTexte::SetBevelKind)
        .Property("BevelInner", &TZoneTexte::BevelInner, &TZoneTexte::SetBevelInner)
        .Property("BevelOuter", &TZoneTexte::BevelOuter, &TZoneTexte::SetBevelOuter)
        .Property("BevelEdges", &TZoneTexte::BevelEdges, &TZoneTexte::SetBevelEdges)
        .Property("BevelWidth", &TZoneTexte::BevelWidth, &TZoneTexte::SetBevelWidth);

    // The four Adjust properties share one array and differ only in the index they pass.
    // AlignCenter is absent here because DefineProperties reads it.
    TPublish<TFond>("TFond")
        .Property<int>("AdjustLeft", [](TFond &f) { return f.Adjust(0); }, [](TFond &f, int v) { f.SetAdjust(0, v); })
        .Property<int>("AdjustTop", [](TFond &f) { return f.Adjust(1); }, [](TFond &f, int v) { f.SetAdjust(1, v); })
        .Property<int>("AdjustRight", [](TFond &f) { return f.Adjust(2); }, [](TFond &f, int v) { f.SetAdjust(2, v); })
        .Property<int>("AdjustBottom", [](TFond &f) { return f.Adjust(3); }, [](TFond &f, int v) { f.SetAdjust(3, v); })
        .Property("AlignCenterType", &TFond::AlignCenterType, &TFond::SetAlignCenterType)
        .Property("Alignment", &TFond::Alignment, &TFond::SetAlignment)
        .Property("AlignmentV", &TFond::AlignmentV, &TFond::SetAlignmentV)
        .Property("AutoSizeHeight", &TFond::AutoSizeHeight, &TFond::SetAutoSizeHeight)
        .Property("AutoSizeWidth", &TFond::AutoSizeWidth, &TFond::SetAutoSizeWidth)
        .Property("BorderColor", &TFond::BorderColor, &TFond::SetBorderColor)
        .Property("BorderEdges", &TFond::BorderEdges, &TFond::SetBorderEdges)
        .Property("BorderWidth", &TFond::BorderWidth, &TFond::SetBorderWidth)
        .Property("ColorCenter", &TFond::ColorCenter, &TFond::SetColorCenter)
        .Property("ColorStep", &TFond::ColorStep, &TFond::SetColorStep)
        .Property("ColorDirection", &TFond::ColorDirection, &TFond::SetColorDirection)
        .Property("ColorTo", &TFond::ColorTo, &TFond::SetColorTo)
        .Property("Opacite", &TFond::Opacite, &TFond::SetOpacite)
        .Property<TFondStyler *>("Styler", [](TFond &f) { return f.Styler(); }, [](TFond &f, TFondStyler *s) { f.SetStyler(s); })
        .Property("WordWrap", &TFond::WordWrap, &TFond::SetWordWrap)
        .Property("RoundRadius", &TFond::RoundRadius, &TFond::SetRoundRadius)
        .Property<DashStyle>("BorderDashStyle", [](TFond &f) { return DashStyle(f.BorderDashStyle()); },
                             [](TFond &f, DashStyle v) { f.SetBorderDashStyle(int(v)); })
        .Property("ColorCoinArrondi", &TFond::ColorCoinArrondi, &TFond::SetColorCoinArrondi)
        .Property<TZELVirtualGrid *>("VirtualGrid", [](TFond &f) { return &f.VirtualGrid(); }, nullptr)
        .Property("RoundCorners", &TFond::RoundCorners, &TFond::SetRoundCorners)
        .Property("DoubleBuffered", &TFond::DoubleBuffered, &TFond::SetDoubleBuffered)
        .Property("ParentDoubleBuffered", &TFond::ParentDoubleBuffered, &TFond::SetParentDoubleBuffered)
        .Property("Ctl3D", &TFond::Ctl3D, &TFond::SetCtl3D)
        .Property("ParentCtl3D", &TFond::ParentCtl3D, &TFond::SetParentCtl3D)
        .Property("ParentBackground", &TWinControl::ParentBackground, &TWinControl::SetParentBackground);

    // Bitmap and Picture have a null setter: reading a form changes the objects the panel already
    // holds, and their change handlers then ask for the redraw.
    TPublish<TFondImage>("TFondImage")
        .Property<TBitmap *>("Bitmap", [](TFondImage &f) { return &f.Bitmap(); }, nullptr)
        .Property<TPicture *>("Picture", [](TFondImage &f) { return &f.Picture(); }, nullptr)
        .Property("PictureAlign", &TFondImage::PictureAlign, &TFondImage::SetPictureAlign);

    // The styler is not a visual control and has no bounds, so Left and Top only store its place
    // on the design surface in DesignPosition.
    TPublish<TFondStyler>("TFondStyler")
        .Property("BorderColor", &TFondStyler::BorderColor, &TFondStyler::SetBorderColor)
        .Property("BorderEdges", &TFondStyler::BorderEdges, &TFondStyler::SetBorderEdges)
        .Property("BorderWidth", &TFondStyler::BorderWidth, &TFondStyler::SetBorderWidth)
        .Property("BorderPenStyle", &TFondStyler::BorderPenStyle, &TFondStyler::SetBorderPenStyle)
        .Property("Color", &TFondStyler::Color, &TFondStyler::SetColor)
        .Property("ColorTo", &TFondStyler::ColorTo, &TFondStyler::SetColorTo)
        .Property("ColorCenter", &TFondStyler::ColorCenter, &TFondStyler::SetColorCenter)
        .Property("ColorDirection", &TFondStyler::ColorDirection, &TFondStyler::SetColorDirection)
        .Property("ColorStep", &TFondStyler::ColorStep, &TFondStyler::SetColorStep)
        .Property("Opacite", &TFondStyler::Opacite, &TFondStyler::SetOpacite)
        .Property<int>("Left", [](TFondStyler &s) { return s.DesignPosition.X; }, [](TFondStyler &s, int v) { s.DesignPosition.X = v; })
        .Property<int>("Top", [](TFondStyler &s) { return s.DesignPosition.Y; }, [](TFondStyler &s, int v) { s.DesignPosition.Y = v; });

    // Each class is registered under the same name its properties were published with above; the
    // two spellings have to stay equal.
    RegisterClass<TZoneTexte>(QStringLiteral("TZoneTexte"));
    RegisterClass<TFond>(QStringLiteral("TFond"));
    RegisterClass<TFondImage>(QStringLiteral("TFondImage"));
    RegisterClass<TFondStyler>(QStringLiteral("TFondStyler"));
    RegisterVivuRivizoClasses();
    RegisterPersoGroupBoxClasses();
    RegisterPersoCheckBoxClasses();
    RegisterZELButtonClasses();
    RegisterStyleManagerClasses();
    RegisterZELToggleSwitchClasses();
    RegisterZELPopupTitleBarClasses();
    RegisterAppStylerClasses();
    RegisterFondScrollClasses();
    RegisterToolButtonClasses();
    RegisterPersoComboBoxClasses();
    RegisterZELFileNameEditClasses();
    RegisterZELDirectoryEditClasses();
    RegisterSplashSynchroClasses();
}
