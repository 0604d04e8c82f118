/*
 * Draws a combo box with its own colours and button glyphs, and completes typed text from its
 * items. KeyPress works out the text typed so far in fFilter, and SelectItem picks the first item
 * that begins with it plus the new key. In an editable box the completed tail is left selected, so
 * the next key replaces it. Painting uses the colours set by ForcerStyleZEL, the glyphs that
 * ChargerGlyph fetches when loading ends, and the hover flag kept by MouseEnter and MouseLeave.
 */
#include "controls/VivuRivizo.ComboBox.h"

#include "controls/VivuRivizo.h"
#include "foundation/GlobalFenetres.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/DC.h"
#include "platform/vcl/DrawText.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/GdiPlus.h"
#include "controls/GDIPUtils.h"
#include "platform/vcl/Resources.h"

using namespace vcl;

namespace {

// Completion in the list styles forgets what was typed after this pause.
constexpr DWORD kFiltreDelai = 500;

// An unchanged value returns early and costs no repaint.
template <class V> void SetAndRepaint(TControl &c, V &field, V v)
{
    if (field == v)
        return;
    field = v;
    c.Invalidate();
}

} // namespace

TPersoComboBox::TPersoComboBox(rtl::TComponent *owner) : TCustomComboBox(owner)
{
    fDisplayRecentSelection = false;
    fLastTime = 0;
    // Reads the style the member starts with, so it has to stay above the assignment to esCustom.
    if (HasState(rtl::csDesigning) || fAppearanceStyle != esCustom)
        ForcerStyleZEL(false);
    fAppearanceStyle = esCustom;
    SetControlStyle(ControlStyle() | csFixedHeight);
}

void TPersoComboBox::SetBorderColor(TColor v) { SetAndRepaint(*this, fBorderColor, v); }
void TPersoComboBox::SetBorderHotColor(TColor v) { SetAndRepaint(*this, fBorderHotColor, v); }
void TPersoComboBox::SetSelectionColor(TColor v) { SetAndRepaint(*this, fSelectionColor, v); }
void TPersoComboBox::SetSelectionColorTo(TColor v) { SetAndRepaint(*this, fSelectionColorTo, v); }
void TPersoComboBox::SetSelectionTextColor(TColor v) { SetAndRepaint(*this, fSelectionTextColor, v); }

void TPersoComboBox::ForcerStyleZEL(bool avecZoom)
{
    fBorderColor = TColor(14277081);
    fBorderHotColor = TColor(14277081);
    fSelectionColor = TColor(13606400);
    // clNone as the second colour makes FillGradient paint a flat fill.
    fSelectionColorTo = clNone;
    fSelectionTextColor = TColor(16777215);
    fButton.Color = clWhite;
    fButton.ColorTo = TColor(15461355);
    fButton.ColorHot = TColor(15003644);
    fButton.ColorHotTo = TColor(12508924);
    fButton.ColorDown = TColor(15003644);
    fButton.ColorDownTo = TColor(12508924);
    SetHeight(avecZoom ? AdapterResolution(23) : 23);
    // Must be set before SetBounds, which is given the unchanged rectangle so that the edit field
    // is laid out around this width.
    fButton.Width = 17;
    // the edit field gives the button its width
    SetBounds(Left(), Top(), Width(), Height());
    Invalidate();
}

void TPersoComboBox::ChargerGlyph()
{
    const int dpi = RecupererResolution();
    // The glyph size steps down to the nearest set: 96 dpi takes "96", 120 to 143 take "120", and
    // 144 or more take "144". At 125 % scaling (120 dpi) the resource is Combo120_BMP.
    const QString suffixe = dpi >= 144 ? QStringLiteral("144") : dpi < 120 ? QStringLiteral("96") : QStringLiteral("120");
    TPicture picture;
    picture.LoadFromResourceName(QStringLiteral("Combo") + suffixe + QStringLiteral("_BMP"));
    TBitmap glyph;
    glyph.Assign(*picture.Graphic());
    // 32-bit glyphs: drawn through their alpha
    glyph.SetAlphaFormat(afDefined);
    // The three states share one picture; what tells them apart on screen is the button's
    // background.
    fButton.Glyph.Assign(glyph);
    fButton.GlyphHot.Assign(glyph);
    fButton.GlyphDown.Assign(glyph);
    Invalidate();
}

void TPersoComboBox::Loaded()
{
    TCustomComboBox::Loaded();
    // Until this has run, the button shows the plain arrow that PaintOn draws when the glyph is
    // empty.
    ChargerGlyph();
}

void TPersoComboBox::ChangeScale(int m, int d, bool isDpiChange)
{
    TCustomComboBox::ChangeScale(m, d, isDpiChange);
    if (m == d)
        return;
    // the font's cell and the themed edit's 3D border, eight border heights
    TTextMetric tm;
    TCanvas &c = Canvas();
    // The metrics are those of the font selected in the canvas, so it is set before they are read.
    c.SetFont(Font());
    GetTextMetricsW(c.Handle(), &tm);
    // A cell 16 high with a border of 1 gives 16 + 8 = 24, so a box 23 high grows to 24. A taller
    // box keeps its height.
    const int h = tm.tmHeight + GetSystemMetricsForDpi(SM_CYBORDER, CurrentPPI()) * 8;
    if (Height() < h)
        SetHeight(h);
}

void TPersoComboBox::Clear()
{
    SetText(QString());
    Items()->Clear();
}

// Selects the first item, in list order, that begins with text, and returns true only when there
// is one. A false result lets KeyPress pass the key on as ordinary typing.
bool TPersoComboBox::SelectItem(const QString &text)
{
    if (fReadOnly)
        return false;
    // Empty text would match the first item, so it is handled apart: it clears the selection and
    // raises OnChange, even if nothing was selected.
    if (text.isEmpty()) {
        SetItemIndex(-1);
        if (OnChange)
            OnChange(this);
        return false;
    }
    const Qt::CaseSensitivity cs = fAutoCompleteCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    int found = -1;
    for (int i = 0; i < Items()->Count(); ++i)
        if (Items()->Get(i).left(text.size()).compare(text, cs) == 0) {
            found = i;
            break;
        }
    if (found < 0)
        return false;
    const int before = ItemIndex();
    SetItemIndex(found);
    // The list styles have no typed text to read back, so the accepted prefix is kept here for the
    // next key. For csDropDown, KeyPress derives it from Text again.
    if (Style() != csDropDown)
        fFilter = text;
    // Further letters that stay on the same item raise no new click.
    if (found != before)
        Click();
    return true;
}

void TPersoComboBox::KeyPress(QChar &key)
{
    const int before = ItemIndex();
    TCustomControl::KeyPress(key); // OnKeyPress; the typing itself comes below
    // An OnKeyPress handler cancels the key by making it null.
    if (key.isNull())
        return;
    bool escape = false;
    if (fAutoComplete) {
        TCustomEdit *edit = EditField();
        if (Style() == csDropDown) {
            const int selected = edit ? edit->SelLength() : 0;
            // Drops the tail selected by the last completion. With "Paris" shown and "ris"
            // selected, 5 - 3 leaves "Pa" as the typed part.
            fFilter = Text().left(Text().size() - selected);
        } else {
            const DWORD now = GetTickCount();
            // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to
            // 0x00000100 it gives 512, which is past the delay.
            if (DWORD(now - fLastTime) >= kFiltreDelai)
                fFilter.clear();
            fLastTime = now;
        }
        // Backspace is never completed, or the suggestion would at once put back what was deleted.
        // The filter becomes the text without the character before the caret, and TypeKey gets the
        // key afterwards.
        if (key == QChar(8)) {
            const int caret = edit ? edit->SelStart() : int(Text().size());
            fFilter = Text();
            if (caret > 0)
                fFilter.remove(caret - 1, 1);
            if (OnChange)
                OnChange(this);
        } else if (key == QChar(9)) {
            if (DroppedDown())
                SetDroppedDown(false);
        } else if (key == QChar(27)) {
            escape = true;
        } else if (SelectItem(fFilter + key)) {
            // The item already supplies this character, so the key is emptied to keep TypeKey from
            // inserting it again.
            key = QChar();
            // Continuing with "Pa" and the key r: typed is 3, the caret goes after "Par" and the
            // remaining 2 characters, "is", are selected.
            const int typed = int(fFilter.size()) + 1;
            if (edit) {
                edit->SetSelStart(typed);
                edit->SetSelLength(int(Text().size()) - typed);
            }
        }
    }
    // Reached for every key not cancelled by the handler, including those that completed nothing
    // and those typed with AutoComplete off.
    TypeKey(key, false);
    // with data binding the observers would hear of the new selection here; the box has none
    (void)escape;
    (void)before;
}

TRect TPersoComboBox::ButtonRect() const
{
    if (Style() == csSimple)
        return {};
    // Leaves one pixel for the border: a box of 100 by 23 with a button width of 17 gives 82, 1,
    // 99, 22.
    return Rect(Width() - fButton.Width - 1, 1, Width() - 1, Height() - 1);
}

void TPersoComboBox::MouseEnter()
{
    TCustomComboBox::MouseEnter();
    fHot = true;
    Invalidate();
}

void TPersoComboBox::MouseLeave()
{
    TCustomComboBox::MouseLeave();
    fHot = false;
    Invalidate();
}

void TPersoComboBox::Dispatch(TMessage &m)
{
    TCustomComboBox::Dispatch(m);
}

void TPersoComboBox::Paint() { PaintOn(Canvas()); }

namespace {

void FillGradient(TCanvas &canvas, const TRect &r, TColor from, TColor to)
{
    // A GDI+ gradient brush cannot be built on an empty rectangle. A start colour of clNone means
    // no fill, so the background shows.
    if (r.IsEmpty() || from == clNone)
        return;
    TGPGraphics g(canvas.Handle());
    const TGPRectF rf = MakeRect(float(r.Left), float(r.Top), float(r.Width()), float(r.Height()));
    if (to == clNone || to == from) {
        g.FillRectangle(TGPSolidBrush(ColorToARGB(from, 255)), rf);
        return;
    }
    TGPLinearGradientBrush brush(rf, ColorToARGB(from, 255), ColorToARGB(to, 255), LinearGradientModeVertical);
    g.FillRectangle(brush, rf);
}

} // namespace

void TPersoComboBox::PaintOn(TCanvas &c)
{
    const TRect all = Rect(0, 0, Width(), Height());
    const bool enabled = IsEnabledChain();
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(enabled ? Color() : clBtnFace);
    c.FillRect(all);
    // A csSimple box has no button, and it gets no border here either.
    if (Style() == csSimple)
        return;
    const TRect button = ButtonRect();
    // With an edit field, that field shows the text; without one, it is drawn here.
    if (!EditField()) {
        TRect text = Rect(all.Left + 2, all.Top + 2, button.Left - 1, all.Bottom - 2);
        c.SetFont(Font());
        // The selection colours appear only while the box has the focus and its list is closed.
        if (Focused() && !DroppedDown()) {
            FillGradient(c, text, fSelectionColor, fSelectionColorTo);
            c.Font().SetColor(fSelectionTextColor);
        } else {
            c.Font().SetColor(enabled ? Font().Color() : clGrayText);
        }
        c.Brush().SetStyle(bsClear);
        text.Left += 1;
        c.TextRect(text, Text(), DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    const bool down = DroppedDown();
    const bool hot = fHot;
    if (down)
        FillGradient(c, button, fButton.ColorDown, fButton.ColorDownTo);
    else if (hot)
        FillGradient(c, button, fButton.ColorHot, fButton.ColorHotTo);
    else
        FillGradient(c, button, fButton.Color, fButton.ColorTo);
    // An open list takes precedence over the hover state, as in the fill above.
    const TBitmap &glyph = down ? fButton.GlyphDown : hot ? fButton.GlyphHot : fButton.Glyph;
    if (!glyph.Empty()) {
        // Centres the glyph: one 9 wide on a 17 wide button at 82 starts at 82 + 4 = 86.
        c.Draw(button.Left + (button.Width() - glyph.Width()) / 2, button.Top + (button.Height() - glyph.Height()) / 2,
               glyph);
    } else {
        // no glyph loaded yet: a plain arrow
        const int cx = (button.Left + button.Right) / 2, cy = all.Height() / 2;
        c.Brush().SetColor(clWindowText);
        c.Pen().SetColor(clWindowText);
        const TPoint arrow[] = {{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
        c.Polygon(arrow);
    }
    // ForcerStyleZEL gives both colours the same value, so hover and focus change the border only
    // once one of them is set differently. Drawn last, since the background fill covers the edges.
    const TColor border = hot || down || Focused() ? fBorderHotColor : fBorderColor;
    if (border != clNone) {
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(border);
        c.FrameRect(all);
    }
}

void RegisterPersoComboBoxClasses()
{
    // These names are how a form's text refers to the values of AppearanceStyle, so changing one
    // would break forms that use it.
    static constexpr TIdentMapEntry kStyles[] = {{esOffice2003Blue, "esOffice2003Blue"},
                                                 {esOffice2007Luna, "esOffice2007Luna"},
                                                 {esWindows10, "esWindows10"},
                                                 {esCustom, "esCustom"}};
    RegisterEnumIdents<TAdvComboStyle>(kStyles);
    using C = TPersoComboBox;
    TPublish<C>("TPersoComboBox")
        .Property("AutoComplete", &C::AutoComplete, &C::SetAutoComplete)
        .Property("AutoCompleteCaseSensitive", &C::AutoCompleteCaseSensitive, &C::SetAutoCompleteCaseSensitive)
        .Property("LookUp", &C::LookUp, &C::SetLookUp)
        .Property("DisplayRecentSelection", &C::DisplayRecentSelection, &C::SetDisplayRecentSelection)
        .Property("AppearanceStyle", &C::AppearanceStyle, &C::SetAppearanceStyle)
        .Property("BorderColor", &C::BorderColor, &C::SetBorderColor)
        .Property("BorderHotColor", &C::BorderHotColor, &C::SetBorderHotColor)
        .Property("SelectionColor", &C::SelectionColor, &C::SetSelectionColor)
        .Property("SelectionColorTo", &C::SelectionColorTo, &C::SetSelectionColorTo)
        .Property("SelectionTextColor", &C::SelectionTextColor, &C::SetSelectionTextColor)
        .Property("Style", &C::Style, &C::SetStyle);
    RegisterClass<C>(QStringLiteral("TPersoComboBox"));
}
