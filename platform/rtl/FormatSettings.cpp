/*
 * Provides the French and invariant settings and the one changeable object that formatting falls
 * back on. That object is created as French on first use and handed out by reference, so an
 * assignment through it affects every later reader. ScopedFormatSettings relies on this: it copies
 * the current settings, overwrites them and puts the copy back, so nested scopes must end in
 * reverse order.
 */
#include "platform/rtl/FormatSettings.h"

namespace rtl {

// The struct's member initialisers are the French values.
TFormatSettings TFormatSettings::French() { return TFormatSettings{}; }

namespace {
TFormatSettings MakeInvariant()
{
    TFormatSettings s;
    s.DecimalSeparator = u'.';
    s.ThousandSeparator = u',';
    s.ShortDateFormat = QStringLiteral("MM/dd/yyyy");
    s.LongDateFormat = QStringLiteral("dddd, dd MMMMM yyyy HH:mm:ss");
    s.ShortTimeFormat = QStringLiteral("HH:mm");
    s.LongTimeFormat = QStringLiteral("HH:mm:ss");
    s.CurrencyString = QStringLiteral("\u00A4");
    s.TimeAMString = QStringLiteral("AM");
    s.TimePMString = QStringLiteral("PM");
    s.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    s.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                        "July",    "August",   "September", "October", "November", "December"};
    s.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    s.LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return s;
}
} // namespace

// Built once: formatting loops ask for it for each value.
const TFormatSettings &TFormatSettings::Invariant()
{
    static const TFormatSettings settings = MakeInvariant();
    return settings;
}

TFormatSettings &FormatSettings()
{
    static TFormatSettings settings = TFormatSettings::French();
    return settings;
}

// fSaved is initialised before the body overwrites the shared object.
ScopedFormatSettings::ScopedFormatSettings(const TFormatSettings &settings) : fSaved(FormatSettings())
{
    FormatSettings() = settings;
}

ScopedFormatSettings::~ScopedFormatSettings() { FormatSettings() = fSaved; }

} // namespace rtl
