#pragma once
// TFont: a font as the VCL describes it (face name, point size or pixel height, style,
// colour) and its mapping onto a QFont with integer, additive advances: a pixel size,
// kerning off, full hinting, no sub-pixel anti-aliasing. Faces missing on Linux are
// replaced: Carlito for Calibri, DejaVu for the others.
#include "platform/rtl/Component.h"
#include "platform/vcl/Colors.h"

#include <QFlags>
#include <QFont>
#include <QString>
#include <functional>
#include <optional>

namespace vcl {

enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

enum TFontPitch : std::uint8_t { fpDefault, fpVariable, fpFixed };
enum TFontQuality : std::uint8_t { fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType, fqClearTypeNatural };
using TFontCharset = std::uint8_t;
constexpr TFontCharset DEFAULT_CHARSET = 1;

// The DPI new fonts take: the one set (a test's DPI provider), else the screen's as the
// source gives it (the control layer installs one), else 96. 0 goes back to the source.
int DefaultFontPixelsPerInch();
void SetDefaultFontPixelsPerInch(int ppi);
using TDpiSource = int (*)();
void SetDefaultFontDpiSource(TDpiSource source);

class TFont : public rtl::TPersistent {
    Q_GADGET
    Q_PROPERTY(int Charset READ CharsetValue WRITE SetCharsetValue)
    Q_PROPERTY(vcl::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(int Size READ Size WRITE SetSize STORED false)
    Q_PROPERTY(vcl::TFontStyles Style READ Style WRITE SetStyle)
    ZEL_PUBLISHED_CLASS
public:
    TFont();
    TFont(const QString &name, int size, TFontStyles style = {});
    // Copies the attributes, not the handler.
    TFont(const TFont &other);
    TFont &operator=(const TFont &other);
    ~TFont() override = default;

    QString Name() const { return fName; }
    void SetName(const QString &name);
    // Points: -MulDiv(Height, 72, PixelsPerInch), as the VCL reads it back.
    int Size() const;
    void SetSize(int points);
    // Negative: the character (em) height in pixels; positive: the cell height; 0: default.
    int Height() const { return fHeight; }
    void SetHeight(int height);
    TFontStyles Style() const { return fStyle; }
    void SetStyle(TFontStyles style);
    TColor Color() const { return fColor; }
    void SetColor(TColor color);
    int PixelsPerInch() const { return fPixelsPerInch; }
    // Keeps Height, as the VCL does; Size then reads differently.
    void SetPixelsPerInch(int ppi);
    TFontCharset Charset() const { return fCharset; }
    void SetCharset(TFontCharset charset);
    TFontPitch Pitch() const { return fPitch; }
    void SetPitch(TFontPitch pitch);
    TFontQuality Quality() const { return fQuality; }
    void SetQuality(TFontQuality quality);
    int Orientation() const { return fOrientation; }
    void SetOrientation(int tenthsOfDegree);

    // Copies every attribute of another font; notifies once, and only when something
    // differed. Any other source raises the assignment error.
    void Assign(const rtl::TPersistent *source) override;
    void Assign(const TFont &source);
    bool SameAs(const TFont &other) const;

    // Called after every effective change.
    std::function<void(TFont &sender)> OnChange;

    // The Qt font this one maps to (substituted face, pixel size, style).
    const QFont &ToQFont() const;
    // What decides the font's metrics (face, pixel size, bold and italic, quality), as
    // one text; kept with the Qt font.
    const QString &MetricsKey() const;
    // The em size in pixels that Height asks for (a positive cell height is converted).
    int EmPixels() const;

protected:
    virtual void Changed();

private:
    void SetAndNotify(auto &field, auto value);
    void ForgetQFont();
    int CharsetValue() const { return fCharset; }
    void SetCharsetValue(int charset) { SetCharset(TFontCharset(charset)); }

    QString fName = QStringLiteral("Tahoma");
    int fHeight = -11;
    int fPixelsPerInch = 96;
    TFontStyles fStyle;
    TColor fColor = clWindowText;
    TFontCharset fCharset = DEFAULT_CHARSET;
    TFontPitch fPitch = fpDefault;
    TFontQuality fQuality = fqDefault;
    int fOrientation = 0;
    mutable std::optional<QFont> fQFont;
    mutable QString fKey;
};

// Face names: the installed family of that name (any case), else a registered
// substitute, else DejaVu Sans (DejaVu Sans Mono and DejaVu Serif for the usual
// fixed-pitch and serif faces).
QString SubstituteFontFamily(const QString &name);
void RegisterFontSubstitute(const QString &name, const QString &family);
// A font usable by this process only (AddFontMemResourceEx); its family name, or empty
// when the data is not a font.
QString AddPrivateFont(const QByteArray &data);

} // namespace vcl

Q_DECLARE_METATYPE(vcl::TFontStyles)
