#pragma once
// A growing text buffer for code that builds a text in many small appends.
#include <QString>

namespace rtl {

class TStringBuilder {
public:
    explicit TStringBuilder(int capacity = 16) { fText.reserve(capacity); }

    TStringBuilder &Append(const QString &text)
    {
        fText += text;
        return *this;
    }
    TStringBuilder &Append(QChar c)
    {
        fText += c;
        return *this;
    }
    // Characters stay characters rather than turning into their numbers.
    TStringBuilder &Append(char16_t c) { return Append(QChar(c)); }
    TStringBuilder &Append(char c) { return Append(QChar::fromLatin1(c)); }
    TStringBuilder &Append(int value) { return Append(qint64(value)); }
    TStringBuilder &Append(qint64 value)
    {
        fText += QString::number(value);
        return *this;
    }
    // 0-based, like the runtime's builder; a position outside the text is clamped.
    TStringBuilder &Insert(int index, const QString &text)
    {
        fText.insert(qBound(0, index, int(fText.size())), text);
        return *this;
    }
    TStringBuilder &Remove(int start, int length)
    {
        fText.remove(start, length);
        return *this;
    }
    void Clear() { fText.clear(); }
    int Length() const { return int(fText.size()); }
    int Capacity() const { return int(fText.capacity()); }
    QString ToString() const { return fText; }

private:
    QString fText;
};

} // namespace rtl
