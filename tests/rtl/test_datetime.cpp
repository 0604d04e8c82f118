/*
 * Checks dates held as a count of days from 30 December 1899, with the time of day as the
 * fraction. Before that day the fraction still runs forward from midnight, so -1.25 is 29 December
 * at 06:00, and many rows exist to catch plain addition or subtraction that ignores this. The
 * tests go from encoding and calendar arithmetic to formatting and reading texts, then to the
 * clock, Unix time, ISO 8601 and daylight saving. Expected values are built with At and mostly
 * compared through Decoded, as text to the millisecond. Local-time results assume that the process
 * runs in the Paris time zone.
 */
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/expect_raises.h"
#include "tests/support/qstring_printer.h"

#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>

using namespace rtl;

namespace {

// The time fields default to zero, so a row may give just a date. An empty {} sets everything to
// zero and fills the rows whose text must be refused, where the date is not looked at.
struct Ymdhnsz {
    int y, m, d, h = 0, n = 0, s = 0, z = 0;
};

TDateTime At(const Ymdhnsz &t) { return EncodeDateTime(t.y, t.m, t.d, t.h, t.n, t.s, t.z); }

// Comparing text to the millisecond avoids failures from the last bits of a floating-point serial,
// and shows readable dates when a test fails.
QString Decoded(TDateTime v)
{
    Word y, m, d, h, n, s, z;
    DecodeDateTime(v, y, m, d, h, n, s, z);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", y, m, d, h, n, s, z);
}

// A fixed "now" (UTC) for texts that depend on the current year.
const QDateTime kNow = QDateTime(QDate(2026, 6, 15), QTime(10, 0), Qt::UTC);

} // namespace

TEST(DateTime, EncodeAndDecode)
{
    const struct {
        Ymdhnsz t;
        double serial;
    } rows[] = {
        {{1899, 12, 30}, 0},          {{1900, 1, 1}, 2},          {{2024, 11, 5}, 45601},
        {{2024, 11, 5, 12}, 45601.5}, {{1899, 12, 29, 6}, -1.25}, {{1, 1, 1}, -693593},
        {{9999, 12, 31}, 2958465},    {{2024, 2, 29, 18}, 45351.75},
    };
    for (const auto &r : rows) {
        // Exact comparison works here because the fractions used are quarters and halves of a day,
        // which a double holds exactly.
        EXPECT_EQ(At(r.t), r.serial) << r.serial;
        EXPECT_EQ(Decoded(r.serial), QString::asprintf("%04d-%02d-%02d %02d:00:00.000", r.t.y, r.t.m, r.t.d, r.t.h));
    }
    // Every millisecond-exact time decodes to itself, also before 1899.
    for (int day : {-693593, -700, -1, 0, 1, 45601, 2958465})
        for (int ms : {0, 1, 999, 43200000, 86399999}) {
            // The millisecond count is linear while the serial is not: day -1 with 43200000 gives
            // a count of -43200000, which is 29 December 1899 at noon, serial -1.5.
            const TDateTime v = MillisecondsToDateTime(std::int64_t(day) * 86400000 + ms);
            EXPECT_EQ(DateTimeToMilliseconds(v), std::int64_t(day) * 86400000 + ms) << day << " " << ms;
        }
    // A time a fraction of a millisecond before midnight rounds into the next day.
    EXPECT_EQ(Decoded(45601 + (86400000 - 0.4) / 86400000), "2024-11-06 00:00:00.000");
    // NaN and a day number far beyond the year 9999 both raise instead of giving a made-up date.
    EXPECT_THROW(Decoded(NAN), EInvalidOp);
    EXPECT_THROW(Decoded(1e12), EInvalidOp);

    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    EXPECT_EQ(DaysInAMonth(2023, 2), 28);
    EXPECT_EQ(DaysInAMonth(2024, 4), 30);
    // A month that does not exist has zero days; it does not raise.
    EXPECT_EQ(DaysInAMonth(2024, 13), 0);
    EXPECT_EQ(DaysInMonth(At({2024, 2, 10})), 29);
}

TEST(DateTime, EncodeErrorsCarryTheFrenchTexts)
{
    // Each row breaks one limit: the day for its month, the month range 1 to 12, or the year range
    // 1 to 9999.
    const Ymdhnsz badDates[] = {{2024, 2, 30}, {2023, 2, 29}, {2024, 13, 1}, {2024, 0, 1},
                                {0, 1, 1},     {10000, 1, 1}, {2024, 1, 0},  {2024, 4, 31}};
    for (const auto &t : badDates) {
        // Preset so that a failed TryEncodeDate can be seen to leave the result alone.
        TDateTime v = 7;
        EXPECT_FALSE(TryEncodeDate(t.y, t.m, t.d, v));
        EXPECT_EQ(v, 7);
        EXPECT_TRUE(RaisesWithMessage<EConvertError>([&] { EncodeDate(t.y, t.m, t.d); },
                                    QStringLiteral("Argument incorrect pour le codage de date")))
            << t.y << "-" << t.m << "-" << t.d;
    }
    const int badTimes[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
    for (const auto &t : badTimes) {
        EXPECT_TRUE(RaisesWithMessage<EConvertError>([&] { EncodeTime(t[0], t[1], t[2], t[3]); },
                                    QStringLiteral("Argument incorrect pour le codage de l'heure")))
            << t[0] << ":" << t[1] << ":" << t[2] << "." << t[3];
    }
    // Hour 24 is refused, not carried over into the next day.
    EXPECT_THROW(EncodeDateTime(2024, 2, 29, 24, 0, 0, 0), EConvertError);
}

TEST(DateTime, CalendarArithmetic)
{
    // A day that the target month lacks becomes its last day: 31 January 2023 plus 13 months lands
    // in February 2024 and gives the 29th. The time of day is kept, on both sides of 1899.
    const struct {
        Ymdhnsz from;
        int months;
        Ymdhnsz to;
    } months[] = {
        {{2024, 1, 31}, 1, {2024, 2, 29}},          {{2024, 3, 31}, -1, {2024, 2, 29}},
        {{2024, 12, 15}, 1, {2025, 1, 15}},         {{2023, 1, 31}, 13, {2024, 2, 29}},
        {{2024, 1, 31, 10, 30}, 1, {2024, 2, 29, 10, 30}}, {{2024, 1, 15}, -24, {2022, 1, 15}},
        {{1899, 12, 29, 6}, 1, {1900, 1, 29, 6}},
    };
    for (const auto &r : months)
        EXPECT_EQ(Decoded(IncMonth(At(r.from), r.months)), Decoded(At(r.to))) << Decoded(At(r.from));
    EXPECT_THROW(IncMonth(At({9999, 12, 1}), 1), EConvertError);
    EXPECT_EQ(Decoded(IncDay(At({2024, 2, 28, 12}), 2)), "2024-03-01 12:00:00.000");
    // Plain subtraction would give 0.25 - 1 = -0.75, which reads as 30 December at 18:00. The
    // right serial is -1.25.
    EXPECT_EQ(Decoded(IncDay(At({1899, 12, 30, 6}), -1)), "1899-12-29 06:00:00.000");
    EXPECT_EQ(Decoded(IncMinute(At({2024, 12, 31, 23, 59}), 2)), "2025-01-01 00:01:00.000");
    EXPECT_EQ(Decoded(IncYear(At({2024, 2, 29}), 1)), "2025-02-28 00:00:00.000");
    // An hour count this large has to be refused before it can wrap round to some valid date.
    EXPECT_THROW(IncHour(0, INT64_MAX / 1000), EInvalidOp);

    // Days are numbered from Sunday = 1 to Saturday = 7, and serial 0 fell on a Saturday.
    EXPECT_EQ(DayOfWeek(0), 7);                  // Saturday
    EXPECT_EQ(DayOfWeek(At({2024, 11, 5})), 3);  // Tuesday
    EXPECT_EQ(DayOfWeek(At({1, 1, 1})), 2);      // Monday
    // The serial is -6.75. Rounding it down would give the 23rd, a Saturday, so the date part has
    // to be cut towards zero.
    EXPECT_EQ(DayOfWeek(At({1899, 12, 24, 18})), 1);

    const TDateTime now = At({2024, 3, 1, 10});
    // Whole elapsed days are counted, whichever argument comes first. One millisecond less than 31
    // days counts as 30.
    EXPECT_EQ(DaysBetween(now, At({2024, 1, 30, 10})), 31);
    EXPECT_EQ(DaysBetween(At({2024, 1, 30, 10}), now), 31);
    EXPECT_EQ(DaysBetween(now, At({2024, 1, 30, 10, 0, 0, 1})), 30);
    // The serials are -1.25 and about 0.21, so subtracting them suggests more than one day, while
    // just 23 hours have passed.
    EXPECT_EQ(DaysBetween(At({1899, 12, 29, 6}), At({1899, 12, 30, 5})), 0);
    EXPECT_EQ(HoursBetween(At({1899, 12, 29, 6}), At({1899, 12, 30, 5})), 23);
    EXPECT_EQ(SecondsBetween(now, IncMilliSecond(now, -2999)), 2);
    EXPECT_EQ(DateOf(At({2024, 3, 1, 10})), At({2024, 3, 1}));
    // The time part is positive even for a negative serial: -1.25 gives 0.25, or 06:00.
    EXPECT_DOUBLE_EQ(TimeOf(At({1899, 12, 29, 6})), 0.25);
}

TEST(DateTime, TextsLeaveOutMidnight)
{
    const TDateTime day = At({2024, 11, 5});
    EXPECT_EQ(DateTimeToStr(day), "05/11/2024");
    EXPECT_EQ(DateTimeToStr(At({2024, 11, 5, 14, 7, 9})), "05/11/2024 14:07:09");
    EXPECT_EQ(DateTimeToStr(day + 0.4 / MSecsPerDay), "05/11/2024"); // below a millisecond
    // The time is left out only at exactly midnight, so one millisecond later it appears, though
    // it still prints as zeros.
    EXPECT_EQ(DateTimeToStr(At({2024, 11, 5, 0, 0, 0, 1})), "05/11/2024 00:00:00");
    EXPECT_EQ(DateTimeToStr(0.5), "30/12/1899 12:00:00");
    EXPECT_EQ(DateToStr(At({2024, 11, 5, 14})), "05/11/2024");
    EXPECT_EQ(TimeToStr(0.75), "18:00:00");
    const TFormatSettings us = TFormatSettings::Invariant();
    EXPECT_EQ(DateTimeToStr(At({2024, 11, 5, 14, 7, 9}), us), "11/05/2024 14:07:09");
    // Replaces the default settings until the end of the test, so the call below, which passes
    // none, prints the month first.
    ScopedFormatSettings scoped(us);
    EXPECT_EQ(DateToStr(day), "11/05/2024");
}

TEST(DateTime, FormatDateTimePatterns)
{
    const TDateTime v = At({2024, 3, 5, 14, 7, 9, 120}); // a Tuesday
    // The letters mm mean minutes right after an hour field and the month elsewhere: hh:mm gives
    // 14:07, while hh:nn dd/mm ends with 05/03. Quoted text is copied as it is, the am/pm marker
    // follows the case used in the pattern, and an empty pattern acts like c.
    const struct {
        const char *format;
        const char *text;
    } rows[] = {
        {"yyyymmdd", "20240305"},
        {"YYYYMMDD-HHNNSS", "20240305-140709"},
        {"YYYYMMDD-HHNNSSZZZ", "20240305-140709120"},
        {"HH:NN:SS:ZZZ", "14:07:09:120"},
        {"YYYYMMDDHHNN", "202403051407"},
        {"d/m/yy", "5/3/24"},
        {"dddd d mmmm yyyy", "mardi 5 mars 2024"},
        {"ddd dd mmm", "mar. 05 mars"},
        {"hh:mm", "14:07"},
        {"hh:nn dd/mm", "14:07 05/03"},
        {"h:nn am/pm", "2:07 pm"},
        {"hh AM/PM", "02 PM"},
        {"h a/p", "2 p"},
        {"'le' d", "le 5"},
        {"\"à\" hh\"h\"nn", "à 14h07"},
        {"z s n", "120 9 7"},
        {"c", "05/03/2024 14:07:09"},
        {"ddddd", "05/03/2024"},
        {"t|tt", "14:07|14:07:09"},
        {"yyyy-mm-dd", "2024-03-05"},
        {"", "05/03/2024 14:07:09"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(r.format), v), QString::fromUtf8(r.text)) << r.format;

    // On the 12-hour clock both midnight and noon are written as 12, so hour 0 must not print as
    // 0.
    EXPECT_EQ(FormatDateTime(QStringLiteral("h:nn am/pm"), At({2024, 3, 5, 0, 30})), "12:30 am");
    EXPECT_EQ(FormatDateTime(QStringLiteral("h:nn am/pm"), At({2024, 3, 5, 12, 30})), "12:30 pm");
    // The / and : of a pattern stand for the configured separators and are replaced, which is why
    // a time can come out as 14h07.
    TFormatSettings dots;
    dots.DateSeparator = u'.';
    dots.TimeSeparator = u'h';
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), v, dots), "05.03.2024 14h07");
    const TFormatSettings us = TFormatSettings::Invariant();
    // The bare word ampm takes its text from the settings, unlike am/pm, which supplies its own.
    EXPECT_EQ(FormatDateTime(QStringLiteral("dddd mmmm ampm"), v, us), "Tuesday March PM");
    EXPECT_EQ(FormatDateTime(QStringLiteral("HH:mm"), v, us), "14:07");
}

TEST(DateTime, ReadingDatesFollowsTheShortDateOrder)
{
    // The clock is fixed in 2026 because short dates depend on it: 5/11 takes the current year,
    // and two-digit years are placed around it, 75 becoming 2075 but 80 becoming 1980.
    ScopedClock clock(kNow);
    const struct {
        const char *text;
        bool ok;
        Ymdhnsz date;
    } french[] = {
        {"05/11/2024", true, {2024, 11, 5}},   {" 5 / 11 / 2024 ", true, {2024, 11, 5}},
        {"5/11/24", true, {2024, 11, 5}},      {"5/11/80", true, {1980, 11, 5}},
        {"5/11/75", true, {2075, 11, 5}},      {"5/11", true, {2026, 11, 5}},
        {"05/11/2024/", true, {2024, 11, 5}},  {"1/1/0", true, {2000, 1, 1}},
        {"31/02/2024", false, {}},             {"05-11-2024", false, {}},
        {"05/11/2024 10:00", false, {}},       {"", false, {}},
        {"12345/1/1", false, {}},              {"5/11/2024x", false, {}},
        {"/11/2024", false, {}},
    };
    for (const auto &r : french) {
        // The value is compared for accepted texts alone; for refused ones the test checks just
        // the false result.
        TDateTime v = -5;
        EXPECT_EQ(TryStrToDate(QString::fromLatin1(r.text), v), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(v, At(r.date)) << r.text;
        }
    }
    EXPECT_EQ(StrToDate(QStringLiteral("11/05/2024"), TFormatSettings::Invariant()), At({2024, 11, 5}));
    // The order of the fields comes from ShortDateFormat, so year-first texts can be read once the
    // pattern and its separator agree with them.
    TFormatSettings ymd;
    ymd.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    ymd.DateSeparator = u'-';
    EXPECT_EQ(StrToDate(QStringLiteral("2024-11-05"), ymd), At({2024, 11, 5}));
    EXPECT_EQ(StrToDateDef(QStringLiteral("bad"), 3), 3);
    EXPECT_TRUE(RaisesWithMessage<EConvertError>([] { StrToDate(QStringLiteral("x")); },
                                QStringLiteral("'x' n'est pas une date correcte")));
}

TEST(DateTime, ReadingDateTimes)
{
    ScopedClock clock(kNow);
    // A time without a date falls on day zero, 30 December 1899. The comma before the 5 is the
    // decimal separator, so ,5 means 500 ms, and PM is refused with an hour above 12.
    const struct {
        const char *text;
        bool ok;
        Ymdhnsz at;
    } rows[] = {
        {"05/11/2024 14:07:09", true, {2024, 11, 5, 14, 7, 9}},
        {"05/11/2024 14:07", true, {2024, 11, 5, 14, 7}},
        {"05/11/2024", true, {2024, 11, 5}},
        {"05/11/2024 2:07 PM", true, {2024, 11, 5, 14, 7}},
        {"05/11/2024 12:07 am", true, {2024, 11, 5, 0, 7}},
        {"05/11/2024 14:07:09,5", true, {2024, 11, 5, 14, 7, 9, 500}},
        {"14:07", true, {1899, 12, 30, 14, 7}},
        {"05/11/2024 25:00", false, {}},
        {"05/11/2024 13:00 PM", false, {}},
        {"05/11/2024 x", false, {}},
        {"05/11/2024 14:07:09 x", false, {}},
    };
    for (const auto &r : rows) {
        TDateTime v = -5;
        EXPECT_EQ(TryStrToDateTime(QString::fromLatin1(r.text), v), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(Decoded(v), Decoded(At(r.at))) << r.text;
        }
    }
    // Adding the parts, -1 and 0.25, would give -0.75 and the wrong day; the time must be taken
    // away from a negative date to reach -1.25.
    EXPECT_EQ(Decoded(StrToDateTime(QStringLiteral("29/12/1899 06:00"))), "1899-12-29 06:00:00.000");
    EXPECT_EQ(StrToTime(QStringLiteral("18:00")), 0.75);
    EXPECT_THROW(StrToTime(QStringLiteral("18h")), EConvertError);
    EXPECT_TRUE(RaisesWithMessage<EConvertError>([] { StrToDateTime(QStringLiteral("demain")); },
                                QStringLiteral("'demain' n'est pas une date et heure correcte")));
}

TEST(DateTime, ClockHookFixesNow)
{
    {
        // The fixed clock lasts until the end of this inner block, so the check after it reads the
        // real time again.
        ScopedClock clock(QDateTime(QDate(2024, 3, 5), QTime(13, 7, 9, 120), Qt::UTC));
        EXPECT_EQ(Decoded(NowUTC()), "2024-03-05 13:07:09.120");
        EXPECT_EQ(Decoded(Now()), "2024-03-05 14:07:09.120"); // Paris, winter
        EXPECT_EQ(Date(), At({2024, 3, 5}));
        // Time() keeps the time of day on day zero, while Date() above drops it.
        EXPECT_EQ(Decoded(Time()), "1899-12-30 14:07:09.120");
    }
    const double real = QDateTimeToUniversal(QDateTime::currentDateTimeUtc());
    // The difference is in days, so multiplying by 86400 gives seconds; a minute of slack allows
    // for a slow run.
    EXPECT_LT(std::fabs(NowUTC() - real) * 86400, 60.0);
}

TEST(DateTime, UnixTime)
{
    EXPECT_EQ(DateTimeToUnix(At({1970, 1, 1})), 0);
    EXPECT_EQ(DateTimeToUnix(At({2024, 3, 5, 14, 7, 9, 120})), 1709647629);
    // Half a second before 1970 gives 0, not -1: fractions are cut towards zero. A full second
    // before gives -1.
    EXPECT_EQ(DateTimeToUnix(At({1969, 12, 31, 23, 59, 59, 500})), 0);
    EXPECT_EQ(DateTimeToUnix(At({1969, 12, 31, 23, 59, 59})), -1);
    // Day zero lies 25,569 days before 1970, and 25,569 x 86,400 = 2,209,161,600.
    EXPECT_EQ(DateTimeToUnix(At({1899, 12, 30})), -2209161600LL);
    EXPECT_EQ(UnixToDateTime(1709647629), At({2024, 3, 5, 14, 7, 9}));
    EXPECT_EQ(UnixToDateTime(-1), At({1969, 12, 31, 23, 59, 59}));
    // Local values: Paris is two hours ahead in July.
    EXPECT_EQ(DateTimeToUnix(At({2024, 7, 1, 2}), false), DateTimeToUnix(At({2024, 7, 1})));
    // Midnight UTC is 02:00 in Paris in July, so the local result is two hours later than the
    // value that went in.
    EXPECT_EQ(UnixToDateTime(DateTimeToUnix(At({2024, 7, 1})), false), At({2024, 7, 1, 2}));
    EXPECT_THROW(UnixToDateTime(INT64_MAX), EInvalidOp);
}

TEST(DateTime, ISO8601Texts)
{
    const TDateTime v = At({2024, 3, 5, 14, 7, 9, 120});
    EXPECT_EQ(DateToISO8601(v), "2024-03-05T14:07:09.120Z");
    // Passing false treats the value as local: the digits stay the same and the offset for that
    // date is added, +01:00 in March and +02:00 in July.
    EXPECT_EQ(DateToISO8601(v, false), "2024-03-05T14:07:09.120+01:00");
    EXPECT_EQ(DateToISO8601(At({2024, 7, 1, 8}), false), "2024-07-01T08:00:00.000+02:00");

    // A text without an offset is read as UTC. An offset is subtracted to reach UTC, so
    // 14:07:09-0230 becomes 16:37:09 and 00:30 at +01 falls on the day before. Fractions are
    // rounded to milliseconds, which carries .9999 into the next day. Mixing the compact and the
    // separated form, as in 2024-0305, is refused.
    const struct {
        const char *text;
        bool ok;
        Ymdhnsz utc;
    } rows[] = {
        {"2024-03-05", true, {2024, 3, 5}},
        {"2024-03-05T14:07", true, {2024, 3, 5, 14, 7}},
        {"2024-03-05T14", true, {2024, 3, 5, 14}},
        {"2024-03-05T14:07:09Z", true, {2024, 3, 5, 14, 7, 9}},
        {"2024-03-05T14:07:09.1Z", true, {2024, 3, 5, 14, 7, 9, 100}},
        {"2024-03-05T14:07:09.12Z", true, {2024, 3, 5, 14, 7, 9, 120}},
        {"2024-03-05T14:07:09.007Z", true, {2024, 3, 5, 14, 7, 9, 7}},
        {"2024-03-05T23:59:59.999+01:00", true, {2024, 3, 5, 22, 59, 59, 999}},
        {"2024-03-05T14:07:09,1234z", true, {2024, 3, 5, 14, 7, 9, 123}},
        {"2024-03-05T23:59:59.9999Z", true, {2024, 3, 6}},
        {"2024-03-05T14:07:09+01:00", true, {2024, 3, 5, 13, 7, 9}},
        {"2024-03-05T14:07:09-0230", true, {2024, 3, 5, 16, 37, 9}},
        {"2024-03-05T00:30:00+01", true, {2024, 3, 4, 23, 30}},
        {"20240305T140709Z", true, {2024, 3, 5, 14, 7, 9}},
        {"2024-03-05 14:07:09", true, {2024, 3, 5, 14, 7, 9}},
        {"2024-3-05", false, {}},
        {"2024-0305", false, {}},
        {"2024-03-05T", false, {}},
        {"2024-03-05T14:0709", false, {}},
        {"2024-03-05T14:07:09+1", false, {}},
        {"2024-03-05T14:07:09.Z", false, {}},
        {"2024-13-01", false, {}},
        {"2024-02-30", false, {}},
        {"2024-03-05T24:00:00", false, {}},
        {"2024-03-05T14:07:09Zx", false, {}},
        {"", false, {}},
        {" 2024-03-05", false, {}},
    };
    for (const auto &r : rows) {
        TDateTime got = -5;
        EXPECT_EQ(TryISO8601ToDate(QString::fromLatin1(r.text), got), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(Decoded(got), Decoded(At(r.utc))) << r.text;
        }
    }
    EXPECT_TRUE(RaisesWithMessage<EConvertError>([] { ISO8601ToDate(QStringLiteral("x")); },
                                QStringLiteral("'x' n'est pas une date et heure correcte")));
}

TEST(DateTime, LocalTimeAroundDaylightSavingChanges)
{
    // The offsets and change dates below hold for this zone alone, so the test stops at once if
    // the process runs in another.
    ASSERT_EQ(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Paris"));
    // Spring 2024: at 01:00 UTC Paris moves from +01:00 to +02:00. Every instant around it
    // survives UTC -> local -> ISO text with offset -> UTC and -> local.
    for (int minutes = -60; minutes <= 60; minutes += 15) {
        // Nine instants from 00:00 to 02:00 UTC. The local time goes from 01:45 straight to 03:00,
        // so the two times differ by one hour before the change and by two from it on.
        const TDateTime utc = IncMinute(At({2024, 3, 31, 1}), minutes);
        const TDateTime local = UniversalToLocal(utc);
        const QString text = DateToISO8601(local, false);
        EXPECT_EQ(Decoded(ISO8601ToDate(text)), Decoded(utc)) << text.toStdString();
        EXPECT_EQ(Decoded(ISO8601ToDate(text, false)), Decoded(local)) << text.toStdString();
        EXPECT_EQ(Decoded(LocalToUniversal(local)), Decoded(utc)) << text.toStdString();
    }
    // The last minute before the jump and the first one after it: 01:59 is followed by 03:00.
    EXPECT_EQ(DateToISO8601(At({2024, 3, 31, 1, 59}), false), "2024-03-31T01:59:00.000+01:00");
    EXPECT_EQ(DateToISO8601(At({2024, 3, 31, 3}), false), "2024-03-31T03:00:00.000+02:00");
    // 02:30 does not exist that day: read with the offset before the change.
    EXPECT_EQ(Decoded(LocalToUniversal(At({2024, 3, 31, 2, 30}))), "2024-03-31 01:30:00.000");

    // Autumn 2024: 02:30 local happens twice; explicit offsets tell them apart, a bare
    // local value is taken as standard time.
    EXPECT_EQ(Decoded(ISO8601ToDate(QStringLiteral("2024-10-27T02:30:00+02:00"))), "2024-10-27 00:30:00.000");
    // The same wall time with the other offset is an instant one hour later.
    EXPECT_EQ(Decoded(ISO8601ToDate(QStringLiteral("2024-10-27T02:30:00+01:00"))), "2024-10-27 01:30:00.000");
    // This instant and the one on the next line both become 02:30, so turning UTC into a local
    // value loses which of the two it was. Code that must keep the difference has to carry the
    // offset or stay in UTC.
    EXPECT_EQ(Decoded(ISO8601ToDate(QStringLiteral("2024-10-27T00:30:00Z"), false)), "2024-10-27 02:30:00.000");
    EXPECT_EQ(Decoded(ISO8601ToDate(QStringLiteral("2024-10-27T01:30:00Z"), false)), "2024-10-27 02:30:00.000");
    EXPECT_EQ(DateToISO8601(At({2024, 10, 27, 2, 30}), false), "2024-10-27T02:30:00.000+01:00");
    // 01:30 comes before the repeated hour and occurs once, so it still has the summer offset.
    EXPECT_EQ(DateToISO8601(At({2024, 10, 27, 1, 30}), false), "2024-10-27T01:30:00.000+02:00");

    // Instants from Qt (file times) become local wall times.
    const QDateTime instant(QDate(2024, 7, 1), QTime(6, 0), Qt::UTC);
    EXPECT_EQ(Decoded(QDateTimeToDateTime(instant)), "2024-07-01 08:00:00.000");
    // Comparing milliseconds since 1970 makes the check independent of the time zone that the
    // returned QDateTime carries.
    EXPECT_EQ(DateTimeToQDateTime(At({2024, 7, 1, 8})).toMSecsSinceEpoch(), instant.toMSecsSinceEpoch());
}
