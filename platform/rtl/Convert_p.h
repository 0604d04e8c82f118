#pragma once
// The raising and defaulting forms of the runtime's Try conversions, built one way.
#include "platform/rtl/Exceptions.h"

#include <QString>

namespace rtl::detail {

template <typename T, typename TryConvert>
T ConvertOrRaise(const QString &text, const QString &errorFormat, TryConvert tryConvert)
{
    T value{};
    if (!tryConvert(text, value))
        throw EConvertError(errorFormat.arg(text));
    return value;
}

template <typename T, typename TryConvert>
T ConvertOrDefault(const QString &text, T defaultValue, TryConvert tryConvert)
{
    T value{};
    return tryConvert(text, value) ? value : defaultValue;
}

} // namespace rtl::detail
