/*
 * Converts the stored value of a field to the type a caller asks for. Each conversion settles NULL
 * first, then goes by the column's declared type, because the variant alone doesn't tell an amount
 * from an integer or a date from a float. AsInteger narrows the result of AsLargeInt, while
 * AsCurrency, AsDateTime and AsBoolean fall back on AsFloat for the types they don't treat
 * themselves. A value without a reading ends in cannotConvert, which throws.
 */
#include "platform/db/Fields.h"

#include "platform/db/ADODB.h"
#include "platform/rtl/Numbers.h"

#include <cmath>

namespace db {

namespace {

bool isInteger(TFieldType t) { return t == ftSmallint || t == ftInteger || t == ftLargeint; }

} // namespace

// The callers pass a French adjective in the feminine, to agree with "valeur". AsString never
// calls this method, so building the message can't recurse.
void TField::cannotConvert(const char *type) const
{
    throw EDatabaseError(QStringLiteral("'%1' n'est pas une valeur %2 correcte pour le champ '%3'")
                             .arg(AsString(), QString::fromUtf8(type), FieldName()));
}

QString TField::AsString() const
{
    if (IsNull())
        return QString();
    const QVariant &v = *fValue;
    switch (DataType()) {
    case ftBoolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ftFloat: return rtl::FloatToStr(v.toDouble());
    // The raw integer counts ten-thousandths: 12500 is 1.25.
    case ftCurrency: return rtl::CurrToStr(rtl::Currency::FromRaw(v.toLongLong()));
    case ftDateTime: return rtl::DateTimeToStr(v.toDouble());
    // Latin-1 maps each byte to one character, so the text has as many characters as the blob has
    // bytes.
    case ftBlob: return QString::fromLatin1(v.toByteArray());
    default:
        if (isInteger(DataType()))
            return rtl::IntToStr(v.toLongLong());
        if (v.typeId() == QMetaType::Double)
            return rtl::FloatToStr(v.toDouble());
        return v.toString();
    }
}

qint64 TField::AsLargeInt() const
{
    if (IsNull())
        return 0;
    const QVariant &v = *fValue;
    switch (DataType()) {
    case ftBoolean: return v.toBool() ? 1 : 0;
    // Amounts are truncated while floats and dates below are rounded: 1.9999 reads as 1 from a
    // currency column and as 2 from a float column.
    case ftCurrency: return rtl::Currency::FromRaw(v.toLongLong()).Trunc();
    case ftFloat:
    case ftDateTime: {
        const double d = v.toDouble();
        // The bound lies just under 2^63 (about 9.22e18), so the rounded value fits a qint64. The
        // test must precede Round, which has no valid result for NaN or larger values.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            cannotConvert("entière");
        return rtl::Round(d);
    }
    default:
        if (isInteger(DataType()))
            return v.toLongLong();
        std::int64_t value = 0;
        if (!rtl::TryStrToInt64(v.toString().trimmed(), value))
            cannotConvert("entière");
        return value;
    }
}

qint32 TField::AsInteger() const
{
    const qint64 value = AsLargeInt();
    // Checked before the cast, which would otherwise change the number silently: 3000000000 raises
    // an error.
    if (value < INT32_MIN || value > INT32_MAX)
        cannotConvert("entière");
    return qint32(value);
}

double TField::AsFloat() const
{
    if (IsNull())
        return 0;
    const QVariant &v = *fValue;
    switch (DataType()) {
    case ftBoolean: return v.toBool() ? 1 : 0;
    case ftCurrency: return rtl::Currency::FromRaw(v.toLongLong()).ToDouble();
    case ftFloat:
    case ftDateTime: return v.toDouble();
    default:
        if (isInteger(DataType()))
            return double(v.toLongLong());
        // Reached by columns without a numeric type whose value is a number all the same; it is
        // taken directly, without a detour through text.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
            return v.toDouble();
        double value = 0;
        if (!rtl::TryStrToFloat(v.toString().trimmed(), value))
            cannotConvert("décimale");
        return value;
    }
}

rtl::Currency TField::AsCurrency() const
{
    if (IsNull())
        return rtl::Currency();
    const QVariant &v = *fValue;
    // Taken raw, not through a double, so large amounts stay exact.
    if (DataType() == ftCurrency)
        return rtl::Currency::FromRaw(v.toLongLong());
    if (isInteger(DataType()))
        return rtl::Currency::FromInt(v.toLongLong());
    if (DataType() == ftString || DataType() == ftMemo) {
        rtl::Currency value;
        if (!rtl::TryStrToCurr(v.toString().trimmed(), value))
            cannotConvert("monétaire");
        return value;
    }
    // Sums of amounts come back as doubles: the nearest ten-thousandth is the amount.
    rtl::Currency value;
    // AsFloat may raise its own error first, so a failure here can also be reported as "décimale".
    if (!rtl::Currency::TryFromDouble(AsFloat(), value))
        cannotConvert("monétaire");
    return value;
}

rtl::TDateTime TField::AsDateTime() const
{
    if (IsNull())
        return 0;
    const QVariant &v = *fValue;
    if (DataType() == ftString || DataType() == ftMemo) {
        rtl::TDateTime value = 0;
        if (!rtl::TryStrToDateTime(v.toString().trimmed(), value))
            cannotConvert("de date et heure");
        return value;
    }
    // Numbers count as days already: an integer 2 is 1 January 1900.
    return AsFloat();
}

bool TField::AsBoolean() const
{
    if (IsNull())
        return false;
    const QVariant &v = *fValue;
    if (DataType() == ftString || DataType() == ftMemo) {
        const QString t = v.toString().trimmed();
        // The words are accepted in English and French whatever the settings; other text must be
        // an integer, and a nonzero one such as "-1" is true.
        if (t.compare(u"True", Qt::CaseInsensitive) == 0 || t.compare(u"Vrai", Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(u"False", Qt::CaseInsensitive) == 0 || t.compare(u"Faux", Qt::CaseInsensitive) == 0)
            return false;
        std::int64_t n = 0;
        if (!rtl::TryStrToInt64(t, n))
            cannotConvert("booléenne");
        return n != 0;
    }
    return AsFloat() != 0;
}

} // namespace db
