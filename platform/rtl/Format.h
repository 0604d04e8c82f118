#pragma once
// Delphi's Format for texts that users write (display and footer formats): the directives
// "%" [index ":"] ["-"] [width] ["." precision] type, with type d, u, x, e, f, g, n, m or s,
// "*" for a width or precision taken from the arguments, and "%%" for a percent sign.
//
// Unlike Delphi's, it never raises and never reads an argument it was not given: a
// directive that is malformed, that asks for a missing argument or for one of another
// kind, or that stops at the end of the text is copied into the result as written (a
// directive that names a present argument of the wrong kind still moves on past it).
// Widths and precisions are capped at FormatMaxWidth, so no format makes a huge text.
// Never a C format function: the format is data, not code.
#include "platform/rtl/Currency.h"
#include "platform/rtl/FormatSettings.h"

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace rtl {

constexpr int FormatMaxWidth = 1024;

// One argument: an integer (d, u, x, and "*"), a float (e, f, g, n, m) or a text (s).
// An amount is a float argument.
class TFormatArg {
public:
    enum Kind : std::uint8_t { akInteger, akFloat, akString };

    TFormatArg(int value) : fKind(akInteger), fInt(value) {}
    TFormatArg(long value) : fKind(akInteger), fInt(value) {}
    TFormatArg(long long value) : fKind(akInteger), fInt(value) {}
    TFormatArg(unsigned value) : fKind(akInteger), fInt(value) {}
    TFormatArg(double value) : fKind(akFloat), fFloat(value) {}
    TFormatArg(Currency value) : fKind(akFloat), fFloat(value.ToDouble()) {}
    TFormatArg(const QString &value) : fKind(akString), fText(value) {}
    TFormatArg(const char *value) : fKind(akString), fText(QString::fromUtf8(value)) {}
    // Without this a pointer would become an integer or a Boolean.
    template <class T> TFormatArg(T *) = delete;

    Kind ArgKind() const { return fKind; }
    std::int64_t Integer() const { return fInt; }
    double Float() const { return fFloat; }
    const QString &Text() const { return fText; }

private:
    Kind fKind;
    std::int64_t fInt = 0;
    double fFloat = 0;
    QString fText;
};

QString Format(const QString &format, std::span<const TFormatArg> args, const TFormatSettings &settings);
QString Format(const QString &format, std::span<const TFormatArg> args);
QString Format(const QString &format, std::initializer_list<TFormatArg> args);
QString Format(const QString &format, std::initializer_list<TFormatArg> args, const TFormatSettings &settings);

} // namespace rtl
