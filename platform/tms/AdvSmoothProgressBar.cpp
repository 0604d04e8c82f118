/*
 * Draws a rounded track filled from the left and writes a formatted value over it. The property
 * setters ignore an equal value; otherwise they store the new one and invalidate the control.
 * Paint passes its canvas to PaintOn, which takes the filled share from the position within the
 * range and the text from ValueText, which in turn relies on FormatFloatValue. The registration at
 * the end publishes the properties by name.
 */
#include "platform/tms/AdvSmoothProgressBar.h"

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/DrawText.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/GdiPlus.h"

#include <algorithm>
#include <cmath>

namespace vcl {

namespace {

// A TColor keeps red in its low byte, so 0xE0A060 gives red 0x60, green 0xA0 and blue 0xE0.
ARGB ToARGB(TColor color)
{
    const std::uint32_t rgb = std::uint32_t(ColorToRGB(color));
    return MakeColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

void AddRoundRect(TGPGraphicsPath &path, const TGPRectF &r, float radius)
{
    // The corner diameter is limited to the shorter side so that the arcs cannot overlap: a 199 by
    // 19 track with radius 10 gets 19, which makes both ends half circles.
    const float d = std::min({radius * 2, r.Width, r.Height});
    if (d <= 0) {
        path.AddRectangle(r);
        return;
    }
    path.AddArc(r.X, r.Y, d, d, 180, 90);
    path.AddArc(r.X + r.Width - d, r.Y, d, d, 270, 90);
    path.AddArc(r.X + r.Width - d, r.Y + r.Height - d, d, d, 0, 90);
    path.AddArc(r.X, r.Y + r.Height - d, d, d, 90, 90);
    path.CloseFigure();
}

const TIdentMapEntry kValueTypes[] = {{vtPercentage, "vtPercentage"}, {vtAbsolute, "vtAbsolute"}};

} // namespace

// Replaces the first usable specifier in one pass: "%.0f%%" with 42.4 gives "42%". A width or a
// second specifier is copied as written, so "%5.1f" stays "%5.1f". QString::number ignores the
// user's locale, so the decimal separator is a point.
QString FormatFloatValue(const QString &format, double value)
{
    QString out;
    bool used = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        // "%[.N](f|e|g)" takes the one value; the first only.
        qsizetype j = i + 1;
        int precision = 6;
        // A point without digits means precision 0. No more digits are taken once the number
        // reaches 20, so it cannot exceed 199.
        if (j < format.size() && format[j] == u'.') {
            ++j;
            precision = 0;
            while (j < format.size() && format[j].isDigit() && precision < 20)
                precision = precision * 10 + format[j++].digitValue();
        }
        if (j < format.size() && !used && QStringLiteral("feg").contains(format[j].toLower())) {
            const char kind = char(format[j].toLower().toLatin1());
            out += QString::number(value, kind, precision);
            used = true;
            i = j;
            continue;
        }
        out += c;
    }
    return out;
}

TAdvSmoothProgressBar::TAdvSmoothProgressBar(rtl::TComponent *owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 200, 20);
    // An opaque control has to paint its whole rectangle; PaintOn does so by filling the client
    // area before it draws the track.
    SetControlStyle(ControlStyle() | csOpaque);
}

void TAdvSmoothProgressBar::Changed()
{
    Invalidate();
}

void TAdvSmoothProgressBar::SetMinimum(double v)
{
    if (v == fMinimum)
        return;
    // While a form is being read, Minimum may arrive before Maximum: 150 has to be accepted
    // although Maximum is still 100.
    if (v >= fMaximum && !ComponentState().testFlag(rtl::csReading))
        throw rtl::EInvalidOperation(QStringLiteral("Valeur minimale incorrecte : %1").arg(v));
    fMinimum = v;
    fPosition = std::max(fPosition, fMinimum);
    Changed();
}

void TAdvSmoothProgressBar::SetMaximum(double v)
{
    if (v == fMaximum)
        return;
    // NaN gets past the comparison, which is false for it; the isfinite test refuses it, and
    // infinity too.
    if (v <= fMinimum || !std::isfinite(v))
        throw rtl::EInvalidOperation(QStringLiteral("Valeur maximale incorrecte : %1").arg(v));
    fMaximum = v;
    fPosition = std::min(fPosition, fMaximum);
    Changed();
}

void TAdvSmoothProgressBar::SetPosition(double v)
{
    // A NaN or infinite value leaves the position as it is, without an exception.
    if (!std::isfinite(v))
        return;
    v = std::clamp(v, fMinimum, fMaximum);
    if (v == fPosition)
        return;
    fPosition = v;
    Changed();
}

void TAdvSmoothProgressBar::SetValueFormat(const QString &v)
{
    if (v == fValueFormat)
        return;
    fValueFormat = v;
    Changed();
}

void TAdvSmoothProgressBar::SetValueType(TProgressValueType v)
{
    if (v == fValueType)
        return;
    fValueType = v;
    Changed();
}

void TAdvSmoothProgressBar::SetValueVisible(bool v)
{
    if (v == fValueVisible)
        return;
    fValueVisible = v;
    Changed();
}

#define ZEL_COLOR_SETTER(Name, field)                                                                                   \
    void TAdvSmoothProgressBar::Set##Name(TColor v)                                                                      \
    {                                                                                                                    \
        if (v == field)                                                                                                  \
            return;                                                                                                      \
        field = v;                                                                                                       \
        Changed();                                                                                                       \
    }
ZEL_COLOR_SETTER(ProgressColor, fProgressColor)
ZEL_COLOR_SETTER(ProgressColorTo, fProgressColorTo)
ZEL_COLOR_SETTER(BackgroundColor, fBackgroundColor)
ZEL_COLOR_SETTER(BorderColor, fBorderColor)
#undef ZEL_COLOR_SETTER

QString TAdvSmoothProgressBar::ValueText() const
{
    const double range = fMaximum - fMinimum;
    // With Minimum 50, Maximum 150 and position 75 the percentage is 25. The range test avoids a
    // division by zero.
    const double value = fValueType == vtAbsolute ? fPosition : range > 0 ? (fPosition - fMinimum) * 100.0 / range : 0.0;
    return FormatFloatValue(fValueFormat, value);
}

void TAdvSmoothProgressBar::PaintOn(TCanvas &canvas)
{
    const TRect all = ClientRect();
    // what lies outside the rounded track takes the parent's colour
    const TColor back = Parent() ? Parent()->Color() : Color();
    canvas.Brush().SetColor(back);
    canvas.FillRect(all);

    TGPGraphics graphics(canvas.Handle());
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    const float radius = float(all.Height()) / 2;
    // The inset keeps the outline within the client area: a 200 by 20 control gets a 199 by 19
    // track.
    const TGPRectF track{float(all.Left) + 0.5f, float(all.Top) + 0.5f, float(all.Width()) - 1, float(all.Height()) - 1};
    TGPGraphicsPath trackPath;
    AddRoundRect(trackPath, track, radius);
    graphics.FillPath(TGPSolidBrush(ToARGB(fBackgroundColor)), trackPath);

    const double range = fMaximum - fMinimum;
    const double fraction = range > 0 ? std::clamp((fPosition - fMinimum) / range, 0.0, 1.0) : 0.0;
    const float filled = float(track.Width * fraction);
    // Below one pixel nothing is filled. Above it the fill is at least as wide as the track's
    // shorter side, so that its ends stay round: at 1% of a 199 by 19 track, filled is 1.99 but
    // the shape is 19 wide.
    if (filled >= 1) {
        TGPGraphicsPath fillPath;
        AddRoundRect(fillPath, {track.X, track.Y, std::max(filled, std::min(track.Width, track.Height)), track.Height}, radius);
        // The gradient spans the whole track, not the filled part, so a given point keeps its
        // colour while the bar grows.
        TGPLinearGradientBrush brush(track, ToARGB(fProgressColor), ToARGB(fProgressColorTo), LinearGradientModeHorizontal);
        graphics.FillPath(brush, fillPath);
    }
    // Drawn after the fill, which would otherwise cover part of the outline.
    graphics.DrawPath(TGPPen(ToARGB(fBorderColor)), trackPath);

    if (!fValueVisible)
        return;
    canvas.Font() = Font();
    // With a solid brush the text would paint a background box over the bar.
    canvas.Brush().SetStyle(bsClear);
    TRect text = all;
    canvas.TextRect(text, ValueText(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void TAdvSmoothProgressBar::Paint()
{
    PaintOn(Canvas());
}

void RegisterAdvSmoothProgressBarClasses()
{
    // Later calls return at once, so the enum names and the class are registered a single time.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterEnumIdents<TProgressValueType>(kValueTypes);
    using P = TAdvSmoothProgressBar;
    TPublish<P>("TAdvSmoothProgressBar")
        .Property("Minimum", &P::Minimum, &P::SetMinimum)
        .Property("Maximum", &P::Maximum, &P::SetMaximum)
        .Property("Position", &P::Position, &P::SetPosition)
        .Property("ValueFormat", &P::ValueFormat, &P::SetValueFormat)
        .Property("ValueType", &P::ValueType, &P::SetValueType)
        .Property("ValueVisible", &P::ValueVisible, &P::SetValueVisible)
        .Property("ProgressColor", &P::ProgressColor, &P::SetProgressColor)
        .Property("ProgressColorTo", &P::ProgressColorTo, &P::SetProgressColorTo)
        .Property("BackgroundColor", &P::BackgroundColor, &P::SetBackgroundColor)
        .Property("BorderColor", &P::BorderColor, &P::SetBorderColor);
    RegisterClass<P>(QStringLiteral("TAdvSmoothProgressBar"));
}

} // namespace vcl
