#pragma once
// The process-wide format settings, read at each call by the number and date texts.
// French by default; tests swap them with `ScopedFormatSettings`. setlocale is never used.
#include <QChar>
#include <QString>

namespace rtl {

struct TFormatSettings {
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = QChar(0x00A0);
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dddd d mmmm yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString CurrencyString = QStringLiteral("€");
    int CurrencyDecimals = 2;
    QString TimeAMString;
    QString TimePMString;

    static TFormatSettings French();
    // The invariant settings of the Delphi runtime: '.' decimal, "MM/dd/yyyy".
    static TFormatSettings Invariant();
};

// The process's settings (French unless a test or the program changed them).
TFormatSettings &FormatSettings();

// Replaces the process's settings for the lifetime of the object.
class ScopedFormatSettings {
public:
    explicit ScopedFormatSettings(const TFormatSettings &settings);
    ~ScopedFormatSettings();
    ScopedFormatSettings(const ScopedFormatSettings &) = delete;
    ScopedFormatSettings &operator=(const ScopedFormatSettings &) = delete;

private:
    TFormatSettings fSaved;
};

} // namespace rtl
