#pragma once
// The component pack's smooth progress bar: a rounded track filled from the left in two
// colours, with its value written over it. The value is shown as a percentage of the
// range (or as the position itself) through a printf-style format of one floating value,
// "%.0f%%" by default.
#include "platform/vcl/Controls.h"

#include <QString>

namespace vcl {

enum TProgressValueType : std::uint8_t { vtPercentage, vtAbsolute };

class TAdvSmoothProgressBar : public TCustomControl {
public:
    explicit TAdvSmoothProgressBar(rtl::TComponent *owner = nullptr);

    double Minimum() const { return fMinimum; }
    // EInvalidOperation when at or above Maximum; the position is kept inside the range.
    void SetMinimum(double v);
    double Maximum() const { return fMaximum; }
    // EInvalidOperation when at or below Minimum.
    void SetMaximum(double v);
    double Position() const { return fPosition; }
    // Clamped to Minimum .. Maximum.
    void SetPosition(double v);

    QString ValueFormat() const { return fValueFormat; }
    void SetValueFormat(const QString &v);
    TProgressValueType ValueType() const { return fValueType; }
    void SetValueType(TProgressValueType v);
    bool ValueVisible() const { return fValueVisible; }
    void SetValueVisible(bool v);
    TColor ProgressColor() const { return fProgressColor; }
    void SetProgressColor(TColor v);
    TColor ProgressColorTo() const { return fProgressColorTo; }
    void SetProgressColorTo(TColor v);
    TColor BackgroundColor() const { return fBackgroundColor; }
    void SetBackgroundColor(TColor v);
    TColor BorderColor() const { return fBorderColor; }
    void SetBorderColor(TColor v);

    // The text shown over the bar now.
    QString ValueText() const;
    // The painting of Paint, on any canvas (tests paint into images).
    void PaintOn(TCanvas &canvas);

protected:
    void Paint() override;

private:
    void Changed();
    double fMinimum = 0;
    double fMaximum = 100;
    double fPosition = 0;
    QString fValueFormat = QStringLiteral("%.0f%%");
    TProgressValueType fValueType = vtPercentage;
    bool fValueVisible = true;
    TColor fProgressColor = TColor(0xE0A060);
    TColor fProgressColorTo = TColor(0xB06A20);
    TColor fBackgroundColor = TColor(0xF2EEEA);
    TColor fBorderColor = TColor(0xD8D2CC);
};

// Formats `value` as a printf format of one floating value would: "%f", "%.Nf", "%e"
// and "%g" with an optional precision, "%%" for a percent sign; anything else is copied.
// Never reads past its one value.
QString FormatFloatValue(const QString &format, double value);

void RegisterAdvSmoothProgressBarClasses();

} // namespace vcl
