#pragma once
// The REST library's object converter: an object to a JSON object and back through its
// type description, every field included whatever its annotations, each under its name
// less a leading "F" with a lower-case first letter ("FURL_CDN" gives "uRL_CDN"). Dates are
// ISO 8601 texts marked as UTC and read back as they stand; enumerations by identifier.
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/JsonDom.h"
#include "platform/rtl/TypeInfo.h"

#include <memory>

namespace rtl {

// The settings of JSON number texts: "." as decimal separator.
const TFormatSettings &JsonNumberSettings();

QString RestJsonKey(const QString &fieldName);

TJSONValue RestObjectToJson(TObjectRef object);
QString RestObjectToJsonString(TObjectRef object);
template <class T> QString RestObjectToJsonString(const T *object)
{
    return RestObjectToJsonString(object ? TypeInfoOf<T>()->ClassOps.Actual(const_cast<T *>(object)) : TObjectRef{});
}

// A new object of `cls` filled from a JSON object: keys spelled exactly as written, others
// ignored; a missing key or null keeps the constructor's value. EConvertError when the
// value is not an object or a value does not fit its field.
TOwnedObject RestJsonToObject(const TTypeInfo *cls, const TJSONValue &json);
[[noreturn]] void RestJsonNotJson(const QString &text);
// The same from text; EConvertError when it is not JSON.
template <class T> std::unique_ptr<T> RestJsonToObject(const QString &text)
{
    const std::optional<TJSONValue> json = TJSONValue::Parse(QStringView(text));
    if (!json)
        RestJsonNotJson(text);
    return std::unique_ptr<T>(static_cast<T *>(RestJsonToObject(TypeInfoOf<T>(), *json).Release()));
}

// A JSON number's text into a whole-number value (Integer or Int64 kind), a fraction
// truncated toward zero; EConvertError "'%s' n'est pas une valeur entière correcte" when
// the number lies beyond the type.
void StoreJsonWholeNumber(const QString &text, const TTypeInfo *type, void *address);

} // namespace rtl
