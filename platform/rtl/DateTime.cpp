/*
 * Converts TDateTime values, day counts held in a double with the time of day as the fraction, to
 * and from calendar fields, text, Unix seconds and ISO 8601. Day 0 is 30/12/1899, and before it
 * the fraction still counts forward from midnight, so -1.25 is 06:00 on day -1.
 * DateTimeToMilliseconds turns that broken scale into a plain count for arithmetic, and
 * MillisecondsToDateTime turns it back. The current time comes from a replaceable clock shared by
 * all threads. Texts are read with a Scanner whose position passes from the date reader to the
 * time reader.
 */
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Convert_p.h"
#include "platform/rtl/Exceptions.h"

#include <QTimeZone>
#include <cstdlib>

#include <cmath>
#include <mutex>

namespace rtl {

namespace {

constexpr std::int64_t kMsPerDay = 86400000;
constexpr std::int64_t kMinSerial = -693593; // 01/01/0001
constexpr std::int64_t kMaxSerial = 2958465; // 31/12/9999
// Serial 25569 is 01/01/1970; adding this moves a Unix millisecond count onto the scale of
// DateTimeToMilliseconds.
constexpr std::int64_t kUnixEpochMs = 25569 * kMsPerDay;

// Rounds toward minus infinity, where plain division goes toward zero: one millisecond before day
// 0, -1 / 86400000 gives 0 with a remainder, so q becomes -1. The rest taken from that quotient is
// then never negative for a positive divisor.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Proleptic Gregorian calendar, days counted from 01/01/1970.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d)
{
    // The year is counted from March, so January and February belong to the year before and a leap
    // day comes last, where it shifts no other month.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // The fraction gives the days before each month counted from March: 0, 31, 61 and so on.
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 days separate 01/03/0000 from 01/01/1970. That last date checks the sum: y = 1969,
    // era = 4, yoe = 369, doy = 306, doe = 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int &y, int &m, int &d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The corrections take out the leap days gained so far, so that the last day of a leap year or
    // of the cycle does not count as the next year.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

std::int64_t SerialOf(int y, int m, int d) { return DaysFromCivil(y, m, d) + 25569; }

[[noreturn]] void RaiseInvalidOp() { throw EInvalidOp(texts::InvalidOp); }

// A moment cut into its day and the milliseconds since that day's midnight, 0 to 86399999 even
// when the day is negative.
struct Split {
    std::int64_t serial; // day
    std::int64_t msOfDay;
};

Split SplitValue(TDateTime value)
{
    const std::int64_t ms = DateTimeToMilliseconds(value);
    const std::int64_t serial = FloorDiv(ms, kMsPerDay);
    // Checked after rounding, which may carry the last instant of 31/12/9999 into the next day.
    if (serial < kMinSerial || serial > kMaxSerial)
        RaiseInvalidOp();
    return {serial, ms - serial * kMsPerDay};
}

TDateTime Join(std::int64_t serial, std::int64_t msOfDay)
{
    return MillisecondsToDateTime(serial * kMsPerDay + msOfDay);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Calendar

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A zero length lets TryEncodeDate refuse a bad month with its test on the day alone.
    if (month < 1 || month > 12)
        return 0;
    return days[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

int DaysInMonth(TDateTime value)
{
    Word y, m, d;
    DecodeDate(value, y, m, d);
    return DaysInAMonth(y, m);
}

std::int64_t DateTimeToMilliseconds(TDateTime value)
{
    // The lower bound is a day below kMinSerial because times on that first day lie under it:
    // -693593.75 is 18:00 on 01/01/0001.
    if (!std::isfinite(value) || value < kMinSerial - 1 || value >= kMaxSerial + 1)
        RaiseInvalidOp();
    const double day = std::trunc(value);
    // Whole day and fraction are taken apart and the fraction made positive: -1.25 gives day -1
    // and 21600000 ms, together -64800000.
    std::int64_t ms = std::llround(std::fabs(value - day) * MSecsPerDay);
    std::int64_t serial = static_cast<std::int64_t>(day);
    // A fraction a hair below 1 rounds to a full day and is carried over, so the time never reads
    // 24:00.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        ++serial;
    }
    return serial * kMsPerDay + ms;
}

TDateTime MillisecondsToDateTime(std::int64_t msecs)
{
    // Floored, so the time part is never negative; it is then subtracted on negative days:
    // -64800000 gives day -1 and 0.25, hence -1.25.
    const std::int64_t serial = FloorDiv(msecs, kMsPerDay);
    const double time = static_cast<double>(msecs - serial * kMsPerDay) / MSecsPerDay;
    return serial >= 0 ? serial + time : serial - time;
}

bool TryEncodeDate(int year, int month, int day, TDateTime &value)
{
    if (year < 1 || year > 9999 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    value = static_cast<double>(SerialOf(year, month, day));
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime v;
    if (!TryEncodeDate(year, month, day, v))
        throw EConvertError(texts::DateEncodeError);
    return v;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &value)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return false;
    value = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime v;
    if (!TryEncodeTime(hour, minute, second, msec, v))
        throw EConvertError(texts::TimeEncodeError);
    return v;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec, TDateTime &value)
{
    TDateTime date, time;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, msec, time))
        return false;
    // On days before 30/12/1899 the time moves the value away from zero: 29/12/1899 06:00 is -1 -
    // 0.25.
    value = date >= 0 ? date + time : date - time;
    return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const TDateTime date = EncodeDate(year, month, day);
    const TDateTime time = EncodeTime(hour, minute, second, msec);
    return date >= 0 ? date + time : date - time;
}

void DecodeDate(TDateTime value, Word &year, Word &month, Word &day)
{
    int y, m, d;
    CivilFromDays(SplitValue(value).serial - 25569, y, m, d);
    year = static_cast<Word>(y);
    month = static_cast<Word>(m);
    day = static_cast<Word>(d);
}

void DecodeTime(TDateTime value, Word &hour, Word &minute, Word &second, Word &msec)
{
    const std::int64_t ms = SplitValue(value).msOfDay;
    hour = static_cast<Word>(ms / 3600000);
    minute = static_cast<Word>(ms / 60000 % 60);
    second = static_cast<Word>(ms / 1000 % 60);
    msec = static_cast<Word>(ms % 1000);
}

void DecodeDateTime(
    TDateTime value, Word &year, Word &month, Word &day, Word &hour, Word &minute, Word &second, Word &msec)
{
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
}

// Both parts come from the same rounded split, so a value rounding up to midnight gives the next
// day here and 0 from TimeOf.
TDateTime DateOf(TDateTime value) { return static_cast<double>(SplitValue(value).serial); }

TDateTime TimeOf(TDateTime value) { return static_cast<double>(SplitValue(value).msOfDay) / MSecsPerDay; }

// 1 is Sunday and 7 Saturday: the first serial gives (-693593 + 693594) % 7 + 1 = 2. Within the
// accepted range the sum is at least 1, so the remainder is never negative.
int DayOfWeek(TDateTime value)
{
    // 01/01/0001 was a Monday.
    return static_cast<int>((SplitValue(value).serial + 693594) % 7) + 1;
}

TDateTime IncMonth(TDateTime value, int months)
{
    const Split s = SplitValue(value);
    int y, m, d;
    CivilFromDays(s.serial - 25569, y, m, d);
    // Months are counted in one number so that years carry by themselves: 31/01/2024 plus 1 gives
    // 24289, which is year 2024 and month 2; minus 1 gives 24287, December 2023.
    const std::int64_t total = static_cast<std::int64_t>(y) * 12 + (m - 1) + months;
    const std::int64_t ny = FloorDiv(total, 12);
    const int nm = static_cast<int>(total - ny * 12) + 1;
    if (ny < 1 || ny > 9999)
        throw EConvertError(texts::DateEncodeError);
    // The day is held to the length of the new month, 31/01 becoming 29/02 in 2024, so going one
    // month forward and one back may not return to the start.
    const int nd = std::min(d, DaysInAMonth(static_cast<int>(ny), nm));
    return Join(SerialOf(static_cast<int>(ny), nm, nd), s.msOfDay);
}

TDateTime IncYear(TDateTime value, int years)
{
    // Beyond 10,000 years no date can result (and the months would overflow).
    if (years > 10000 || years < -10000)
        throw EConvertError(texts::DateEncodeError);
    return IncMonth(value, years * 12);
}

namespace {

// Moves by count x unit milliseconds; EInvalidOp beyond any date.
TDateTime IncUnits(TDateTime value, std::int64_t count, std::int64_t unitMs)
{
    // The step is made on the millisecond count, not on the double, because the double's fraction
    // runs the other way on negative days: -1.25 plus one day is -64800000 + 86400000 = 21600000
    // ms, that is 0.25.
    std::int64_t delta, ms;
    if (__builtin_mul_overflow(count, unitMs, &delta) ||
        __builtin_add_overflow(DateTimeToMilliseconds(value), delta, &ms))
        RaiseInvalidOp();
    return MillisecondsToDateTime(ms);
}

} // namespace

TDateTime IncMilliSecond(TDateTime value, std::int64_t msecs) { return IncUnits(value, msecs, 1); }
TDateTime IncDay(TDateTime value, int days) { return IncUnits(value, days, kMsPerDay); }
TDateTime IncHour(TDateTime value, std::int64_t hours) { return IncUnits(value, hours, 3600000); }
TDateTime IncMinute(TDateTime value, std::int64_t minutes) { return IncUnits(value, minutes, 60000); }
TDateTime IncSecond(TDateTime value, std::int64_t seconds) { return IncUnits(value, seconds, 1000); }

std::int64_t MilliSecondsBetween(TDateTime a, TDateTime b)
{
    // Both values are rounded to the millisecond first, and the order of the arguments does not
    // matter. The functions below divide this result and so count completed units only.
    const std::int64_t d = DateTimeToMilliseconds(a) - DateTimeToMilliseconds(b);
    return d < 0 ? -d : d;
}

std::int64_t SecondsBetween(TDateTime a, TDateTime b) { return MilliSecondsBetween(a, b) / 1000; }
std::int64_t MinutesBetween(TDateTime a, TDateTime b) { return MilliSecondsBetween(a, b) / 60000; }
std::int64_t HoursBetween(TDateTime a, TDateTime b) { return MilliSecondsBetween(a, b) / 3600000; }
// Elapsed periods of 24 hours, not calendar days: 23:00 to 01:00 the next day gives 0.
std::int64_t DaysBetween(TDateTime a, TDateTime b) { return MilliSecondsBetween(a, b) / kMsPerDay; }

// ---------------------------------------------------------------------------------------
// Clock

namespace {

// Guards gClock; an empty gClock stands for the system clock.
std::mutex gClockMutex;
ClockFunction gClock;

} // namespace

void SetClock(ClockFunction clock)
{
    std::lock_guard lock(gClockMutex);
    gClock = std::move(clock);
}

ClockFunction GetClock()
{
    std::lock_guard lock(gClockMutex);
    return gClock;
}

QDateTime CurrentInstant()
{
    // Works on a copy, so the clock runs with the mutex released and may itself call GetClock or
    // SetClock without a deadlock.
    const ClockFunction clock = GetClock();
    return clock ? clock() : QDateTime::currentDateTimeUtc();
}

// The function keeps its own copy of the instant, so the clock stands still while this one is
// installed.
ScopedClock::ScopedClock(const QDateTime &fixedInstant) :
    ScopedClock(ClockFunction([fixedInstant] { return fixedInstant; }))
{
}

// The former clock is saved before the new one is set. Scopes must end in reverse order, as each
// destructor puts back what it found.
ScopedClock::ScopedClock(ClockFunction clock) : fSaved(GetClock()) { SetClock(std::move(clock)); }

ScopedClock::~ScopedClock() { SetClock(std::move(fSaved)); }

TDateTime NowUTC() { return MillisecondsToDateTime(CurrentInstant().toMSecsSinceEpoch() + kUnixEpochMs); }
TDateTime Now() { return UniversalToLocal(NowUTC()); }
// Date and Time read the clock separately, so a pair of calls around midnight may not match; one
// Now split with DateOf and TimeOf does.
TDateTime Date() { return DateOf(Now()); }
TDateTime Time() { return TimeOf(Now()); }

// ---------------------------------------------------------------------------------------
// Local time

namespace {

int OffsetAtEpochMs(std::int64_t epochMs)
{
    // Finding the system's zone reads the zone files: done again only when TZ changes, not
    // for every time converted (each journal line converts one). Each thread keeps its own
    // zone object, so that none is shared between threads.
    struct TZoneConnue {
        bool Faite = false;
        bool AvecTZ = false;
        QByteArray TZ;
        QTimeZone Zone;
    };
    thread_local TZoneConnue connue;
    const char *tz = ::getenv("TZ");
    if (!connue.Faite || connue.AvecTZ != (tz != nullptr) || (tz && connue.TZ != tz)) {
        connue.Zone = QTimeZone::systemTimeZone();
        connue.AvecTZ = tz != nullptr;
        connue.TZ = tz ? QByteArray(tz) : QByteArray();
        connue.Faite = true;
    }
    return connue.Zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(epochMs, Qt::UTC));
}

} // namespace

int LocalUtcOffsetSeconds(TDateTime localValue)
{
    // The wall time read as if it were UTC; the real instant lies within a day of it, and
    // zone changes are further apart than that.
    const std::int64_t wall = DateTimeToMilliseconds(localValue) - kUnixEpochMs;
    // The only candidates are the offsets a day to either side; away from a change they are equal.
    const int before = OffsetAtEpochMs(wall - kMsPerDay);
    const int after = OffsetAtEpochMs(wall + kMsPerDay);
    // An offset fits when the instant it leads to really has it. For a zone that goes back from +2
    // h to +1 h, both fit a repeated 02:30 and +1 h is returned; when it goes forward neither fits
    // the skipped 02:30, and +1 h is returned again.
    const bool beforeFits = OffsetAtEpochMs(wall - before * 1000LL) == before;
    const bool afterFits = OffsetAtEpochMs(wall - after * 1000LL) == after;
    if (beforeFits != afterFits)
        return beforeFits ? before : after;
    // Both fit: a repeated hour, taken as standard time. Neither: a skipped hour, taken
    // with the offset before the change. In both cases the smaller offset.
    return std::min(before, after);
}

TDateTime LocalToUniversal(TDateTime localValue)
{
    return IncMilliSecond(localValue, -LocalUtcOffsetSeconds(localValue) * 1000LL);
}

TDateTime UniversalToLocal(TDateTime utcValue)
{
    const std::int64_t ms = DateTimeToMilliseconds(utcValue);
    return MillisecondsToDateTime(ms + OffsetAtEpochMs(ms - kUnixEpochMs) * 1000LL);
}

TDateTime QDateTimeToUniversal(const QDateTime &instant)
{
    return MillisecondsToDateTime(instant.toMSecsSinceEpoch() + kUnixEpochMs);
}

TDateTime QDateTimeToDateTime(const QDateTime &instant) { return UniversalToLocal(QDateTimeToUniversal(instant)); }

QDateTime DateTimeToQDateTime(TDateTime localValue)
{
    // Goes through UTC, so the rule of LocalUtcOffsetSeconds decides repeated and skipped hours.
    const std::int64_t ms = DateTimeToMilliseconds(LocalToUniversal(localValue)) - kUnixEpochMs;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime();
}

// ---------------------------------------------------------------------------------------
// Formatting

namespace {

// A moment decoded once and then shared by every level of AppendFormat. dayOfWeek is an index from
// 0 into the day names, one less than DayOfWeek returns, and midnight lets 'c' leave out the time.
struct Fields {
    int year, month, day, hour, minute, second, msec, dayOfWeek;
    bool midnight;
};

Fields FieldsOf(TDateTime value)
{
    const Split s = SplitValue(value);
    Fields f;
    CivilFromDays(s.serial - 25569, f.year, f.month, f.day);
    f.hour = static_cast<int>(s.msOfDay / 3600000);
    f.minute = static_cast<int>(s.msOfDay / 60000 % 60);
    f.second = static_cast<int>(s.msOfDay / 1000 % 60);
    f.msec = static_cast<int>(s.msOfDay % 1000);
    f.dayOfWeek = static_cast<int>((s.serial + 693594) % 7); // 0 = Sunday
    f.midnight = s.msOfDay == 0;
    return f;
}

bool StartsWithNoCase(const QString &text, qsizetype pos, QLatin1String what)
{
    return text.mid(pos, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// A quoted run starting at `pos`: its end (the closing quote, or the text's end).
qsizetype QuoteEnd(const QString &text, qsizetype pos)
{
    const qsizetype end = text.indexOf(text[pos], pos + 1);
    return end < 0 ? text.size() : end;
}

bool UsesTwelveHours(const QString &format)
{
    // The whole format is searched beforehand, since the marker may follow the hour it affects;
    // quoted text does not count.
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'' || c == u'"')
            i = QuoteEnd(format, i);
        else if ((c == u'a' || c == u'A') &&
            (StartsWithNoCase(format, i, QLatin1String("am/pm")) || StartsWithNoCase(format, i, QLatin1String("a/p")) ||
                StartsWithNoCase(format, i, QLatin1String("ampm"))))
            return true;
    }
    return false;
}

// The fields of a date are never negative (years run from 1 to 9999): plain digits, at
// least `width` of them, written at `out`; returns the end.
char16_t *PutPadded(char16_t *out, int value, int width)
{
    // Ten places hold the largest 32-bit value. Digits come out lowest first and are written back
    // in reverse: 7 at width 3 gives two zeros, then 7.
    char16_t digits[10];
    int n = 0;
    unsigned v = unsigned(value);
    do {
        digits[n++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    for (int i = n; i < width; ++i)
        *out++ = u'0';
    while (n)
        *out++ = digits[--n];
    return out;
}

QString Padded(int value, int width)
{
    char16_t text[16];
    return QString(reinterpret_cast<const QChar *>(text), PutPadded(text, value, width) - text);
}

void AppendFormat(QString &out, const QString &format, const Fields &f, const TFormatSettings &fs, int depth)
{
    // Formats in the settings may name each other or themselves through 'c', 't' or 'ddddd'; the
    // depth limit ends such a loop, a call at depth 3 writing nothing.
    if (depth > 2)
        return;
    // Decided for each format string by itself, so a marker in LongTimeFormat does not change an
    // hour written by the outer format.
    const bool twelve = UsesTwelveHours(format);
    char16_t lastToken = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = format[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = QuoteEnd(format, i);
            out += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == u'/') {
            out += fs.DateSeparator;
            ++i;
            continue;
        }
        if (c == u':') {
            out += fs.TimeSeparator;
            ++i;
            continue;
        }
        const char16_t upper = c.toUpper().unicode();
        // Characters other than the letters A to Z leave lastToken alone, so in "hh:mm" the m
        // still follows an h.
        if (upper < u'A' || upper > u'Z') {
            out += c;
            ++i;
            continue;
        }
        if (upper == u'A') {
            lastToken = u'A';
            const bool pm = f.hour >= 12;
            if (StartsWithNoCase(format, i, QLatin1String("am/pm"))) {
                // The half is copied from the format itself, "am" at offset 0 or "pm" at offset 3,
                // which keeps the case written there.
                out += format.mid(pm ? i + 3 : i, 2);
                i += 5;
            } else if (StartsWithNoCase(format, i, QLatin1String("a/p"))) {
                out += format[pm ? i + 2 : i];
                i += 3;
            } else if (StartsWithNoCase(format, i, QLatin1String("ampm"))) {
                out += pm ? fs.TimePMString : fs.TimeAMString;
                i += 4;
            } else {
                out += c;
                ++i;
            }
            continue;
        }
        qsizetype count = 1;
        while (i + count < n && format[i + count].toUpper().unicode() == upper)
            ++count;
        char16_t token = upper;
        // An m whose previous field is an hour means minutes: "hh:mm" reads as hours and minutes,
        // "dd/mm" as day and month.
        if (token == u'M' && lastToken == u'H')
            token = u'N';
        lastToken = token;
        switch (token) {
        case u'Y':
            out += count <= 2 ? Padded(f.year % 100, 2) : Padded(f.year, 4);
            break;
        case u'M':
            if (count == 1)
                out += QString::number(f.month);
            else if (count == 2)
                out += Padded(f.month, 2);
            else
                out += (count == 3 ? fs.ShortMonthNames : fs.LongMonthNames)[f.month - 1];
            break;
        case u'D':
            // Five letters stand for the short date format and six or more for the long one.
            if (count == 1)
                out += QString::number(f.day);
            else if (count == 2)
                out += Padded(f.day, 2);
            else if (count == 3)
                out += fs.ShortDayNames[f.dayOfWeek];
            else if (count == 4)
                out += fs.LongDayNames[f.dayOfWeek];
            else
                AppendFormat(out, count == 5 ? fs.ShortDateFormat : fs.LongDateFormat, f, fs, depth + 1);
            break;
        case u'H': {
            int h = f.hour;
            if (twelve)
                h = h % 12 == 0 ? 12 : h % 12;
            out += count == 1 ? QString::number(h) : Padded(h, 2);
            break;
        }
        case u'N':
            out += count == 1 ? QString::number(f.minute) : Padded(f.minute, 2);
            break;
        case u'S':
            out += count == 1 ? QString::number(f.second) : Padded(f.second, 2);
            break;
        case u'Z':
            out += count == 1 ? QString::number(f.msec) : Padded(f.msec, 3);
            break;
        case u'T':
            AppendFormat(out, count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, f, fs, depth + 1);
            break;
        case u'C':
            // A value at exact midnight is written as a date alone.
            AppendFormat(out, fs.ShortDateFormat, f, fs, depth + 1);
            if (!f.midnight) {
                out += u' ';
                AppendFormat(out, fs.LongTimeFormat, f, fs, depth + 1);
            }
            break;
        default:
            out += format.mid(i, count);
            break;
        }
        i += count;
    }
}

} // namespace

QString FormatDateTime(const QString &format, TDateTime value, const TFormatSettings &fs)
{
    QString out;
    AppendFormat(out, format.isEmpty() ? QStringLiteral("c") : format, FieldsOf(value), fs, 0);
    return out;
}

QString FormatDateTime(const QString &format, TDateTime value)
{
    return FormatDateTime(format, value, FormatSettings());
}

QString DateToStr(TDateTime value, const TFormatSettings &fs) { return FormatDateTime(fs.ShortDateFormat, value, fs); }
QString DateToStr(TDateTime value) { return DateToStr(value, FormatSettings()); }
QString TimeToStr(TDateTime value, const TFormatSettings &fs) { return FormatDateTime(fs.LongTimeFormat, value, fs); }
QString TimeToStr(TDateTime value) { return TimeToStr(value, FormatSettings()); }
QString DateTimeToStr(TDateTime value, const TFormatSettings &fs)
{
    return FormatDateTime(QStringLiteral("c"), value, fs);
}
QString DateTimeToStr(TDateTime value) { return DateTimeToStr(value, FormatSettings()); }

// ---------------------------------------------------------------------------------------
// Reading date and time texts

namespace {

// A position in a text that moves forward as parts are read. It keeps a reference, so the text
// must outlive it. Number, Char and Word skip blanks first, and do so even when they then fail; a
// caller that needs to go back saves Pos and restores it.
class Scanner {
public:
    explicit Scanner(const QString &text) : fText(text) {}

    void Blanks()
    {
        while (fPos < fText.size() && fText[fPos] == u' ')
            ++fPos;
    }
    bool AtEnd() const { return fPos >= fText.size(); }
    qsizetype Pos() const { return fPos; }
    void SetPos(qsizetype pos) { fPos = pos; }

    // Up to four digits, after blanks.
    bool Number(int &value, int &length)
    {
        Blanks();
        value = 0;
        length = 0;
        // Stops once the value reaches 1000: "20245" gives 2024 and leaves the 5. Leading zeros
        // count in length, which lets ScanDate tell year "0024" from "24".
        while (fPos < fText.size() && IsDigit(fText[fPos]) && value < 1000) {
            value = value * 10 + (fText[fPos].unicode() - u'0');
            ++fPos;
            ++length;
        }
        return length > 0;
    }
    bool Char(QChar c)
    {
        Blanks();
        if (fPos < fText.size() && fText[fPos] == c) {
            ++fPos;
            return true;
        }
        return false;
    }
    bool Word(const QString &word)
    {
        Blanks();
        // An empty word would match everywhere, as when the settings have no AM text.
        if (word.isEmpty() || fText.mid(fPos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        fPos += word.size();
        return true;
    }
    // A fraction of a second: the digits after the separator, as milliseconds.
    bool Fraction(int &msec)
    {
        qsizetype k = fPos;
        QString digits;
        while (k < fText.size() && IsDigit(fText[k]))
            digits += fText[k++];
        if (digits.isEmpty())
            return false;
        fPos = k;
        // Padded with zeros and cut to three digits: "5" gives 500, "1239" gives 123.
        msec = (digits + QStringLiteral("00")).left(3).toInt();
        return true;
    }

    static bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

private:
    const QString &fText;
    qsizetype fPos = 0;
};

enum class DateOrder { DMY, MDY, YMD };

// The first d, m, y or e of the format decides: "dd/mm/yyyy" gives DMY. A format with none of them
// gives MDY.
DateOrder OrderOf(const QString &shortDateFormat)
{
    for (QChar c : shortDateFormat) {
        const QChar u = c.toUpper();
        if (u == u'D')
            return DateOrder::DMY;
        if (u == u'M')
            return DateOrder::MDY;
        if (u == u'Y' || u == u'E')
            return DateOrder::YMD;
    }
    return DateOrder::MDY;
}

bool ScanDate(Scanner &sc, TDateTime &value, const TFormatSettings &fs)
{
    const DateOrder order = OrderOf(fs.ShortDateFormat);
    int n1, n2, n3, l1, l2, l3;
    if (!sc.Number(n1, l1) || !sc.Char(fs.DateSeparator) || !sc.Number(n2, l2))
        return false;
    int y, m, d, yearLength;
    // The second separator announces a third number; without it the date has just day and month,
    // in the current year.
    if (sc.Char(fs.DateSeparator)) {
        if (!sc.Number(n3, l3))
            return false;
        switch (order) {
        case DateOrder::MDY:
            y = n3, yearLength = l3, m = n1, d = n2;
            break;
        case DateOrder::DMY:
            y = n3, yearLength = l3, m = n2, d = n1;
            break;
        case DateOrder::YMD:
            y = n1, yearLength = l1, m = n2, d = n3;
            break;
        }
        // Short years fall in the hundred years that start 50 before the current one. In 2024 base
        // is 1974: 80 becomes 1980, while 24 becomes 1924, below base, and so 2024.
        if (yearLength <= 2) {
            Word cy, cm, cd;
            DecodeDate(Date(), cy, cm, cd);
            const int base = cy - 50;
            y += base / 100 * 100;
            if (y < base)
                y += 100;
        }
    } else {
        Word cy, cm, cd;
        DecodeDate(Date(), cy, cm, cd);
        y = cy;
        if (order == DateOrder::DMY)
            d = n1, m = n2;
        else
            m = n1, d = n2;
    }
    // A separator after the date is accepted and blanks are skipped, so the position stands at the
    // time or at the end, where TryStrToDateTime looks.
    sc.Char(fs.DateSeparator);
    sc.Blanks();
    return TryEncodeDate(y, m, d, value);
}

bool ScanAmPm(Scanner &sc, const TFormatSettings &fs, int &baseHour)
{
    const qsizetype start = sc.Pos();
    const std::pair<QString, int> words[] = {
        {fs.TimeAMString, 0}, {QStringLiteral("AM"), 0}, {fs.TimePMString, 12}, {QStringLiteral("PM"), 12}};
    for (const auto &[word, base] : words) {
        sc.SetPos(start);
        if (sc.Word(word)) {
            baseHour = base;
            return true;
        }
    }
    sc.SetPos(start);
    return false;
}

bool ScanTime(Scanner &sc, TDateTime &value, const TFormatSettings &fs)
{
    // -1 means no marker seen; it may stand before the hour or after the time, and is looked for
    // after only when absent before.
    int baseHour = -1;
    if (ScanAmPm(sc, fs, baseHour))
        sc.Blanks();
    int hour, minute = 0, second = 0, msec = 0, len;
    if (!sc.Number(hour, len))
        return false;
    // Minutes and seconds are optional, so "14" is 14:00, but a separator must be followed by its
    // number.
    if (sc.Char(fs.TimeSeparator)) {
        if (!sc.Number(minute, len))
            return false;
        if (sc.Char(fs.TimeSeparator)) {
            if (!sc.Number(second, len))
                return false;
            if (sc.Char(fs.DecimalSeparator) && !sc.Fraction(msec))
                return false;
        }
    }
    if (baseHour < 0)
        ScanAmPm(sc, fs, baseHour);
    if (baseHour >= 0) {
        // With a marker the hour must be 1 to 12; 12 becomes 0 before the base is added, so 12 AM
        // is 0, 12 PM is 12 and 3 PM is 15.
        if (hour == 0 || hour > 12)
            return false;
        hour = hour % 12 + baseHour;
    }
    sc.Blanks();
    return TryEncodeTime(hour, minute, second, msec, value);
}

} // namespace

namespace {

// The whole text read by one scan, `value` left alone on failure.
template <typename Scan> bool ScanWhole(const QString &text, TDateTime &value, const TFormatSettings &fs, Scan scan)
{
    Scanner sc(text);
    TDateTime v;
    if (!scan(sc, v, fs) || !sc.AtEnd())
        return false;
    value = v;
    return true;
}

} // namespace

bool TryStrToDate(const QString &text, TDateTime &value, const TFormatSettings &fs)
{
    return ScanWhole(text, value, fs, ScanDate);
}

bool TryStrToTime(const QString &text, TDateTime &value, const TFormatSettings &fs)
{
    return ScanWhole(text, value, fs, ScanTime);
}

bool TryStrToDateTime(const QString &text, TDateTime &value, const TFormatSettings &fs)
{
    Scanner sc(text);
    TDateTime date, time = 0;
    // A failure at either part sends the whole text to the time reader, which is how "14:30" alone
    // is accepted; date and time are locals, so nothing half read reaches value.
    if (!ScanDate(sc, date, fs) || !(sc.AtEnd() || (ScanTime(sc, time, fs) && sc.AtEnd())))
        return TryStrToTime(text, value, fs);
    value = date >= 0 ? date + time : date - time;
    return true;
}

bool TryStrToDate(const QString &text, TDateTime &value) { return TryStrToDate(text, value, FormatSettings()); }
bool TryStrToTime(const QString &text, TDateTime &value) { return TryStrToTime(text, value, FormatSettings()); }
bool TryStrToDateTime(const QString &text, TDateTime &value) { return TryStrToDateTime(text, value, FormatSettings()); }

TDateTime StrToDate(const QString &text, const TFormatSettings &fs)
{
    // Goes through the Try form, so both accept the same texts; the text is put into the raised
    // message.
    return detail::ConvertOrRaise<TDateTime>(
        text, texts::InvalidDate, [&fs](const QString &t, TDateTime &v) { return TryStrToDate(t, v, fs); });
}

TDateTime StrToTime(const QString &text, const TFormatSettings &fs)
{
    return detail::ConvertOrRaise<TDateTime>(
        text, texts::InvalidTime, [&fs](const QString &t, TDateTime &v) { return TryStrToTime(t, v, fs); });
}

TDateTime StrToDateTime(const QString &text, const TFormatSettings &fs)
{
    return detail::ConvertOrRaise<TDateTime>(
        text, texts::InvalidDateTime, [&fs](const QString &t, TDateTime &v) { return TryStrToDateTime(t, v, fs); });
}

TDateTime StrToDate(const QString &text) { return StrToDate(text, FormatSettings()); }
TDateTime StrToTime(const QString &text) { return StrToTime(text, FormatSettings()); }
TDateTime StrToDateTime(const QString &text) { return StrToDateTime(text, FormatSettings()); }

TDateTime StrToDateDef(const QString &text, TDateTime defaultValue, const TFormatSettings &fs)
{
    return detail::ConvertOrDefault(
        text, defaultValue, [&fs](const QString &t, TDateTime &v) { return TryStrToDate(t, v, fs); });
}

TDateTime StrToDateDef(const QString &text, TDateTime defaultValue)
{
    return StrToDateDef(text, defaultValue, FormatSettings());
}

TDateTime StrToDateTimeDef(const QString &text, TDateTime defaultValue, const TFormatSettings &fs)
{
    return detail::ConvertOrDefault(
        text, defaultValue, [&fs](const QString &t, TDateTime &v) { return TryStrToDateTime(t, v, fs); });
}

TDateTime StrToDateTimeDef(const QString &text, TDateTime defaultValue)
{
    return StrToDateTimeDef(text, defaultValue, FormatSettings());
}

// ---------------------------------------------------------------------------------------
// Unix time and ISO 8601

std::int64_t DateTimeToUnix(TDateTime value, bool inputIsUTC)
{
    if (!inputIsUTC)
        value = LocalToUniversal(value);
    // Drops the milliseconds toward zero, so 1.5 s before 1970 gives -1, not -2.
    return (DateTimeToMilliseconds(value) - kUnixEpochMs) / 1000;
}

TDateTime UnixToDateTime(std::int64_t seconds, bool returnUTC)
{
    std::int64_t ms;
    if (__builtin_mul_overflow(seconds, std::int64_t(1000), &ms) || __builtin_add_overflow(ms, kUnixEpochMs, &ms))
        RaiseInvalidOp();
    const TDateTime utc = MillisecondsToDateTime(ms);
    return returnUTC ? utc : UniversalToLocal(utc);
}

QString DateToISO8601(TDateTime value, bool inputIsUTC)
{
    const Fields f = FieldsOf(value);
    // The longest text takes 29 places: 23 up to the milliseconds and 6 for an offset.
    char16_t text[32];
    char16_t *p = PutPadded(text, f.year, 4);
    *p++ = u'-';
    p = PutPadded(p, f.month, 2);
    *p++ = u'-';
    p = PutPadded(p, f.day, 2);
    *p++ = u'T';
    p = PutPadded(p, f.hour, 2);
    *p++ = u':';
    p = PutPadded(p, f.minute, 2);
    *p++ = u':';
    p = PutPadded(p, f.second, 2);
    *p++ = u'.';
    p = PutPadded(p, f.msec, 3);
    // The value's own fields are written unchanged and the offset states how they relate to UTC;
    // an offset of 0 becomes Z.
    const int offset = inputIsUTC ? 0 : LocalUtcOffsetSeconds(value);
    if (offset == 0) {
        *p++ = u'Z';
    } else {
        // The sign is written apart, so the split works on a positive number: -12600 s gives 210
        // minutes, written -03:30.
        const int minutes = std::abs(offset) / 60;
        *p++ = offset < 0 ? u'-' : u'+';
        p = PutPadded(p, minutes / 60, 2);
        *p++ = u':';
        p = PutPadded(p, minutes % 60, 2);
    }
    return QString(reinterpret_cast<const QChar *>(text), p - text);
}

namespace {

bool Digits(const QString &s, qsizetype &pos, int count, int &value)
{
    // Exactly `count` digits or failure; pos moves only on success.
    if (pos + count > s.size())
        return false;
    value = 0;
    for (int k = 0; k < count; ++k) {
        const QChar c = s[pos + k];
        if (!Scanner::IsDigit(c))
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    pos += count;
    return true;
}

// An optional separator: present in all places or in none.
bool Separator(const QString &s, qsizetype &pos, QChar sep, int &state)
{
    const bool here = pos < s.size() && s[pos] == sep;
    // state is -1 until the first place is read, which then binds the others: "2024-0105" fails at
    // the second place.
    if (state < 0)
        state = here ? 1 : 0;
    if (here != (state == 1))
        return false;
    pos += here ? 1 : 0;
    return true;
}

} // namespace

bool TryISO8601ToDate(const QString &s, TDateTime &value, bool returnUTC)
{
    qsizetype pos = 0;
    int year, month, day, hour = 0, minute = 0, second = 0, msec = 0;
    // Dashes and colons are tracked apart, so "20240105T10:30" is accepted.
    int dash = -1, colon = -1;
    if (!Digits(s, pos, 4, year) || !Separator(s, pos, u'-', dash) || !Digits(s, pos, 2, month) ||
        !Separator(s, pos, u'-', dash) || !Digits(s, pos, 2, day))
        return false;
    // Kept out of msec because rounding may give 1000, which TryEncodeTime refuses; it is added to
    // the whole count later, and "23:59:59.9996" becomes the next midnight.
    std::int64_t fractionMs = 0;
    if (pos < s.size() && (s[pos] == u'T' || s[pos] == u't' || s[pos] == u' ')) {
        ++pos;
        if (!Digits(s, pos, 2, hour))
            return false;
        // Minutes are read only when a colon or digit follows; anything else is left to the offset
        // part, as in "T10Z".
        if (pos < s.size() && (s[pos] == u':' || Scanner::IsDigit(s[pos]))) {
            if (!Separator(s, pos, u':', colon) || !Digits(s, pos, 2, minute))
                return false;
            if (pos < s.size() && (s[pos] == u':' || Scanner::IsDigit(s[pos]))) {
                if (!Separator(s, pos, u':', colon) || !Digits(s, pos, 2, second))
                    return false;
                if (pos < s.size() && (s[pos] == u'.' || s[pos] == u',')) {
                    ++pos;
                    const qsizetype start = pos;
                    while (pos < s.size() && Scanner::IsDigit(s[pos]))
                        ++pos;
                    if (pos == start)
                        return false;
                    if (pos - start <= 3) {
                        // Whole milliseconds, the usual case: read as they stand.
                        qsizetype at = start;
                        int digits = 0;
                        Digits(s, at, int(pos - start), digits);
                        fractionMs = digits * (pos - start == 1 ? 100 : pos - start == 2 ? 10 : 1);
                    } else {
                        // Rounded to the millisecond; a carry moves the whole moment.
                        const double fraction = (QStringLiteral("0.") + s.mid(start, pos - start)).toDouble();
                        fractionMs = std::llround(fraction * 1000);
                    }
                }
            }
        }
    }
    // A text without an offset is taken as UTC.
    int offsetMinutes = 0;
    if (pos < s.size() && (s[pos] == u'Z' || s[pos] == u'z')) {
        ++pos;
    } else if (pos < s.size() && (s[pos] == u'+' || s[pos] == u'-')) {
        const bool negative = s[pos] == u'-';
        ++pos;
        int oh, om = 0;
        if (!Digits(s, pos, 2, oh))
            return false;
        if (pos < s.size()) {
            if (s[pos] == u':')
                ++pos;
            if (!Digits(s, pos, 2, om))
                return false;
        }
        if (oh > 23 || om > 59)
            return false;
        offsetMinutes = (oh * 60 + om) * (negative ? -1 : 1);
    }
    if (pos != s.size())
        return false;
    TDateTime wall;
    if (!TryEncodeDateTime(year, month, day, hour, minute, second, msec, wall))
        return false;
    // The text gives the time at its own offset, which is taken off: 12:00+02:00 is 10:00 UTC.
    const std::int64_t utcMs = DateTimeToMilliseconds(wall) + fractionMs - offsetMinutes * 60000LL;
    // The offset may push a valid date past either end: midnight on 01/01/0001 at +01:00 falls in
    // the year before.
    if (FloorDiv(utcMs, kMsPerDay) < kMinSerial || FloorDiv(utcMs, kMsPerDay) > kMaxSerial)
        return false;
    const TDateTime utc = MillisecondsToDateTime(utcMs);
    value = returnUTC ? utc : UniversalToLocal(utc);
    return true;
}

TDateTime ISO8601ToDate(const QString &text, bool returnUTC)
{
    return detail::ConvertOrRaise<TDateTime>(text, texts::InvalidDateTime,
        [returnUTC](const QString &t, TDateTime &v) { return TryISO8601ToDate(t, v, returnUTC); });
}

} // namespace rtl
