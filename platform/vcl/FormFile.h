#pragma once
// The text syntax of form files, parsed into a tree of objects and property values.
// Nothing is created here: FormReader.h turns the tree into components.
//
//   object Name: TClass          (also "inherited" and "inline"; "object TClass" unnamed)
//     Left = 8                   integers, $hex, floats, -negatives
//     Caption = 'Texte '#233     strings: '...' with '' for a quote, #n characters, '+' joins
//     Align = alClient           identifiers (enumerations, colours, True/False, references)
//     Font.Style = [fsBold]      dotted sub-object properties; sets in brackets
//     Items.Strings = ('a' 'b')  lists in parentheses
//     Columns = <item Width = 5 end item end>   collections
//     Picture.Data = {0A1B}      binary data
//   end
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <variant>

namespace vcl {

struct TFormValue;
struct TFormProperty;

// One collection item: its properties in file order.
struct TFormItem {
    QList<TFormProperty> Properties;
};

struct TFormIdent {
    QString Name;
};
struct TFormSet {
    QStringList Names;
};
using TFormList = QList<TFormValue>;
using TFormCollection = QList<TFormItem>;

struct TFormValue {
    std::variant<qint64, double, QString, TFormIdent, TFormSet, TFormList, TFormCollection, QByteArray> Data;
    int Line = 0;

    bool IsInteger() const { return std::holds_alternative<qint64>(Data); }
    bool IsFloat() const { return std::holds_alternative<double>(Data); }
    bool IsString() const { return std::holds_alternative<QString>(Data); }
    bool IsIdent() const { return std::holds_alternative<TFormIdent>(Data); }
    bool IsSet() const { return std::holds_alternative<TFormSet>(Data); }
    bool IsList() const { return std::holds_alternative<TFormList>(Data); }
    bool IsCollection() const { return std::holds_alternative<TFormCollection>(Data); }
    bool IsBinary() const { return std::holds_alternative<QByteArray>(Data); }
    // The value as the file wrote it, for error texts.
    QString ToText() const;
};

struct TFormProperty {
    QString Name; // dotted path as written
    TFormValue Value;
    int Line = 0;
};

enum class TFormObjectKind { Object, Inherited, Inline };

struct TFormObject {
    TFormObjectKind Kind = TFormObjectKind::Object;
    QString Name; // empty for an unnamed object
    QString ClassName;
    QList<TFormProperty> Properties;
    QList<TFormObject> Children;
    int Line = 0;
};

// Parses one root object. Raises rtl::EReadError "Erreur de lecture du fichier fiche à la
// ligne n : ..." on malformed text; nothing partial is returned.
TFormObject ParseFormText(const QString &text);
// The bytes as UTF-8 (with or without BOM), else Windows-1252.
TFormObject ParseFormData(const QByteArray &data);

} // namespace vcl
