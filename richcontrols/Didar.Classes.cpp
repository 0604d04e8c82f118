#include "richcontrols/Didar.Classes.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/StrUtils.h"

#include <memory>

namespace {

// Name and value of a line split at its first separator; -1 when it has none.
qsizetype SeparatorOf(const rtl::TStrings &items, const QString &line)
{
    return line.indexOf(items.NameValueSeparator);
}

int NameAsIdent(const QString &name)
{
    int v = 0;
    return rtl::TryStrToInt(name, v) ? v : -1;
}

} // namespace

TDropDownList::TDropDownList(rtl::TComponent *owner) : rtl::TComponent(owner) {}

TDropDownList::~TDropDownList() = default;

void TDropDownList::SetItems(const rtl::TStrings &value) { fItems.Assign(value); }

int TDropDownList::Add(const QString &value) { return fItems.Add(value); }

int TDropDownList::Add(int id, const QString &text)
{
    return fItems.Add(QString::number(id) + fItems.NameValueSeparator + text);
}

void TDropDownList::Clear() { fItems.Clear(); }

int TDropDownList::Count() const { return fItems.Count(); }

bool TDropDownList::TryGet(QString &result, int ident) const
{
    // Bare lines carry a counter that a named line resets, so «5=a» followed by a bare
    // line gives that line 5, shadowed by the named one, and the next one 6.
    int counter = 0;
    for (int i = 0; i < fItems.Count(); ++i) {
        const QString line = fItems.Get(i);
        const qsizetype sep = SeparatorOf(fItems, line);
        if (sep >= 0) {
            counter = NameAsIdent(line.left(sep));
            if (counter == ident) {
                result = line.mid(sep + 1);
                return true;
            }
        } else if (counter == ident) {
            result = line;
            return true;
        } else {
            ++counter;
        }
    }
    return false;
}

bool TDropDownList::TryGet(int &result, const QString &text) const
{
    for (int i = 0; i < fItems.Count(); ++i) {
        const QString line = fItems.Get(i);
        const qsizetype sep = SeparatorOf(fItems, line);
        const QStringView value = sep >= 0 ? QStringView(line).mid(sep + 1) : QStringView();
        if (value.size() >= text.size() && value.left(text.size()).compare(text, Qt::CaseInsensitive) == 0) {
            result = sep >= 0 ? NameAsIdent(line.left(sep)) : -1;
            return true;
        }
    }
    return false;
}

int TDropDownList::GetIndex(int ident) const
{
    for (int i = 0; i < fItems.Count(); ++i)
        if (GetIdent(i) == ident)
            return i;
    return -1;
}

bool TDropDownList::IsNull(const QString &text) const
{
    return text.isEmpty() || rtl::SameText(text, fNullText);
}

int TDropDownList::GetIdent(int index) const
{
    const QString line = fItems.Get(index);
    const qsizetype sep = SeparatorOf(fItems, line);
    return sep >= 0 ? NameAsIdent(line.left(sep)) : index;
}

QString TDropDownList::getDesc(int index) const
{
    const QString line = fItems.Get(index);
    const qsizetype sep = SeparatorOf(fItems, line);
    return sep >= 0 ? rtl::TrimLeft(line.mid(sep + 1)) : line;
}

void TDropDownList::setIdent(int index, int value)
{
    if (index < 0 || index >= fItems.Count())
        return;
    const QString line = fItems.Get(index);
    const qsizetype sep = SeparatorOf(fItems, line);
    fItems.Put(index, sep >= 0 ? QString::number(value) + line.mid(sep)
                               : QString::number(value) + fItems.NameValueSeparator + line);
}

void TDropDownList::setDesc(int index, const QString &value)
{
    if (index < 0 || index >= fItems.Count())
        return;
    const QString line = fItems.Get(index);
    const qsizetype sep = SeparatorOf(fItems, line);
    fItems.Put(index, sep >= 0 ? line.left(sep + 1) + value
                               : QString::number(index + 1) + fItems.NameValueSeparator + value);
}

int ClampInt(int aMin, int aValue, int aMax)
{
    if (aValue < aMin)
        return aMin;
    if (aValue > aMax)
        return aMax;
    return aValue;
}

int ParseIntLoose(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text)
        if (c == u'+' || c == u'-' || (c >= u'0' && c <= u'9'))
            kept += c;
    int v = 0;
    return rtl::TryStrToInt(kept, v) ? v : 0;
}

double ParseFloatLoose(const QString &text, QChar decimalSep)
{
    if (text.isEmpty())
        return 0;
    const rtl::TFormatSettings &fs = rtl::FormatSettings();
    if (decimalSep.isNull())
        decimalSep = fs.DecimalSeparator;
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        if ((c == u'.' || c == u',') && c != fs.ThousandSeparator)
            kept += decimalSep;
        else if (c == u'+' || c == u'-' || (c >= u'0' && c <= u'9'))
            kept += c;
    }
    double v = 0;
    return rtl::TryStrToFloat(kept, v) ? v : 0;
}

vcl::TColor TextToColor(const QString &text)
{
    if (text.isEmpty())
        return vcl::clNone;
    const QChar first = text.front();
    int v = 0;
    if (first == u'#')
        return rtl::TryStrToInt(u'$' + text.mid(1), v) ? vcl::TColor(v) : vcl::clNone;
    if ((first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z'))
        return vcl::IdentToColor(QStringLiteral("cl") + text, v) ? vcl::TColor(v) : vcl::TColor(0);
    return rtl::TryStrToInt(text, v) ? vcl::TColor(v) : vcl::clNone;
}

QString OverwriteChars(const QString &text, const QString &chars, int pos)
{
    if (pos < 1 || text.isEmpty() || chars.isEmpty())
        return text;
    QString result = text;
    for (qsizetype i = 0; i < chars.size() && pos - 1 + i < result.size(); ++i)
        result[pos - 1 + i] = chars[i];
    return result;
}

TDropDownList &ColorDropDownList()
{
    static const std::unique_ptr<TDropDownList> list = [] {
        auto ddl = std::make_unique<TDropDownList>();
        ddl->SetDataType(dtColor);
        vcl::GetColorValues([&](const QString &ident) {
            int color = 0;
            if (vcl::IdentToColor(ident, color))
                ddl->Add(color, ident);
        });
        return ddl;
    }();
    return *list;
}
