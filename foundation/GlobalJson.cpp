/*
 * Each conversion builds its own reader or writer, sets the date format and drops it on return, so
 * no setting carries over from one call to the next. The lookups chain from text to parsed
 * document to a copied value, which therefore outlives the document, and the two typed readers
 * turn a miss into the caller's default.
 */
#include "foundation/GlobalJson.h"

#include "platform/rtl/Numbers.h"

using namespace rtl;

bool JsonVersRecord(const QString &json, void *target, const TTypeInfo *type, TFormatDateJSON format)
{
    if (!target)
        return false;
    TJSONDeSerialiseur reader;
    reader.SetFormatDateJSON(format);
    reader.JsonVersElement(json, target, type);
    return true;
}

bool RecordVersJson(QString &json, const void *element, const TTypeInfo *type, TFormatDateJSON format)
{
    TJsonSerialiseur writer;
    writer.SetFormatDateJSON(format);
    // Text is empty exactly when no value results.
    QString text = writer.ElementVersJSONString(element, type);
    if (text.isEmpty())
        return false;
    json = std::move(text);
    return true;
}

std::optional<TJSONValue> TrouverValeurJson(const QString &path, const TJSONValue *value)
{
    if (!value)
        return std::nullopt;
    if (const TJSONValue *found = value->FindValue(path))
        return *found;
    return std::nullopt;
}

std::optional<TJSONValue> TrouverValeurTexteJson(const QString &path, const QString &json)
{
    if (!json.startsWith(u'{'))
        return std::nullopt;
    const std::optional<TJSONValue> document = TJSONValue::Parse(QStringView(json));
    if (!document)
        return std::nullopt;
    return TrouverValeurJson(path, &*document);
}

QString LireChaineJson(const QString &path, const QString &json, const QString &defaut)
{
    const std::optional<TJSONValue> found = TrouverValeurTexteJson(path, json);
    return found ? found->Value() : defaut;
}

int LireEntierJson(const QString &path, const QString &json, int defaut)
{
    const std::optional<TJSONValue> found = TrouverValeurTexteJson(path, json);
    // The JSON type decides, not the text: {"n":"12"} holds a string and gives the default, while
    // {"n":12} goes on to StrToInt.
    if (!found || !found->IsNumber())
        return defaut;
    return StrToInt(found->Text());
}
