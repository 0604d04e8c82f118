/*
 * Converts colours between their stored 0x00BBGGRR form, Qt's QColor and text. Negative values are
 * looked up by their low byte in a fixed palette before drawing, while the name table serves the
 * writing, reading and listing of names. Reading text tries a name, then a web colour, then an
 * integer; the raising and the defaulting reader both build on that one attempt.
 */
#include "platform/vcl/Colors.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/vcl/IdentMaps.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vcl {

namespace {

// Windows 10's default system colours, as 0x00BBGGRR; index 25 is unused.
constexpr std::array<std::int32_t, 31> kSystemPalette = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    0,                  RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(0, 120, 215),
    RGB(240, 240, 240),
};

// Search order matters for values with two names: the first one is written.
constexpr TIdentMapEntry kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
    {clLtGray, "clLtGray"},
    {clDkGray, "clDkGray"},
};

// "#RGB" or "#RRGGBB" as a web colour (red first), turned into 0x00BBGGRR.
bool TryWebColor(const QString &text, TColor &color)
{
    // The two sizes are the digits plus the # sign: 4 for #RGB, 7 for #RRGGBB.
    if (!text.startsWith(u'#') || (text.size() != 4 && text.size() != 7))
        return false;
    const QStringView digits = QStringView(text).mid(1);
    // Limited to ASCII because std::isxdigit is defined only for unsigned char values and EOF.
    // With just hexadecimal digits left, toUInt below cannot fail.
    if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); }))
        return false;
    // #FF8800 gives v = 0xFF8800; its red, 0xFF, ends in the low byte, so the colour is
    // 0x000088FF.
    const unsigned v = digits.toUInt(nullptr, 16);
    if (digits.size() == 3) // each digit doubled: #F80 is #FF8800
        color = RGB(((v >> 8) & 0xF) * 17, ((v >> 4) & 0xF) * 17, (v & 0xF) * 17);
    else
        color = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    return true;
}

} // namespace

std::int32_t GetSysColor(int index)
{
    return index >= 0 && index < int(kSystemPalette.size()) ? kSystemPalette[index] : 0;
}

std::int32_t ColorToRGB(TColor color)
{
    // clBtnFace is 0xFF00000F, negative as a 32-bit value; its low byte 15 picks RGB(240, 240,
    // 240).
    return color < 0 ? GetSysColor(color & 0xFF) : std::int32_t(color);
}

QColor ToQColor(TColor color)
{
    // The top byte is not looked at, so the markers come out as plain colours: clNone (0x1FFFFFFF)
    // as white, clDefault (0x20000000) as black.
    const std::uint32_t rgb = std::uint32_t(ColorToRGB(color));
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor &color)
{
    // Alpha is dropped; the result is never negative, so it never names a system colour.
    return RGB(color.red(), color.green(), color.blue());
}

bool ColorToIdent(int color, QString &ident) { return IntToIdent(color, ident, kColorNames); }

bool IdentToColor(const QString &ident, int &color) { return IdentToInt(ident, color, kColorNames); }

void GetColorValues(const std::function<void(const QString &ident)> &proc)
{
    // Names that share a value, such as clGray and clDkGray, are both passed.
    for (const TIdentMapEntry &entry : kColorNames)
        proc(QString::fromLatin1(entry.Name));
}

QString ColorToString(TColor color)
{
    QString name;
    // 0x00C0C0C0 has two names; clSilver stands before clLtGray in the table and is the one
    // written.
    if (ColorToIdent(color, name))
        return name;
    // The unsigned conversion keeps negative values at eight digits: -1 gives $FFFFFFFF, and
    // 0x00123456 gives $00123456.
    return QStringLiteral("$%1").arg(std::uint32_t(color), 8, 16, QLatin1Char('0')).toUpper();
}

bool TryStringToColor(const QString &text, TColor &color)
{
    int named = 0;
    // `color` is written only when one of the three forms matches, so the caller's value survives
    // a failure.
    if (IdentToColor(text, named)) {
        color = TColor(named);
        return true;
    }
    if (TryWebColor(text, color))
        return true;
    int v = 0;
    if (!rtl::TryStrToInt(text, v))
        return false;
    color = TColor(v);
    return true;
}

TColor StringToColor(const QString &text)
{
    TColor c{};
    if (!TryStringToColor(text, c))
        throw rtl::EConvertError(rtl::texts::InvalidInteger.arg(text));
    return c;
}

TColor StringToColorDef(const QString &text, TColor defaultColor)
{
    TColor c{};
    return TryStringToColor(text, c) ? c : defaultColor;
}

} // namespace vcl
