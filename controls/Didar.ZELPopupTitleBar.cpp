/*
 * Draws a popup form's title bar and stands in for the window frame it removes. SetupTitleBar is
 * the centre: the constructor, loading, resizing, scaling and the layout setters run it, and it
 * styles the owner form, then creates, moves or frees the buttons to match the settings. Maximise,
 * restore, minimise and drag go through one replaceable sink shared by all bars, while close calls
 * the form directly and help raises an event. Styling and caption use the owner form, but dragging
 * moves the parent, so the bar expects one form to be both.
 */
#include "controls/Didar.ZELPopupTitleBar.h"

#include "controls/Didar.Utils.h"
#include "platform/rtl/ComponentReference.h"
#include "platform/vcl/DrawText.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/IconFont.h"

using namespace vcl;

namespace {

void SendToForm(TCustomForm *form, WPARAM command) { form->Perform(WM_SYSCOMMAND, command, 0); }

// The function-local static is built on first use, so the sink can be replaced before a bar
// exists.
TTitleBarCommandSink &Sink()
{
    static TTitleBarCommandSink sink = SendToForm;
    return sink;
}

void SendCommand(TCustomForm *form, WPARAM command)
{
    // A bar without an owner form sends nothing, so a sink is not handed a null form from here.
    if (form)
        Sink()(form, command);
}

// The window-button characters of the icon font; help has none.
const QString kClose = QStringLiteral("r");
const QString kMaximize = QStringLiteral("1");
const QString kRestore = QStringLiteral("2");
const QString kMinimize = QStringLiteral("0");
const QString kHelp = QString(QChar(0));

} // namespace

TTitleBarCommandSink SetTitleBarCommandSink(TTitleBarCommandSink sink)
{
    // A null sink is swapped for SendToForm, so Sink() always holds something callable. A caller
    // can keep the returned sink and pass it back later to restore it.
    return std::exchange(Sink(), sink ? std::move(sink) : TTitleBarCommandSink(SendToForm));
}

TZELPopupTitleBar::TZELPopupTitleBar(rtl::TComponent *owner) : TCustomControl(owner)
{
    SetColor(clWhite);
    SetHeight(fTitleHeight);
    SetAlign(alTop);
    SetAlignWithMargins(false);
    SetupTitleBar();
}

TZELPopupTitleBar::~TZELPopupTitleBar()
{
    // The list would otherwise still hold this bar as one to notify. fImages is null if the list
    // went first, because Notification clears it.
    if (fImages)
        fImages->RemoveFreeNotification(this);
}

TCustomForm *TZELPopupTitleBar::OwnerForm() const { return dynamic_cast<TCustomForm *>(Owner()); }

// Setting an equal value does nothing, which spares a layout or repaint. Pass true for setup when
// the value affects the buttons or the bar's height, false when only the painting changes.
template <class V> void TZELPopupTitleBar::Store(V &field, V value, bool setup)
{
    if (field == value)
        return;
    field = value;
    if (setup)
        SetupTitleBar();
    else
        Invalidate();
}

void TZELPopupTitleBar::SetBaseLine(bool v) { Store(fBaseLine, v, false); }
void TZELPopupTitleBar::SetBaseLineColor(TColor v) { Store(fBaseLineColor, v, false); }
void TZELPopupTitleBar::SetBorderIcons(TBorderIcons v) { Store(fBorderIcons, v, true); }
void TZELPopupTitleBar::SetButtonSize(int v) { Store(fButtonSize, v, true); }
void TZELPopupTitleBar::SetImageIndex(TTitleButton button, int v) { Store(fImageIndex[button], v, true); }
void TZELPopupTitleBar::SetShowCaption(bool v) { Store(fShowCaption, v, false); }
void TZELPopupTitleBar::SetTitleFontColor(TColor v) { Store(fTitleFontColor, v, false); }
void TZELPopupTitleBar::SetTitleFontSize(int v) { Store(fTitleFontSize, v, false); }
void TZELPopupTitleBar::SetTitleHeight(int v) { Store(fTitleHeight, v, true); }

void TZELPopupTitleBar::SetTitleColor(TColor v)
{
    // The field keeps clDefault so that the property reads back as set; only the control's colour
    // becomes white.
    fTitleColor = v;
    SetColor(v == clDefault ? clWhite : v);
    Invalidate();
}

void TZELPopupTitleBar::SetIconFontSize(int v)
{
    // Existing buttons are updated here; those created later take the size in PlaceButton.
    fIconFontSize = v;
    for (TZELButton *b : fButtons)
        if (b)
            b->Font().SetSize(v);
}

void TZELPopupTitleBar::SetImages(TCustomImageList *v)
{
    if (rtl::ReplaceReference(this, fImages, v) && !HasState(rtl::csDestroying))
        SetupTitleBar();
}

void TZELPopupTitleBar::Notification(rtl::TComponent *component, rtl::TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation != rtl::opRemove || !component)
        return;
    if (component == fImages)
        fImages = nullptr;
    // A button freed by someone else leaves an empty slot, and the next SetupTitleBar creates it
    // anew instead of using a dead pointer.
    for (TZELButton *&b : fButtons)
        if (b == component)
            b = nullptr;
}

void TZELPopupTitleBar::Loaded()
{
    TCustomControl::Loaded();
    SetupTitleBar();
}

// Can be run again at any time: it changes only what differs from the settings. Comparing the
// height before setting it matters, because a resize can bring a WM_SIZE and so another call of
// this method. Without an owner form it does nothing.
void TZELPopupTitleBar::SetupTitleBar()
{
    TCustomForm *form = OwnerForm();
    if (!form || HasState(rtl::csDestroying))
        return;
    const bool designing = HasState(rtl::csDesigning);
    // The form is styled once, and not at design time, so a border style given to it later is not
    // overwritten by the next layout.
    if (!fFormStyled && !designing) {
        form->SetBorderStyle(bsNone);
        form->SetBorderIcons(TBorderIcons());
        fFormStyled = true;
    }
    // No rounded-corner preference on this platform. The sizing-frame bit is left out: the
    // layer would paint it as a band around the popup.
    if (Height() != fTitleHeight)
        SetHeight(fTitleHeight);
    if (form->HandleAllocated() && (form->Params().Style & WS_CAPTION))
        form->SetWindowStyles(form->Params().Style & ~WS_CAPTION, form->Params().ExStyle);

    // The system-menu icon governs the whole group: without it maximise, minimise and help go too,
    // even if their icons are set.
    if (!fBorderIcons.testFlag(biSystemMenu)) {
        for (int i = tbClose; i <= tbHelp; ++i)
            FreeButton(TTitleButton(i));
        return;
    }
    // The gap above the close button is also used at its right. With height 72, button size 40 and
    // width 600, y is 16 and close lies at x = 544; maximise, minimise and help then follow at
    // 504, 464 and 424. A missing button leaves no gap, as x moves only for those placed.
    const int y = (Height() - fButtonSize) / 2;
    int x = Width() - fButtonSize - y;
    PlaceButton(tbClose, x, y, kClose);
    if (fBorderIcons.testFlag(biMaximize)) {
        x -= fButtonSize;
        PlaceButton(tbMaximize, x, y, kMaximize);
    } else {
        FreeButton(tbMaximize);
    }
    if (fBorderIcons.testFlag(biMinimize)) {
        x -= fButtonSize;
        PlaceButton(tbMinimize, x, y, kMinimize);
    } else {
        FreeButton(tbMinimize);
    }
    if (fBorderIcons.testFlag(biHelp))
        PlaceButton(tbHelp, x - fButtonSize, y, kHelp);
    else
        FreeButton(tbHelp);
    Invalidate();
}

void TZELPopupTitleBar::PlaceButton(TTitleButton which, int x, int y, const QString &character)
{
    // A reference to the slot, so that the new button below is stored in fButtons.
    TZELButton *&b = fButtons[which];
    const bool created = !b;
    if (created) {
        b = new TZELButton(this);
        b->SetParent(this);
        // Anchored right, the button follows the bar's right edge when the width changes.
        b->SetAnchors(TAnchors(akTop | akRight));
        TZELButtonAppearance &a = b->Appearance();
        a.SetLook(blToolBar);
        a.SetOpacity(100);
        a.SetPictureMargin(10);
        a.SetPictureStretch(true);
        b->OnClick = [this, which](TControl *) { ButtonClicked(which); };
    }
    if (b->Left() != x || b->Top() != y || b->Width() != fButtonSize || b->Height() != fButtonSize)
        b->SetBounds(x, y, fButtonSize, fButtonSize);
    const int index = fImageIndex[which];
    if (b->Images() != fImages)
        b->SetImages(fImages);
    if (b->Appearance().ImageIndex() != index)
        b->Appearance().SetImageIndex(index);
    // Without a list or an index the button shows a font character; otherwise the caption is
    // emptied to leave room for the glyph. A maximise button returning from glyph mode has an
    // empty caption, matches neither character and so gets the one passed in.
    if (!fImages || index < 0) {
        b->Appearance().SetCaptionAlignment(taCenter);
        b->Appearance().SetCaptionMargin(0);
        b->Font().SetName(QString::fromLatin1(kMarlettFamily));
        b->Font().SetSize(fIconFontSize);
        b->Font().SetStyle(TFontStyles());
        // the maximise button keeps the state its last click showed
        if (created || which != tbMaximize || (b->Caption() != kMaximize && b->Caption() != kRestore))
            b->SetCaption(character);
    } else {
        b->SetCaption(QString());
    }
}

void TZELPopupTitleBar::FreeButton(TTitleButton which)
{
    // The slot is emptied before the delete, so nothing reached during destruction finds the dying
    // button there. An absent button is fine, since deleting null does nothing.
    delete std::exchange(fButtons[which], nullptr);
}

void TZELPopupTitleBar::ButtonClicked(TTitleButton which)
{
    TCustomForm *form = OwnerForm();
    switch (which) {
    case tbClose:
        if (form)
            form->Close();
        return;
    case tbMaximize: {
        TZELButton *b = fButtons[tbMaximize];
        // The form's real state decides the command, not the character shown. The caption is
        // swapped only if it is the opposite character, so a glyph button keeps its empty caption.
        if (form && form->WindowState() == wsMaximized) {
            SendCommand(form, SC_RESTORE);
            if (b && b->Caption() == kRestore)
                b->SetCaption(kMaximize);
        } else {
            SendCommand(form, SC_MAXIMIZE);
            if (b && b->Caption() == kMaximize)
                b->SetCaption(kRestore);
        }
        return;
    }
    case tbMinimize:
        SendCommand(form, SC_MINIMIZE);
        return;
    case tbHelp:
        if (OnHelpClick)
            OnHelpClick(fButtons[tbHelp]);
        return;
    }
}

void TZELPopupTitleBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    TWinControl *parent = Parent();
    // The parent is what moves, so a bar lying on a panel does not drag the form. The IsForm test
    // is also what makes the cast below valid.
    if (!parent || !parent->IsForm())
        return;
    // The press gave this control the mouse capture, which must be let go before the window system
    // can take over the drag.
    if (button == mbLeft)
        ReleaseCapture();
    // the window system moves the window with the mouse from here
    SendCommand(static_cast<TCustomForm *>(parent), SC_DRAGMOVE);
}

void TZELPopupTitleBar::ChangeScale(int m, int d, bool isDpiChange)
{
    TCustomControl::ChangeScale(m, d, isDpiChange);
    UpdateDpiMetrics(m, d, isDpiChange);
    // Equal factors change nothing, and a zero divisor cannot be used.
    if (m == d || d == 0)
        return;
    // From 96 to 144 dpi, 40 becomes 60 and the height 72 becomes 108. Both must be scaled before
    // SetupTitleBar, which would otherwise put the bar back to its old height.
    fButtonSize = MulDiv(fButtonSize, m, d);
    // the bar keeps the height the scaling gave it
    fTitleHeight = MulDiv(fTitleHeight, m, d);
    SetupTitleBar();
}

void TZELPopupTitleBar::Dispatch(TMessage &m)
{
    TCustomControl::Dispatch(m);
    // Button positions are computed from the width, so each size change needs a new layout.
    if (m.Msg == WM_SIZE)
        SetupTitleBar();
}

TRect TZELPopupTitleBar::CaptionRect() const
{
    int right = Width() - 8;
    // The order runs from left to right on the bar, so the first button found is the leftmost.
    // With only close at x = 544 the caption ends at 542; with no buttons on a 600 wide bar it
    // ends at 592.
    for (TTitleButton which : {tbHelp, tbMinimize, tbMaximize, tbClose})
        if (fButtons[which]) {
            right = fButtons[which]->Left() - 2;
            break;
        }
    return TRect{16, 4, right, Height() - 4};
}

void TZELPopupTitleBar::Paint()
{
    PaintOn(Canvas());
}

// Later steps paint over earlier ones: background, caption, base line, then the design-time frame.
void TZELPopupTitleBar::PaintOn(TCanvas &canvas)
{
    const int w = Width(), h = Height();
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(TRect{0, 0, w, h});
    TCustomForm *form = OwnerForm();
    if (form && fShowCaption) {
        canvas.SetFont(Font());
        // Converts points to pixels; the negative sign asks for character height rather than line
        // height. 16 points give -21 at 96 dpi and -32 at 144.
        canvas.Font().SetHeight(-MulDiv(fTitleFontSize, CurrentPPI(), 72));
        canvas.Font().SetStyle(TFontStyles(fsBold));
        canvas.Font().SetColor(fTitleFontColor);
        canvas.Brush().SetStyle(bsClear);
        TRect r = CaptionRect();
        canvas.TextRect(r, form->Caption(), DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
    if (fBaseLine) {
        canvas.Pen().SetStyle(psSolid);
        canvas.Pen().SetWidth(1);
        canvas.Pen().SetColor(fBaseLineColor);
        canvas.MoveTo(0, h - 1);
        canvas.LineTo(w, h - 1);
    }
    if (HasState(rtl::csDesigning)) {
        canvas.Pen().SetStyle(psDot);
        canvas.Pen().SetColor(clBlack);
        // A clear brush keeps the rectangle from filling over what was just painted.
        canvas.Brush().SetStyle(bsClear);
        canvas.Rectangle(0, 0, w, h);
    }
}

// --- form files

void RegisterZELPopupTitleBarClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    using B = TZELPopupTitleBar;
    // ImageIndex and SetImageIndex need a button argument, which a plain member pointer cannot
    // supply, so each property gets a getter and setter with its button captured by value.
    auto index = [](B::TTitleButton which) {
        return std::pair{[which](B &b) { return b.ImageIndex(which); },
                         [which](B &b, int v) { b.SetImageIndex(which, v); }};
    };
    const auto close = index(B::tbClose), minimize = index(B::tbMinimize), maximize = index(B::tbMaximize),
               help = index(B::tbHelp);
    TPublish<B>("TZELPopupTitleBar")
        .Property("BaseLine", &B::BaseLine, &B::SetBaseLine)
        .Property("BaseLineColor", &B::BaseLineColor, &B::SetBaseLineColor)
        .Property("BorderIcons", &B::BorderIcons, &B::SetBorderIcons)
        .Property("ButtonSize", &B::ButtonSize, &B::SetButtonSize)
        .Property("IconFontSize", &B::IconFontSize, &B::SetIconFontSize)
        .Property<TCustomImageList *>("Images", [](B &b) { return b.Images(); },
                                      [](B &b, TCustomImageList *l) { b.SetImages(l); })
        .Property<int>("ImageIndexClose", close.first, close.second)
        .Property<int>("ImageIndexMinimize", minimize.first, minimize.second)
        .Property<int>("ImageIndexMaximize", maximize.first, maximize.second)
        .Property<int>("ImageIndexHelp", help.first, help.second)
        .Property("ShowCaption", &B::ShowCaption, &B::SetShowCaption)
        .Property("TitleColor", &B::TitleColor, &B::SetTitleColor)
        .Property("TitleFontColor", &B::TitleFontColor, &B::SetTitleFontColor)
        .Property("TitleFontSize", &B::TitleFontSize, &B::SetTitleFontSize)
        .Property("TitleHeight", &B::TitleHeight, &B::SetTitleHeight)
        .Event("OnHelpClick", &B::OnHelpClick);
    RegisterClass<B>(QStringLiteral("TZELPopupTitleBar"));
}
