/*
 * Works out what a small icon button shows, how wide it is and how it is drawn, then registers its
 * classes and property names. Painting first settles one picture from the button and its styler,
 * takes the other look values from the effective appearance, and turns the press, mouse and
 * enabled flags into one state that selects the colours. The caption is drawn first, then the
 * shape, then the icon on top of it. The automatic width makes its own search for a picture, by
 * width, so a change to one search concerns the other too.
 */
#include "controls/VivuRivizo.ToolButton.h"

#include "controls/GDIPUtils.h"
#include "controls/GlobalStyle.h"
#include "controls/PersoAppStyler.h"
#include "platform/vcl/DrawText.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/GdiPlus.h"

#include <utility>

using namespace vcl;

// --- TPersoToolButtonAppearance

void TPersoToolButtonAppearance::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TPersoToolButtonAppearance::SetPicture(const TPicture &picture)
{
    // CopyPicture refuses just the copy of a picture onto itself, so another picture with the same
    // pixels still raises the change.
    if (CopyPicture(fPicture, picture))
        Changed();
}

void TPersoToolButtonAppearance::Assign(const rtl::TPersistent *source)
{
    const auto *s = dynamic_cast<const TPersoToolButtonAppearance *>(source);
    if (!s) {
        // The cast also yields null for a null source, so both that and a foreign type end in the
        // base method, with nothing copied here.
        rtl::TPersistent::Assign(source);
        return;
    }
    // The fields are written directly: going through the setters would raise OnChange once per
    // differing value, with the copy half done.
    fShape = s->fShape;
    fShapeColorDown = s->fShapeColorDown;
    fShapeColorHot = s->fShapeColorHot;
    fCaptionColorDown = s->fCaptionColorDown;
    fCaptionColorHot = s->fCaptionColorHot;
    CopyPicture(fPicture, s->fPicture);
    fPictureMargin = s->fPictureMargin;
    fPictureStretch = s->fPictureStretch;
    fImageIndex = s->fImageIndex;
    Changed();
}

// --- TPersoToolButtonStyler

TPersoToolButtonStyler::TPersoToolButtonStyler(rtl::TComponent *owner) : TButtonStylerOf(owner) {}

// --- TPersoToolButton

TPersoToolButton::TPersoToolButton(rtl::TComponent *owner) : TStyledPersoButton(owner) {}

// Lets go of the styler while this object is still a whole TPersoToolButton; in the base
// destructors its own part is already gone.
TPersoToolButton::~TPersoToolButton() { SetStyler(nullptr); }

void TPersoToolButton::SetTexteIcone(const QString &v)
{
    if (v == fTexteIcone)
        return;
    fTexteIcone = v;
    Invalidate();
}

namespace {

bool ValidIndex(const TPngImageList *images, int index) { return images && index >= 0 && index < images->Count(); }

void LoadFromList(TPicture &picture, TPngImageList *images, int index)
{
    // A picture already found wins over the list, so the order of the calls in ResolvePicture is
    // the order of precedence. A null list or an index such as the default -1 leaves the picture
    // empty for the next candidate.
    if (picture.Empty() && ValidIndex(images, index))
        picture.SetGraphic(&images->Item(index)->Png());
}

} // namespace

void TPersoToolButton::ResolvePicture(TPicture &picture)
{
    picture.Assign(fAppearance->Picture());
    LoadFromList(picture, fImages, fAppearance->ImageIndex());
    if (fStyler) {
        if (picture.Empty())
            picture.Assign(fStyler->Appearance().Picture());
        // The styler supplies an index but no list: it is looked up in this button's own images,
        // so one styler can show different pictures on buttons with different lists.
        LoadFromList(picture, fImages, fStyler->Appearance().ImageIndex());
    }
}

// With a shape, client 100 x 24, picture margin 1, caption margin 4 and a caption 50 wide: 24 + 1,
// then 4 + 50 + 4 + 2, gives 85. Without a shape, a list image 16 wide counts 16 + 2 * 1 = 18 in
// place of the 25.
void TPersoToolButton::AdjustWidthSize()
{
    TPersoToolButtonAppearance &a = EffectiveAppearance();
    const int pm = a.PictureMargin();
    auto pictureWidth = [&](const TPersoToolButtonAppearance &from) {
        if (ValidIndex(fImages, from.ImageIndex()))
            return fImages->Width() + 2 * pm;
        if (!from.Picture().Empty())
            return from.Picture().Width() + 2 * pm;
        return 0;
    };
    int width = 0;
    if (a.Shape() != asNone) {
        width = std::min(ClientWidth(), ClientHeight()) + pm;
    } else {
        width = pictureWidth(*fAppearance);
        // Zero stands for "no picture here", which is what passes the question on to the styler.
        if (width == 0 && fStyler)
            width = pictureWidth(fStyler->Appearance());
    }
    width += a.CaptionMargin();
    if (!Caption().isEmpty()) {
        TCanvas &c = Canvas();
        c.SetFont(Font());
        width += c.TextWidth(Caption());
    }
    width += a.CaptionMargin() + 2;
    SetWidth(width);
}

void TPersoToolButton::ChangeScale(int m, int d, bool isDpiChange)
{
    TCustomPersoButton::ChangeScale(m, d, isDpiChange);
    if (m == d)
        return;
    // Only the button's own margins are scaled: a styler's appearance serves many buttons and
    // would be scaled once for each of them. From 96 to 144, a margin of 4 becomes 6 and a margin
    // of 1 becomes 2, as MulDiv rounds to nearest.
    fAppearance->SetCaptionMargin(MulDiv(fAppearance->CaptionMargin(), m, d));
    fAppearance->SetPictureMargin(MulDiv(fAppearance->PictureMargin(), m, d));
}

void TPersoToolButton::Dispatch(TMessage &m)
{
    TCustomPersoButton::Dispatch(m);
    if (m.Msg == CM_TEXTCHANGED && fAutoSizeWidth)
        AdjustWidthSize();
}

void TPersoToolButton::Paint() { PaintOn(Canvas()); }

std::array<TPoint, 6> HexagonPoints(int x, int y, int w, int h)
{
    // For a 28 x 28 box at the origin, a = 2, b = 7 and d = 21: the corners run (2,7), (14,0),
    // (26,7), (26,21), (14,28), (2,21). They must stay in this order around the outline, or the
    // filled polygon would cross itself.
    const int a = w / 14, b = h / 4, d = 3 * h / 4;
    return {TPoint{x + a, y + b}, TPoint{x + w / 2, y},     TPoint{x + w - a, y + b},
            TPoint{x + w - a, y + d}, TPoint{x + w / 2, y + h}, TPoint{x + a, y + d}};
}

namespace {

void FillShape(TCanvas &canvas, TAppearanceShape shape, const TRect &s, TColor color)
{
    if (shape == asNone || color == clNone)
        return;
    TGPGraphics g(canvas.Handle());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    const TGPSolidBrush brush(ColorToARGB(color, 255));
    const float x = float(s.Left), y = float(s.Top), w = float(s.Width()), h = float(s.Height());
    if (shape == asCircle) {
        // One pixel less than the box each way, so the smoothed right and bottom edges stay inside
        // it.
        g.FillEllipse(brush, MakeRect(x, y, w - 1, h - 1));
        return;
    }
    std::array<TGPPointF, 6> points;
    const auto corners = HexagonPoints(s.Left, s.Top, s.Width(), s.Height());
    for (std::size_t i = 0; i < corners.size(); ++i)
        points[i] = MakePoint(float(corners[i].X), float(corners[i].Y));
    g.FillPolygon(brush, points);
}

TRect CenteredIn(const TRect &box, int w, int h)
{
    // A 16-pixel item in a 24-pixel box starts 4 pixels in. An item larger than the box gets a
    // negative offset and sticks out on both sides.
    const int left = box.Left + (box.Width() - w) / 2, top = box.Top + (box.Height() - h) / 2;
    return Rect(left, top, left + w, top + h);
}

} // namespace

void TPersoToolButton::PaintOn(TCanvas &canvas)
{
    TPicture picture;
    ResolvePicture(picture);
    TPersoToolButtonAppearance &a = EffectiveAppearance();
    // Must come before the state is read below: this is where bsDisabled enters or leaves fState.
    UpdateEnabledState();
    const bool pressed = Pressed();
    const bool disabled = fState == bsDisabled;
    const bool hot = !pressed && !disabled && fMouseInControl;
    const int cw = ClientWidth(), ch = ClientHeight();
    const int pm = a.PictureMargin(), cm = a.CaptionMargin();
    const bool hasIcon = !picture.Empty() || !fTexteIcone.isEmpty();

    // The caption colour goes into the canvas's font, not the control's: setting the
    // control's font from paint would paint again.
    canvas.SetFont(Font());
    TColor captionColor = a.CaptionColor();
    if (pressed)
        captionColor = a.CaptionColorDown();
    else if (hot)
        captionColor = a.CaptionColorHot();
    else if (disabled)
        captionColor = clGray;
    canvas.Font().SetColor(captionColor);

    int c = 0;
    // c is the side of the square kept for the icon: the picture's width without a shape, else the
    // smaller client side. An icon text with neither shape nor picture therefore gets 0.
    if (hasIcon)
        c = a.Shape() == asNone ? picture.Width() : std::min(cw, ch);
    TRect T = Rect(0, 0, cw, ch);
    // With picture margin 1, c = 24 and caption margin 4, the caption starts at 1 + 24 + 4 = 29.
    // Without an icon it is inset by its own margin on both sides.
    if (hasIcon)
        T.Left = pm + c + std::max(pm, cm);
    else
        T = Rect(cm, 0, cw - cm, ch);

    if (!Caption().isEmpty()) {
        unsigned align = DT_CENTER;
        if (a.CaptionAlignment() == taLeftJustify)
            align = DT_LEFT;
        else if (a.CaptionAlignment() == taRightJustify)
            align = DT_RIGHT;
        canvas.Brush().SetStyle(bsClear);
        TRect r = T;
        canvas.TextRect(r, Caption(), DT_SINGLELINE | DT_VCENTER | align);
    }
    const bool iconText = !fTexteIcone.isEmpty();
    // an icon text without room (no shape, no picture) shows nothing
    if (!hasIcon || (iconText && picture.Empty() && c <= 2))
        return;

    TRect I = iconText ? Rect(0, 0, c - 2, c - 2) : Rect(0, 0, picture.Width(), picture.Height());
    TRect S;
    if (a.Shape() != asNone) {
        S = Rect(pm, 0, pm + c, c);
        // Stretching goes by the shape's square, with a fifth of its width passed as margin: 4 for
        // a side of 24. Unstretched pictures keep their natural size and icon text its c - 2
        // square, both centred.
        if (a.PictureStretch() && !iconText)
            I = CalculerRectImage(S, S.Width() / 5, picture);
        else
            I = CenteredIn(S, I.Width(), I.Height());
    } else if (a.PictureStretch() && !iconText) {
        I = CalculerRectImage(I, pm, picture);
    } else {
        I = CenteredIn(Rect(0, 0, c, c), I.Width(), I.Height());
    }

    TColor shapeColor = clNone, iconColor = a.PictureColor();
    // Used only when the icon colour is clNone, since a tint replaces the picture's own colours: 0
    // gives grey, 1 the picture as it is, 2 stronger colours. At rest shapeColor stays clNone, so
    // no shape is filled.
    int saturation = 1;
    if (pressed) {
        shapeColor = a.ShapeColorDown();
        iconColor = a.PictureColorDown();
        saturation = 2;
    } else if (hot) {
        shapeColor = a.ShapeColorHot();
        iconColor = a.PictureColorHot();
        saturation = 2;
    } else if (disabled) {
        shapeColor = AssombrirCouleur(a.CaptionColor(), 10);
        iconColor = a.PictureColorHot();
        saturation = 0;
    }
    if (a.Shape() != asNone)
        FillShape(canvas, a.Shape(), S, shapeColor);

    if (iconText) {
        // Starts from the canvas font, which already holds the caption colour of this state; with
        // an icon colour of clNone the text keeps that colour.
        TFont font(canvas.Font());
        font.SetStyle({});
        font.SetSize(canvas.Font().Size() + 4);
        if (iconColor != clNone)
            font.SetColor(iconColor);
        canvas.SetFont(font);
        canvas.Brush().SetStyle(bsClear);
        TRect r = I;
        // DT_NOCLIP lets a text too large for the small square run over its edges instead of being
        // cut.
        canvas.TextRect(r, fTexteIcone, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOCLIP);
    } else if (iconColor != clNone) {
        DrawPictureTinted(canvas, picture, iconColor, I);
    } else {
        DrawPictureSaturated(canvas, picture, I, std::uint8_t(saturation));
    }
}

void RegisterToolButtonClasses()
{
    static constexpr TIdentMapEntry kShapes[] = {{asNone, "asNone"}, {asCircle, "asCircle"}, {asHexagon, "asHexagon"}};
    RegisterEnumIdents<TAppearanceShape>(kShapes);
    RegisterPointerType<TPersoToolButtonAppearance>();

    using A = TPersoToolButtonAppearance;
    // Picture has no setter: the getter hands out the live picture, so filling it through this
    // property does not pass through SetPicture.
    TPublish<A>("TPersoToolButtonAppearance")
        .Property("Shape", &A::Shape, &A::SetShape)
        .Property("ShapeColorHot", &A::ShapeColorHot, &A::SetShapeColorHot)
        .Property("ShapeColorDown", &A::ShapeColorDown, &A::SetShapeColorDown)
        .Property("CaptionAlignment", &A::CaptionAlignment, &A::SetCaptionAlignment)
        .Property("CaptionColor", &A::CaptionColor, &A::SetCaptionColor)
        .Property("CaptionColorHot", &A::CaptionColorHot, &A::SetCaptionColorHot)
        .Property("CaptionColorDown", &A::CaptionColorDown, &A::SetCaptionColorDown)
        .Property("CaptionMargin", &A::CaptionMargin, &A::SetCaptionMargin)
        .Property<TPicture *>("Picture", [](A &a) { return &a.Picture(); }, nullptr)
        .Property("PictureColor", &A::PictureColor, &A::SetPictureColor)
        .Property("PictureColorHot", &A::PictureColorHot, &A::SetPictureColorHot)
        .Property("PictureColorDown", &A::PictureColorDown, &A::SetPictureColorDown)
        .Property("PictureMargin", &A::PictureMargin, &A::SetPictureMargin)
        .Property("PictureStretch", &A::PictureStretch, &A::SetPictureStretch)
        .Property("ImageIndex", &A::ImageIndex, &A::SetImageIndex);

    TPublish<TPersoToolButtonStyler>("TPersoToolButtonStyler")
        .Property<A *>("Appearance", [](TPersoToolButtonStyler &s) { return &s.Appearance(); }, nullptr)
        .Event("OnChange", &TPersoToolButtonStyler::OnChange);

    using B = TPersoToolButton;
    TPublish<B>("TPersoToolButton")
        .Property<TPngImageList *>("Images", [](B &b) { return b.Images(); }, [](B &b, TPngImageList *l) { b.SetImages(l); })
        .Property<A *>("Appearance", [](B &b) { return &b.Appearance(); }, nullptr)
        .Property("TexteIcone", &B::TexteIcone, &B::SetTexteIcone)
        .Property<TPersoToolButtonStyler *>("Styler", [](B &b) { return b.Styler(); },
                                            [](B &b, TPersoToolButtonStyler *s) { b.SetStyler(s); })
        .Property("AutoSizeWidth", &B::AutoSizeWidth, &B::SetAutoSizeWidth);

    RegisterClass<TPersoToolButtonStyler>(QStringLiteral("TPersoToolButtonStyler"));
    RegisterClass<TPersoToolButton>(QStringLiteral("TPersoToolButton"));
    RegisterFormStylerKind<TPersoToolButtonStyler>(fskToolButtonStyler);
}
