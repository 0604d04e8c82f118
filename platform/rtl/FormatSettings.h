#pragma once
// The process-wide format settings, read at each call by the number and date texts.
// French by default; tests swap them with `ScopedFormatSettings`. setlocale is never used.
#include <QChar>
#include <QString>
#include <array>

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
    // Indexed from 0: January, and Sunday.
    std::array<QString, 12> ShortMonthNames{"janv.", "févr.", "mars", "avr.", "mai", "juin",
                                            "juil.", "août", "sept.", "oct.", "nov.", "déc."};
    std::array<QString, 12> LongMonthNames{"janvier", "février", "mars", "avril", "mai", "juin",
                                           "juillet", "août", "septembre", "octobre", "novembre", "décembre"};
    std::array<QString, 7> ShortDayNames{"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."};
    std::array<QString, 7> LongDayNames{"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};

    static TFormatSettings French();
    // The invariant settings of the Delphi runtime: '.' decimal, "MM/dd/yyyy".
    static const TFormatSettings &Invariant();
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
