#pragma once
// The Delphi date-time: a double counting days since 30/12/1899 00:00, the fraction being
// the time of day. Before that day the whole part counts back and the fraction is still
// the time forward from midnight (-1.25 is 29/12/1899 06:00). Times resolve to the
// millisecond. Local time is the process's time zone (TZ), through QTimeZone.
#include "platform/rtl/FormatSettings.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

namespace rtl {

using TDateTime = double;
using Word = std::uint16_t;

constexpr double MSecsPerDay = 86400000.0;
constexpr TDateTime UnixDateDelta = 25569; // 01/01/1970

bool IsLeapYear(int year);
// Days of the month (0 for a month outside 1..12).
int DaysInAMonth(int year, int month);
int DaysInMonth(TDateTime value);

// Years 1 to 9999. The Encode routines raise EConvertError with the runtime's French
// texts; the Try forms return false instead.
bool TryEncodeDate(int year, int month, int day, TDateTime &value);
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &value);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec, TDateTime &value);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);

// Decoding raises EInvalidOp for NaN or a value outside the years 1 to 9999.
void DecodeDate(TDateTime value, Word &year, Word &month, Word &day);
void DecodeTime(TDateTime value, Word &hour, Word &minute, Word &second, Word &msec);
void DecodeDateTime(
    TDateTime value, Word &year, Word &month, Word &day, Word &hour, Word &minute, Word &second, Word &msec);

// The whole-day part and the time-of-day part.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);
// Months forward (or back); the day is cut to the target month's length, the time kept.
TDateTime IncMonth(TDateTime value, int months = 1);
TDateTime IncYear(TDateTime value, int years = 1);
TDateTime IncDay(TDateTime value, int days = 1);
TDateTime IncHour(TDateTime value, std::int64_t hours = 1);
TDateTime IncMinute(TDateTime value, std::int64_t minutes = 1);
TDateTime IncSecond(TDateTime value, std::int64_t seconds = 1);
TDateTime IncMilliSecond(TDateTime value, std::int64_t msecs = 1);

// Whole units between two moments, whatever their order (never negative).
std::int64_t MilliSecondsBetween(TDateTime a, TDateTime b);
std::int64_t SecondsBetween(TDateTime a, TDateTime b);
std::int64_t MinutesBetween(TDateTime a, TDateTime b);
std::int64_t HoursBetween(TDateTime a, TDateTime b);
std::int64_t DaysBetween(TDateTime a, TDateTime b);

// Milliseconds since 30/12/1899 00:00 (negative before), and back.
std::int64_t DateTimeToMilliseconds(TDateTime value);
TDateTime MillisecondsToDateTime(std::int64_t msecs);

// --- The clock. Tests fix "now" through the hook; the default reads the system clock.
using ClockFunction = std::function<QDateTime()>; // returns the current instant
void SetClock(ClockFunction clock);               // empty: the system clock again
ClockFunction GetClock();
QDateTime CurrentInstant();
class ScopedClock {
public:
    explicit ScopedClock(const QDateTime &fixedInstant);
    explicit ScopedClock(ClockFunction clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;

private:
    ClockFunction fSaved;
};

TDateTime Now(); // local
TDateTime NowUTC();
TDateTime Date(); // local, midnight
TDateTime Time(); // local, time of day only

// --- Local time and UTC. A local time that falls in a forward change (02:30 on the day
// Paris moves to summer time) is taken with the offset in force before it; a repeated
// hour is taken as standard time.
int LocalUtcOffsetSeconds(TDateTime localValue);
TDateTime LocalToUniversal(TDateTime localValue);
TDateTime UniversalToLocal(TDateTime utcValue);
// Instants (file times and the like) as local or UTC date-times, and back.
TDateTime QDateTimeToDateTime(const QDateTime &instant); // local wall time
TDateTime QDateTimeToUniversal(const QDateTime &instant);
QDateTime DateTimeToQDateTime(TDateTime localValue);

// --- Texts with the format settings (the process's, or given).
// FormatDateTime patterns, letters in any case: d dd ddd dddd ddddd dddddd, m mm mmm mmmm
// (minutes right after h/hh), yy yyyy, h hh (12-hour with am/pm, a/p or ampm), n nn,
// s ss, z zzz, t tt, c, "/" and ":" from the settings, '...' and "..." literally.
QString FormatDateTime(const QString &format, TDateTime value);
QString FormatDateTime(const QString &format, TDateTime value, const TFormatSettings &settings);
QString DateToStr(TDateTime value);
QString DateToStr(TDateTime value, const TFormatSettings &settings);
QString TimeToStr(TDateTime value);
QString TimeToStr(TDateTime value, const TFormatSettings &settings);
// The short date, then a blank and the long time unless the time is exactly midnight.
QString DateTimeToStr(TDateTime value);
QString DateTimeToStr(TDateTime value, const TFormatSettings &settings);

// Dates in the order of ShortDateFormat (day, month, year for the French "dd/mm/yyyy"),
// parts split by DateSeparator, blanks allowed around them; two numbers mean the current
// year; a year of one or two digits lands within 50 years of the current one. Times:
// h[:n[:s[<decimal separator>fraction]]] with AM/PM (or the settings' texts) before or
// after. Errors: EConvertError "'%s' n'est pas une date correcte" (heure, date et heure).
bool TryStrToDate(const QString &text, TDateTime &value);
bool TryStrToDate(const QString &text, TDateTime &value, const TFormatSettings &settings);
TDateTime StrToDate(const QString &text);
TDateTime StrToDate(const QString &text, const TFormatSettings &settings);
TDateTime StrToDateDef(const QString &text, TDateTime defaultValue);
TDateTime StrToDateDef(const QString &text, TDateTime defaultValue, const TFormatSettings &settings);
bool TryStrToTime(const QString &text, TDateTime &value);
bool TryStrToTime(const QString &text, TDateTime &value, const TFormatSettings &settings);
TDateTime StrToTime(const QString &text);
TDateTime StrToTime(const QString &text, const TFormatSettings &settings);
bool TryStrToDateTime(const QString &text, TDateTime &value);
bool TryStrToDateTime(const QString &text, TDateTime &value, const TFormatSettings &settings);
TDateTime StrToDateTime(const QString &text);
TDateTime StrToDateTime(const QString &text, const TFormatSettings &settings);
TDateTime StrToDateTimeDef(const QString &text, TDateTime defaultValue);
TDateTime StrToDateTimeDef(const QString &text, TDateTime defaultValue, const TFormatSettings &settings);

// --- Unix time: whole seconds since 01/01/1970 00:00 UTC, fractions dropped toward zero.
// With inputIsUTC false the value is local time and converted first.
std::int64_t DateTimeToUnix(TDateTime value, bool inputIsUTC = true);
TDateTime UnixToDateTime(std::int64_t seconds, bool returnUTC = true);

// --- ISO 8601: "yyyy-mm-ddThh:nn:ss.zzzZ" for a UTC value; for a local value the local
// offset ("+02:00") in place of "Z", "Z" when the offset is zero.
QString DateToISO8601(TDateTime value, bool inputIsUTC = true);
// Reads yyyy-mm-dd, optionally "T" (or a blank) and hh:nn[:ss[.fraction]], optionally
// "Z" or an offset ±hh[:mm] / ±hhmm, also the basic forms without "-" and ":". A text
// without an offset is taken as UTC. The result is UTC, or local with returnUTC false.
// EConvertError "'%s' n'est pas une date et heure correcte" when it does not read.
bool TryISO8601ToDate(const QString &text, TDateTime &value, bool returnUTC = true);
TDateTime ISO8601ToDate(const QString &text, bool returnUTC = true);

} // namespace rtl
