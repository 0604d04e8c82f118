#include "platform/vcl/TextMetrics.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <cmath>

namespace vcl {

namespace {

const ITextMetrics *gCurrent = nullptr;

const ITextMetrics &QtMetrics()
{
    static const TQtTextMetrics qt;
    return qt;
}


constexpr qsizetype kCacheLimit = 4096;

// What decides a font's metrics, as one text.
QString FontKey(const TFont &font)
{
    const QFont &q = font.ToQFont();
    return q.families().value(0) + u'\x1F' + QString::number(q.pixelSize()) + u'\x1F' +
           QString::number(int(font.Style() & (fsBold | fsItalic))) + u'\x1F' + QString::number(int(font.Quality()));
}

} // namespace

QString TextAsDrawn(QStringView text)
{
    QString s = text.toString();
    for (QChar &c : s)
        if (c.unicode() < 32)
            c = u' ';
    return s;
}

int ITextMetrics::TextWidth(const TFont &font, QStringView text) const
{
    if (text.isEmpty())
        return 0;
    return CharEnds(font, text).back();
}

TSize ITextMetrics::TextExtent(const TFont &font, QStringView text) const
{
    return {TextWidth(font, text), GetTextMetrics(font).tmHeight};
}

const ITextMetrics &TextMetrics() { return gCurrent ? *gCurrent : QtMetrics(); }

TScopedTextMetrics::TScopedTextMetrics(const ITextMetrics &metrics) : fPrevious(gCurrent) { gCurrent = &metrics; }
TScopedTextMetrics::~TScopedTextMetrics() { gCurrent = fPrevious; }

TTextMetric TQtTextMetrics::GetTextMetrics(const TFont &font) const
{
    const QString key = FontKey(font);
    if (auto it = fMetrics.constFind(key); it != fMetrics.constEnd())
        return *it;
    const QFontMetrics m(font.ToQFont());
    TTextMetric tm;
    tm.tmAscent = m.ascent();
    tm.tmDescent = m.descent();
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - font.EmPixels());
    tm.tmExternalLeading = std::max(0, m.leading());
    tm.tmAveCharWidth = m.averageCharWidth();
    tm.tmMaxCharWidth = m.maxWidth();
    if (fMetrics.size() >= kCacheLimit)
        fMetrics.clear();
    fMetrics.insert(key, tm);
    return tm;
}

std::vector<int> TQtTextMetrics::CharEnds(const TFont &font, QStringView text) const
{
    std::vector<int> ends(text.size());
    if (text.isEmpty())
        return ends;
    const QString key = FontKey(font) + u'\x1E' + text.toString();
    if (auto it = fEnds.constFind(key); it != fEnds.constEnd())
        return *it;
    QTextLayout layout(TextAsDrawn(text), font.ToQFont());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype next = i + 1;
        if (text[i].isHighSurrogate() && next < text.size() && text[next].isLowSurrogate())
            ++next;
        ends[i] = int(std::lround(line.cursorToX(int(next))));
    }
    if (fEnds.size() >= kCacheLimit)
        fEnds.clear();
    fEnds.insert(key, ends);
    return ends;
}

int TFixedTextMetrics::Em(const TFont &font) const
{
    const int h = font.Height();
    if (h < 0)
        return -h;
    if (h == 0)
        return font.EmPixels();
    // A cell height h = E + E / 4: the largest E that fits.
    int e = h * 4 / 5;
    while (e + 1 + (e + 1) / 4 <= h)
        ++e;
    return std::max(1, e);
}

int TFixedTextMetrics::Advance(const TFont &font) const
{
    return fAdvance > 0 ? fAdvance : (Em(font) + 1) / 2;
}

TTextMetric TFixedTextMetrics::GetTextMetrics(const TFont &font) const
{
    const int e = Em(font);
    TTextMetric tm;
    tm.tmAscent = e;
    tm.tmDescent = e / 4;
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = tm.tmDescent;
    tm.tmAveCharWidth = Advance(font);
    tm.tmMaxCharWidth = Advance(font);
    return tm;
}

std::vector<int> TFixedTextMetrics::CharEnds(const TFont &font, QStringView text) const
{
    std::vector<int> ends(text.size());
    const int adv = Advance(font);
    int x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            x += adv;
        ends[i] = x;
    }
    // The high half of a pair ends where its pair ends.
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate())
            ends[i] = ends[i + 1];
    return ends;
}

} // namespace vcl
