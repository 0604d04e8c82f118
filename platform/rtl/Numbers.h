#pragma once
// The Delphi runtime's number routines and number texts: banker's rounding, integer and
// float conversions with the format settings (process-wide, or given explicitly).
// Texts follow the original's forms exactly, because documents and JSON store them.
#include "platform/rtl/Currency.h"
#include "platform/rtl/FormatSettings.h"

#include <QString>
#include <cstdint>

namespace rtl {

// Nearest integer, ties to even (Round(2.5) is 2); EInvalidOp when out of the 64-bit range
// or NaN.
std::int64_t Round(double value);
std::int64_t Round(Currency value);
// Integer part toward zero; same range rule as Round.
std::int64_t Trunc(double value);
// value minus its integer part, with the sign of value.
double Frac(double value);
double Int(double value);

QString IntToStr(std::int64_t value);
// Upper-case hexadecimal, at least `digits` digits; negative values in two's complement
// of the argument's width (IntToHex(-1, 2) is "FFFFFFFF").
QString IntToHex(int value, int digits);
QString IntToHex(std::int64_t value, int digits);
QString IntToHex(std::uint64_t value, int digits);

// Integer texts: leading blanks, an optional sign, then decimal digits or hexadecimal
// after "$", "x", "X", "0x" or "0X" (hexadecimal fills the type's bits: "$FFFFFFFF" is -1
// for 32 bits). Nothing may follow. Failures raise EConvertError
// "'%s' n'est pas une valeur entière correcte".
int StrToInt(const QString &text);
int StrToIntDef(const QString &text, int defaultValue);
bool TryStrToInt(const QString &text, int &value);
std::int64_t StrToInt64(const QString &text);
std::int64_t StrToInt64Def(const QString &text, std::int64_t defaultValue);
bool TryStrToInt64(const QString &text, std::int64_t &value);
std::uint64_t StrToUInt64(const QString &text);
bool TryStrToUInt64(const QString &text, std::uint64_t &value);

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };

// The general form with 15 significant digits, trailing zeros dropped: fixed from 0.0001
// up to 15 integer digits ("1,5", "0,0001", "123456789012345"), otherwise the exponent
// form with "E" and a sign only when negative ("1E-5", "1,5E-7", "1E15", "1E20").
// NaN and infinities give "NAN", "INF" and "-INF".
QString FloatToStr(double value);
QString FloatToStr(double value, const TFormatSettings &settings);

// precision: significant digits (1 to 17). digits: ffGeneral/ffExponent minimum exponent
// digits (0 to 4); ffFixed/ffNumber decimals (0 to 18). ffNumber adds thousand separators.
// A value with more integer digits than precision falls back to the exponent form.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings &settings);

// Format strings: "0" digit, "#" optional digit, "." decimal separator, "," thousand
// separators (anywhere before the point), "E+"/"E-" exponent, '...' and "..." literals,
// up to three sections "positive;negative;zero". Values are taken to 15 significant digits
// and then rounded half away from zero to the places that the format shows.
QString FormatFloat(const QString &format, double value);
QString FormatFloat(const QString &format, double value, const TFormatSettings &settings);
QString FormatCurr(const QString &format, Currency value);
QString FormatCurr(const QString &format, Currency value, const TFormatSettings &settings);

// Up to four decimals, trailing zeros dropped, no thousand separator: "1234,5".
QString CurrToStr(Currency value);
QString CurrToStr(Currency value, const TFormatSettings &settings);
// ffFixed or ffNumber with `digits` decimals (rounded half away from zero); ffGeneral and
// ffExponent as CurrToStr.
QString CurrToStrF(Currency value, TFloatFormat format, int digits);
QString CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings &settings);

// Float texts: blanks around, optional sign, digits with at most one decimal separator of
// the settings, optional exponent "E"/"e" with sign; no thousand separators, no INF/NAN.
// Failures raise EConvertError "'%s' n'est pas une valeur en virgule flottante correcte".
double StrToFloat(const QString &text);
double StrToFloat(const QString &text, const TFormatSettings &settings);
double StrToFloatDef(const QString &text, double defaultValue);
double StrToFloatDef(const QString &text, double defaultValue, const TFormatSettings &settings);
bool TryStrToFloat(const QString &text, double &value);
bool TryStrToFloat(const QString &text, double &value, const TFormatSettings &settings);

// The same texts read as an amount, rounded to four decimals ties to even.
Currency StrToCurr(const QString &text);
Currency StrToCurr(const QString &text, const TFormatSettings &settings);
Currency StrToCurrDef(const QString &text, Currency defaultValue);
Currency StrToCurrDef(const QString &text, Currency defaultValue, const TFormatSettings &settings);
bool TryStrToCurr(const QString &text, Currency &value);
bool TryStrToCurr(const QString &text, Currency &value, const TFormatSettings &settings);

} // namespace rtl
