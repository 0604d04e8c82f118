#pragma once
// One-call JSON routines: a record (or object) to JSON text and back with a chosen date
// format, and the reading of one value at a path of a JSON text with a default.
#include "foundation/GlobalJson.DeSerialiseur.h"
#include "foundation/GlobalJson.Serialiseur.h"

#include <optional>

// Reads the JSON text into the target (a record filled in place, a dynamic array or an
// object variable). True whenever a target was given: text that is not JSON leaves the
// target untouched and is not reported. The converters' errors reach the caller.
bool JsonVersRecord(const QString &json, void *target, const rtl::TTypeInfo *type,
                    TFormatDateJSON format = TFormatDateJSON::ISO8601);
template <class T> bool JsonVersRecord(const QString &json, T &target, TFormatDateJSON format = TFormatDateJSON::ISO8601)
{
    static_assert(!rtl::detail::IsDescribedClass<T>::value,
                  "an object is read into its variable: T*, std::unique_ptr<T> or std::shared_ptr<T>");
    return JsonVersRecord(json, &target, rtl::TypeInfoOf<T>(), format);
}

// `json` receives the element's JSON text when one results (else keeps what it held);
// true when it did and the text is not empty.
bool RecordVersJson(QString &json, const void *element, const rtl::TTypeInfo *type,
                    TFormatDateJSON format = TFormatDateJSON::ISO8601);
template <class T>
    requires rtl::WrittenInPlace<T>
bool RecordVersJson(QString &json, const T &element, TFormatDateJSON format = TFormatDateJSON::ISO8601)
{
    return RecordVersJson(json, &element, rtl::TypeInfoOf<T>(), format);
}

// A copy of the value at `path` ("a.b", "items[1].id"; names exact, the first of a name).
std::optional<rtl::TJSONValue> TrouverValeurJson(const QString &path, const rtl::TJSONValue *value);
// The same in a JSON text that begins with "{" (no blank before it); nothing otherwise.
std::optional<rtl::TJSONValue> TrouverValeurTexteJson(const QString &path, const QString &json);
// The text of the value found (string content, number text, true, false, null; empty for
// an object or array), or the default.
QString LireChaineJson(const QString &path, const QString &json, const QString &defaut);
// A number found there read as a signed 32-bit whole number, or the default for any other
// value. A number that is not such a whole number raises EConvertError
// "'%s' n'est pas une valeur entière correcte".
int LireEntierJson(const QString &path, const QString &json, int defaut);
