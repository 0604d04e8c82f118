#pragma once
// Rows as the providers hand them over, and the field through which a query shows the
// current row's value of one column.
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace db {

enum TFieldType {
    ftUnknown,
    ftString,
    ftMemo,
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftDateTime,
    ftBlob,
};

struct TColumn {
    QString Name;
    TFieldType DataType = ftUnknown;
};

// Values by type: ftString and ftMemo QString; the integer types qlonglong; ftBoolean bool;
// ftFloat double; ftCurrency qlonglong of ten-thousandths (exact); ftDateTime a double
// TDateTime; ftBlob QByteArray; a null QVariant for NULL.
struct TResultSet {
    QList<TColumn> Columns;
    QList<QVariantList> Rows;
    int RowsAffected = -1;
};

class TField {
public:
    TField(const TColumn &column, int index) : fColumn(column), fIndex(index) {}

    QString FieldName() const { return fColumn.Name; }
    TFieldType DataType() const { return fColumn.DataType; }
    int Index() const { return fIndex; }

    bool IsNull() const { return !fValue || fValue->isNull(); }
    // The value as stored (see TResultSet); a null QVariant on NULL.
    QVariant Value() const { return fValue ? *fValue : QVariant(); }
    // Texts as the runtime writes them with the process's format settings: numbers in
    // FloatToStr's form, amounts by CurrToStr, dates by DateTimeToStr (no time at midnight),
    // booleans "True"/"False"; NULL gives an empty text.
    QString AsString() const;
    // The conversions raise EDatabaseError when the value has no reading as that type;
    // NULL reads as 0, false, or the zero date.
    qint32 AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    rtl::Currency AsCurrency() const;
    rtl::TDateTime AsDateTime() const;
    bool AsBoolean() const;

private:
    friend class TADOQuery;
    [[noreturn]] void cannotConvert(const char *type) const;

    TColumn fColumn;
    int fIndex;
    const QVariant *fValue = nullptr;
};

} // namespace db
