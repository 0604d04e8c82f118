/*
 * Setters store a value and repaint on a change, the style setters push one row of a preset table
 * through those same setters, and Paint derives the radius, the text margins and the image zones
 * from the stored fields. Paint also keeps the image rectangles, and Click tests the mouse against
 * them, so clicks follow what was last painted. Auto sizing goes through AdjustAutoSize, which
 * widens the bounds the text zone computes; fAdjusting keeps the realignment this causes from
 * starting it again. Registration publishes the same setters to the form reader, so values read
 * from a form obey the style lock too.
 */
#include "richcontrols/Didar.ZELZoneTexte.h"

#include "controls/GlobalStyle.h"
#include "controls/ValeursControles.h"
#include "foundation/GlobalFenetres.h"
#include "platform/rtl/ComponentReference.h"
#include "platform/vcl/FormReader.h"

#include <algorithm>

using namespace vcl;

namespace {

// One row of preset values. LeftImage is an index in the zone's image list; with -1 Paint draws no
// left glyph.
struct TLook {
    int LeftImage;
    TColor Color, Border, LeftImageFill, Text;
};

// By style, sztCustom first (never applied).
constexpr TLook kLooks[] = {
    {-1, clNone, clNone, clNone, clNone},
    {3, TColor(16774627), TColor(16765096), TColor(16684099), TColor(3879724)},
    {97, TColor(14545151), TColor(9292799), TColor(2133998), TColor(3879724)},
    {125, TColor(15263231), TColor(9475831), TColor(2437337), TColor(3879724)},
    {0, TColor(14547933), TColor(11529133), TColor(4624425), TColor(3879724)},
    {-1, TColor(14474202), TColor(10131348), TColor(10131348), TColor(7762026)},
    {-1, TColor(16774627), TColor(16684099), TColor(16684099), TColor(13923112)},
    {-1, TColor(14545151), TColor(5025023), TColor(5025023), TColor(22432)},
    {-1, TColor(15263231), TColor(2437337), TColor(2437337), TColor(1252788)},
    {-1, TColor(14547933), TColor(6340174), TColor(6340174), TColor(3437595)},
    {-1, TColor(15791840), TColor(8232704), TColor(8232704), TColor(5072128)},
    {-1, TColor(16771060), TColor(16719001), TColor(16719001), TColor(12132981)},
};
// ApplyStyle indexes the table with the enum value, so a style added without its row would read
// past the end. This checks the count (12), not the order: rows must be kept in enum order by
// hand.
static_assert(std::size(kLooks) == sztTagAI + 1);

// Added after the text is measured and taken off again before a font change measures it anew; both
// places must use the same value or the width would drift.
constexpr int kAutoSizeExtraWidth = 7;

// Relies on the tag styles being contiguous at the end of the enum: a style inserted between them
// gets the tag's rounding and border too.
bool IsTag(TStyleZoneTexte style) { return style >= sztTagDefault && style <= sztTagAI; }

// The forms' value routines read and write its amount like a text zone's; known once
// the first zone exists, or the classes are registered.
void RegisterValueKindOnce()
{
    // The constructor and the class registration both come here; the initializer of a local static
    // runs once, so the kind is registered a single time. The casts inside are unchecked and need
    // a control that really is a TZELZoneTexte.
    static const bool done = [] {
        TValueKindAccess zone = ValueKindTests<TZELZoneTexte>();
        zone.Amount = [](const TControl *c) { return static_cast<const TZELZoneTexte *>(c)->AsCurrency(); };
        zone.SetAmount = [](TControl *c, rtl::Currency v) { static_cast<TZELZoneTexte *>(c)->SetAsCurrency(v); };
        RegisterValueKind(vkZELZoneTexte, zone);
        return true;
    }();
    (void)done;
}

} // namespace

TZELZoneTexte::TZELZoneTexte(rtl::TComponent *owner) : TZoneTexte(owner)
{
    RegisterValueKindOnce();
    if (HasState(rtl::csDesigning)) {
        Font().SetName(QStringLiteral("Segoe UI"));
        Font().SetHeight(-14);
        fCustomCouleurTexte = clWindowText;
        fCustomCouleurBordure = clWindowText;
    }
    // The qualified calls reach the text zone's own border, not the field that SetBorderStyle of
    // this class stores. That window border stays off, while its width of 1 serves Paint as the
    // thickness of the rounded one.
    TZoneTexte::SetBorderStyle(bsNoBorder);
    TZoneTexte::SetBorderWidth(1);
}

// The field is passed by reference, so one body serves all the plain setters. Writing the value
// already held returns before Invalidate.
template <class T> void TZELZoneTexte::StoreAndRepaint(T &field, T value)
{
    if (field == value)
        return;
    field = value;
    Invalidate();
}

// The minimum height that depends on the rounding is applied at the next AdjustAutoSize, not here.
void TZELZoneTexte::SetRounding(int v) { StoreAndRepaint(fRounding, v); }

// Going to sztCustom keeps the values of the previous preset, since ApplyStyle then returns at
// once, and it frees them for editing because IsStyleLocked becomes false.
void TZELZoneTexte::SetStyle(TStyleZoneTexte v)
{
    if (fStyle == v)
        return;
    fStyle = v;
    ApplyStyle(fStyle, fStyleType);
    Invalidate();
}

// The variant changes something for tag styles alone, but the whole look is applied again, so a
// text colour or background set by hand since the last style is replaced for any preset.
void TZELZoneTexte::SetStyleType(TStyleTypeZoneTexte v)
{
    if (fStyleType == v)
        return;
    fStyleType = v;
    ApplyStyle(fStyle, fStyleType);
    Invalidate();
}

// There is no test for an equal value: setting true again puts the preset's values back. With
// sztCustom nothing is applied.
void TZELZoneTexte::SetStyleLocked(bool v)
{
    fStyleLocked = v;
    if (v)
        ApplyStyle(fStyle, fStyleType);
}

// A write refused by the lock is silent: the field stays as it was and no repaint is asked for.
void TZELZoneTexte::SetCustomCouleurBordure(TColor v)
{
    if (!IsStyleLocked())
        StoreAndRepaint(fCustomCouleurBordure, v);
}

// The lock does not hold the text colour, so it can differ from the preset until a style is
// applied again.
void TZELZoneTexte::SetCustomCouleurTexte(TColor v) { StoreAndRepaint(fCustomCouleurTexte, v); }

void TZELZoneTexte::SetCustomCouleurImageLeftFill(TColor v)
{
    if (!IsStyleLocked())
        StoreAndRepaint(fCustomCouleurImageLeftFill, v);
}

void TZELZoneTexte::SetCustomCouleurImageRightFill(TColor v) { StoreAndRepaint(fCustomCouleurImageRightFill, v); }

void TZELZoneTexte::SetImageHeight(int v) { StoreAndRepaint(fImageHeight, v); }

void TZELZoneTexte::SetImageWidth(int v) { StoreAndRepaint(fImageWidth, v); }

void TZELZoneTexte::SetImageMarginBorder(int v) { StoreAndRepaint(fImageMarginBorder, v); }

void TZELZoneTexte::SetImageMarginText(int v) { StoreAndRepaint(fImageMarginText, v); }

// The list is not owned; Notification clears the pointer when the list is removed.
void TZELZoneTexte::SetImages(TCustomImageList *images) { rtl::ReplaceReference(this, fImages, images); }

void TZELZoneTexte::SetImageLeftIndex(int v)
{
    if (!IsStyleLocked())
        StoreAndRepaint(fImageLeftIndex, v);
}

void TZELZoneTexte::SetImageRightIndex(int v) { StoreAndRepaint(fImageRightIndex, v); }

void TZELZoneTexte::SetConserverZoneImageLeft(bool v) { StoreAndRepaint(fConserverZoneImageLeft, v); }

void TZELZoneTexte::SetConserverZoneImageRight(bool v) { StoreAndRepaint(fConserverZoneImageRight, v); }

// Hides the text zone's setter of the same name and stores this class's field, which Paint turns
// into a border thickness.
void TZELZoneTexte::SetBorderStyle(TBorderStyle v) { StoreAndRepaint(fBorderStyle, v); }

void TZELZoneTexte::SetBorderSpacing(int v) { StoreAndRepaint(fBorderSpacing, v); }

void TZELZoneTexte::ApplyStyle(TStyleZoneTexte style, TStyleTypeZoneTexte type)
{
    // Row 0 holds clNone colours, so applying it would wipe the ones the user chose.
    if (style == sztCustom)
        return;
    // the setters below must not be refused; the lock is the same afterwards
    const bool locked = fStyleLocked;
    fStyleLocked = false;
    // For example sztTagError is 8: that row gives no left image, background 15263231, and 2437337
    // for both the border and the left image's fill.
    const TLook &look = kLooks[style];
    SetImageLeftIndex(look.LeftImage);
    SetColor(look.Color);
    SetCustomCouleurBordure(look.Border);
    SetCustomCouleurImageLeftFill(look.LeftImageFill);
    Font().SetColor(look.Text);
    // Must match the font's colour set just above: Paint copies this field into the font, so a
    // different value here would win at the next painting.
    SetCustomCouleurTexte(look.Text);
    // Notification styles leave the rounding and the border style as they are.
    if (IsTag(style)) {
        SetRounding(-1);
        switch (type) {
        case stztOutlined:
            SetBorderStyle(bsSingleBorder);
            // Has to come after the row's background was set, which it replaces; the border and
            // text colours of the row stay.
            SetColor(clWhite);
            break;
        case stztLight: SetBorderStyle(bsNoBorder); break;
        case stztFilled: SetBorderStyle(bsSingleBorder); break;
        }
    }
    fStyleLocked = locked;
}

void TZELZoneTexte::Paint()
{
    // a colour equal to the font's changes nothing, so a repaint does not ask for another
    Font().SetColor(fCustomCouleurTexte);
    // Without a border the thickness is 0, which also takes the border out of the text margins
    // below.
    const int border = fBorderStyle == bsSingleBorder ? TZoneTexte::BorderWidth() : 0;
    // With -1 the ends become half circles: a height of 25 and a border width of 1 give (25 - 1) /
    // 2 = 12.
    const int radius = fRounding == -1 ? (Height() - TZoneTexte::BorderWidth()) / 2 : fRounding;
    // A plain fill: the mirror colours would be the fill's own, and the pack's stand-in
    // fills a mirrored lower half with corners of its own, which a pill's radius (half
    // the height) flattens. Without them the fill keeps the border's outline.
    DessinerFondControle(*this, MakeRect(0.0f, 0.0f, float(Width() - 1), float(Height() - 1)), Color(), Color(),
                         clNone, clNone, fCustomCouleurBordure, border, rtBoth, radius, SmoothingModeAntiAlias);

    TRect r = ClientRect();
    const int marginBorder = AdapterResolution(fImageMarginBorder);
    r.Left += marginBorder;
    r.Right -= marginBorder;
    const int imageWidth = AdapterResolution(fImageWidth);
    const int imageHeight = AdapterResolution(fImageHeight);
    const int marginText = AdapterResolution(fImageMarginText);
    // A side that is not reserved gets an empty rectangle, so a zone from an earlier painting does
    // not linger for Click or the ImageRect readers.
    fRectImgLeft = fConserverZoneImageLeft ? ExtraireRectIconeGauche(r, imageHeight, imageWidth, 0) : TRect{};
    fRectImgRight = fConserverZoneImageRight ? ExtraireRectIconeDroite(r, imageHeight, imageWidth, 0) : TRect{};

    int left, right;
    // Centred text needs equal margins on both sides, or it would sit off centre; the other
    // alignments may differ from side to side.
    if (Alignment() == taCenter) {
        left = right = border + std::max(fRounding, 4);
    } else {
        // Without image zones and with a border of 1, rounding 12 gives 13 on both sides, while
        // rounding 0 or -1 falls back to the minimums: 5 at the left and 7 at the right.
        left = fConserverZoneImageLeft ? marginText : border + std::max(fRounding, 4);
        right = fConserverZoneImageRight ? marginText : border + std::max(fRounding, 6);
    }
    // An explicit spacing replaces the computed margins, the gap beside an image included; 0 is a
    // real margin and not a default.
    if (fBorderSpacing >= 0)
        left = right = fBorderSpacing;
    // These come on top of the border margin already taken: with the default settings at 96 DPI
    // the text starts 4 + 13 = 17 pixels in.
    r.Left += left;
    r.Right -= right;
    r.Top += border;
    r.Bottom -= border;
    DessinerTexteControle(*this, r, Caption(), WordWrap(), Alignment(), true, Layout());

    // An index of -1 draws nothing, yet the zone stays reserved and still answers clicks.
    if (fConserverZoneImageLeft && fImageLeftIndex != -1)
        DessinerGlypheImageList(*this, fImages, fImageLeftIndex, fCustomCouleurImageLeftFill, fRectImgLeft);
    if (fConserverZoneImageRight && fImageRightIndex != -1)
        DessinerGlypheImageList(*this, fImages, fImageRightIndex, fCustomCouleurImageRightFill, fRectImgRight);
}

void TZELZoneTexte::SetBoundsAdjusting(const TRect &bounds)
{
    // SetBounds realigns, which comes back to AdjustAutoSize; the flag makes that call return at
    // once. It is cleared on an exception as well, since left set it would stop all later auto
    // sizing.
    fAdjusting = true;
    try {
        SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    } catch (...) {
        fAdjusting = false;
        throw;
    }
    fAdjusting = false;
}

void TZELZoneTexte::AdjustAutoSize()
{
    // While read from a form the text zone sizes nothing, and nothing is added either
    // (Loaded sizes it once). The new bounds are set in one step: setting them realigns,
    // which asks for the auto size again, and that must not start over.
    TRect bounds;
    if (fAdjusting || !AutoSizeBounds(bounds))
        return;
    bounds.Right += kAutoSizeExtraWidth;
    // A measured size of 80 by 18 with rounding 12 becomes 87 by 24, so that two corners fit in
    // the height. With rounding -1 the second term is -2 and the measured height stands.
    bounds.Bottom = bounds.Top + std::max(bounds.Height(), 2 * fRounding);
    SetBoundsAdjusting(bounds);
}

void TZELZoneTexte::AdjustSize() { AdjustAutoSize(); }

void TZELZoneTexte::Loaded()
{
    // Must come first: in the VCL the inherited Loaded ends the loading state, and until then
    // there are no auto size bounds to take.
    TZoneTexte::Loaded();
    if (!HasState(rtl::csDesigning))
        AdjustAutoSize();
}

void TZELZoneTexte::Dispatch(TMessage &message)
{
    switch (message.Msg) {
    case CM_TEXTCHANGED:
        // the text zone's own handling is this repaint and its auto size, which this
        // one replaces: sizing twice would show the zone 7 pixels narrower in between
        Invalidate();
        AdjustAutoSize();
        return;
    case CM_FONTCHANGED:
        // the extra width comes off first so that a wrapped caption is measured in the
        // width the text zone itself would have had
        if (AutoSize())
            SetBoundsAdjusting(Bounds(Left(), Top(), Width() - kAutoSizeExtraWidth, Height()));
        TZoneTexte::Dispatch(message);
        AdjustAutoSize();
        return;
    default: TZoneTexte::Dispatch(message);
    }
}

void TZELZoneTexte::Click()
{
    TZoneTexte::Click();
    // Read after the OnClick handler has run, so this is where the mouse is at that moment. The
    // rectangles are those of the last painting; before the first one both are empty.
    const TPoint p = ScreenToClient(GetCursorPos());
    if (fConserverZoneImageLeft && fRectImgLeft.Contains(p) && OnImageLeftClick)
        OnImageLeftClick(this);
    if (fConserverZoneImageRight && fRectImgRight.Contains(p) && OnImageRightClick)
        OnImageRightClick(this);
}

void TZELZoneTexte::Notification(rtl::TComponent *component, rtl::TOperation operation)
{
    TZoneTexte::Notification(component, operation);
    // Without this the pointer would outlive its list and the next painting would use it.
    if (operation == rtl::opRemove && component == fImages)
        fImages = nullptr;
}

void RegisterZELZoneTexteClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterValueKindOnce();
    // These identifiers are the spelling forms use for the values, so renaming one breaks the
    // forms that contain it.
    static constexpr TIdentMapEntry kStyles[] = {
        {sztCustom, "sztCustom"},
        {sztNotificationInfo, "sztNotificationInfo"},
        {sztNotificationWarning, "sztNotificationWarning"},
        {sztNotificationAlert, "sztNotificationAlert"},
        {sztNotificationSuccess, "sztNotificationSuccess"},
        {sztTagDefault, "sztTagDefault"},
        {sztTagInfo, "sztTagInfo"},
        {sztTagWarning, "sztTagWarning"},
        {sztTagError, "sztTagError"},
        {sztTagSuccess, "sztTagSuccess"},
        {sztTagNew, "sztTagNew"},
        {sztTagAI, "sztTagAI"},
    };
    static constexpr TIdentMapEntry kTypes[] = {
        {stztOutlined, "stztOutlined"}, {stztLight, "stztLight"}, {stztFilled, "stztFilled"}};
    RegisterEnumIdents<TStyleZoneTexte>(kStyles);
    RegisterEnumIdents<TStyleTypeZoneTexte>(kTypes);
    using Z = TZELZoneTexte;
    // Writes pass through the setters. As fStyleLocked starts true, a border colour read after a
    // preset Style is dropped. BorderStyle here is the rounded border of this class, not the text
    // zone's.
    TPublish<Z>("TZELZoneTexte")
        .Property("AutoSize", &Z::AutoSize, &Z::SetAutoSize)
        .Property("Rounding", &Z::Rounding, &Z::SetRounding)
        .Property("Style", &Z::Style, &Z::SetStyle)
        .Property("StyleType", &Z::StyleType, &Z::SetStyleType)
        .Property("CustomCouleurBordure", &Z::CustomCouleurBordure, &Z::SetCustomCouleurBordure)
        .Property("CustomCouleurTexte", &Z::CustomCouleurTexte, &Z::SetCustomCouleurTexte)
        .Property("StyleLocked", &Z::StyleLocked, &Z::SetStyleLocked)
        .Property("ImageHeight", &Z::ImageHeight, &Z::SetImageHeight)
        .Property("ImageWidth", &Z::ImageWidth, &Z::SetImageWidth)
        .Property("ImageMarginBorder", &Z::ImageMarginBorder, &Z::SetImageMarginBorder)
        .Property("ImageMarginText", &Z::ImageMarginText, &Z::SetImageMarginText)
        .Property<TCustomImageList *>("Images", [](Z &z) { return z.Images(); },
                                      [](Z &z, TCustomImageList *images) { z.SetImages(images); })
        .Property("ImageLeftIndex", &Z::ImageLeftIndex, &Z::SetImageLeftIndex)
        .Property("ConserverZoneImageLeft", &Z::ConserverZoneImageLeft, &Z::SetConserverZoneImageLeft)
        .Event("OnImageLeftClick", &Z::OnImageLeftClick)
        .Property("CustomCouleurImageLeftFill", &Z::CustomCouleurImageLeftFill, &Z::SetCustomCouleurImageLeftFill)
        .Property("ImageRightIndex", &Z::ImageRightIndex, &Z::SetImageRightIndex)
        .Property("ConserverZoneImageRight", &Z::ConserverZoneImageRight, &Z::SetConserverZoneImageRight)
        .Event("OnImageRightClick", &Z::OnImageRightClick)
        .Property("CustomCouleurImageRightFill", &Z::CustomCouleurImageRightFill, &Z::SetCustomCouleurImageRightFill)
        .Property("BorderStyle", &Z::BorderStyle, &Z::SetBorderStyle)
        .Property("BorderSpacing", &Z::BorderSpacing, &Z::SetBorderSpacing);
    RegisterClass<Z>(QStringLiteral("TZELZoneTexte"));
}
