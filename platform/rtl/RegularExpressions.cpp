#include "platform/rtl/RegularExpressions.h"

#include "platform/rtl/Exceptions.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace rtl {

struct TRegEx::Code {
    pcre2_code *code = nullptr;
    ~Code() { pcre2_code_free(code); }
};

namespace {

PCRE2_SPTR16 Units(const QString &text) { return reinterpret_cast<PCRE2_SPTR16>(text.utf16()); }

QString ErrorText(int error)
{
    PCRE2_UCHAR16 buffer[256];
    const int n = pcre2_get_error_message(error, buffer, 256);
    return n > 0 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), n) : QString::number(error);
}

} // namespace

TRegEx::TRegEx(const QString &pattern) : fCode(std::make_unique<Code>())
{
    int error = 0;
    PCRE2_SIZE offset = 0;
    // Invalid UTF-16 in a subject (a lone surrogate) then never matches instead of failing.
    fCode->code = pcre2_compile(Units(pattern), PCRE2_SIZE(pattern.size()),
                                PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
    if (!fCode->code)
        throw EArgumentException(QStringLiteral("Expression régulière incorrecte à la position %1 : %2")
                                     .arg(qulonglong(offset) + 1)
                                     .arg(ErrorText(error)));
}

TRegEx::~TRegEx() = default;

TRegEx::TMatch TRegEx::Match(const QString &text, qsizetype start, bool notEmpty) const
{
    TMatch m;
    if (start < 0 || start > text.size())
        return m;
    pcre2_match_data *data = pcre2_match_data_create_from_pattern(fCode->code, nullptr);
    if (!data)
        return m;
    const int rc = pcre2_match(fCode->code, Units(text), PCRE2_SIZE(text.size()), PCRE2_SIZE(start),
                               notEmpty ? PCRE2_NOTEMPTY : 0, data, nullptr);
    if (rc >= 0) {
        const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(data);
        // \K in a look-ahead can put the start after the end; such a match takes nothing.
        if (ovector[0] <= ovector[1]) {
            m.Success = true;
            m.Index = qsizetype(ovector[0]);
            m.Length = qsizetype(ovector[1] - ovector[0]);
        }
    }
    pcre2_match_data_free(data);
    return m;
}

QString TRegEx::Replace(const QString &text, const QString &replacement) const
{
    QString result;
    qsizetype from = 0;  // first character not yet copied
    qsizetype start = 0; // where the next search begins
    while (start <= text.size()) {
        const TMatch m = Match(text, start);
        if (!m.Success)
            break;
        result += QStringView(text).mid(from, m.Index - from);
        result += replacement;
        from = m.Index + m.Length;
        // After an empty match the search moves on by one character (both halves of a pair).
        start = from;
        if (m.Length == 0) {
            if (start >= text.size())
                break;
            start += text.at(start).isHighSurrogate() && start + 1 < text.size() && text.at(start + 1).isLowSurrogate() ? 2 : 1;
        }
    }
    result += QStringView(text).mid(from);
    return result;
}

QString TRegEx::Escape(const QString &text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = text.at(i).unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        } else if (QChar::isSurrogate(cp))
            continue; // no code point: it can match nothing
        result += QStringLiteral("\\x{%1}").arg(quint32(cp), 0, 16);
    }
    return result;
}

} // namespace rtl
