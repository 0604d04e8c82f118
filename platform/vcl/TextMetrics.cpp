/*
 * Measures text for the integer layout of the library, either with real Qt fonts or with
 * fixed-advance arithmetic. A caller asks TextMetrics() for the current backend, and both
 * TextWidth and TextExtent take the width from the cumulative ends that the backend's CharEnds
 * returns. The Qt backend first tries a direct path, one glyph per character from the font's own
 * face, and falls back to a QTextLayout when GlyphsOf refuses the text. Its results are cached
 * under the font's metrics key, so two fonts with equal keys share one set of measurements.
 */
#include "platform/vcl/TextMetrics.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QTextLayout>
#include <cmath>

namespace vcl {

namespace {

// Null selects the Qt backend. The pointer is borrowed, so an installed backend must outlive the
// TScopedTextMetrics that set it.
const ITextMetrics *gCurrent = nullptr;

const ITextMetrics &QtMetrics()
{
    static const TQtTextMetrics qt;
    return qt;
}

// What decides a font's metrics, as one text.
const QString &FontKey(const TFont &font) { return font.MetricsKey(); }

// The font's own face, kept for the fonts in use (a handful).
const QRawFont &RawFont(const QString &key, const TFont &font)
{
    thread_local QCache<QString, QRawFont> faces(64); // font engines are per thread
    if (QRawFont *f = faces.object(key))
        return *f;
    auto *f = new QRawFont(QRawFont::fromFont(font.ToQFont(), QFontDatabase::Latin));
    // The cache owns the face from here on. A face costs 1 of the 64 places, so a later insert can
    // delete an older one: use the returned reference before another font is looked up.
    faces.insert(key, f);
    return *f;
}

// Characters that a layout shapes or combines: marks, the scripts from Hebrew to the
// phonetic extensions, and the presentation forms onwards.
bool NeedsLayout(QChar c)
{
    const char16_t u = c.unicode();
    return c.isMark() || (u >= 0x0590 && u < 0x1E00) || u >= 0xFB1D;
}

bool GlyphsOf(const QRawFont &raw, QStringView text, std::vector<quint32> &glyphs)
{
    if (!raw.isValid())
        return false;
    // The low half of a pair keeps this 0, which CharEnds reads as no advance.
    glyphs.assign(size_t(text.size()), 0);
    quint32 space = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i].unicode() < 32 ? QChar(u' ') : text[i];
        if (c == u' ' && space != 0) {
            glyphs[size_t(i)] = space;
            continue;
        }
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if ((c.isSurrogate() && !pair) || NeedsLayout(c))
            return false;
        const QChar units[2] = {c, pair ? text[i + 1] : QChar()};
        quint32 g = 0;
        int n = 1;
        if (!raw.glyphIndexesForChars(units, pair ? 2 : 1, &g, &n) || n != 1 || g == 0)
            return false; // the face lacks it: another face would draw it
        glyphs[size_t(i)] = g;
        if (c == u' ')
            space = g;
        if (pair)
            ++i;
    }
    return true;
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

bool DirectGlyphs(const TFont &font, QStringView text, QRawFont &raw, std::vector<quint32> &glyphs)
{
    // QRawFont is implicitly shared: the caller's copy keeps the face alive even after the cache
    // drops it.
    raw = RawFont(FontKey(font), font);
    return GlyphsOf(raw, text, glyphs);
}

const ITextMetrics &TextMetrics() { return gCurrent ? *gCurrent : QtMetrics(); }

// Scopes nest like a stack: the inner one must end first, or an ended backend would be put back.
TScopedTextMetrics::TScopedTextMetrics(const ITextMetrics &metrics) : fPrevious(gCurrent) { gCurrent = &metrics; }
TScopedTextMetrics::~TScopedTextMetrics() { gCurrent = fPrevious; }

TTextMetric TQtTextMetrics::GetTextMetrics(const TFont &font) const
{
    const QString key = FontKey(font);
    if (const TTextMetric *known = fMetrics.object(key))
        return *known;
    const QFontMetrics m(font.ToQFont());
    TTextMetric tm;
    tm.tmAscent = m.ascent();
    tm.tmDescent = m.descent();
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - font.EmPixels());
    tm.tmExternalLeading = std::max(0, m.leading());
    tm.tmAveCharWidth = m.averageCharWidth();
    tm.tmMaxCharWidth = m.maxWidth();
    fMetrics.insert(key, new TTextMetric(tm));
    return tm;
}

std::vector<int> TQtTextMetrics::CharEnds(const TFont &font, QStringView text) const
{
    std::vector<int> ends(text.size());
    if (text.isEmpty())
        return ends;
    const QString fontKey = FontKey(font);
    QString key = fontKey;
    // The separator keeps the font key and the text apart within one cache key.
    key += u'\x1E';
    key += text;
    if (const std::vector<int> *known = fEnds.object(key))
        return *known;
    std::vector<quint32> glyphs;
    const QRawFont &raw = RawFont(fontKey, font);
    if (GlyphsOf(raw, text, glyphs)) {
        // The face's own advances, without a layout: what is drawn glyph by glyph (the
        // low half of a pair adds nothing, so both halves end where the pair ends).
        std::vector<QPointF> advances(glyphs.size());
        if (raw.advancesForGlyphIndexes(glyphs.data(), advances.data(), int(glyphs.size()))) {
            qreal x = 0;
            for (size_t i = 0; i < glyphs.size(); ++i) {
                if (glyphs[i] != 0)
                    x += advances[i].x();
                // The running sum is rounded, not the single advance, so errors do not pile up:
                // three advances of 6.4 end at 6, 13 and 19, where rounded advances would give 6,
                // 12 and 18.
                ends[i] = int(std::lround(x));
            }
            fEnds.insert(key, new std::vector<int>(ends));
            return ends;
        }
    }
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
        // The end of unit i is the cursor position after it, or after the whole pair when unit i
        // is its high half.
        ends[i] = int(std::lround(line.cursorToX(int(next))));
    }
    fEnds.insert(key, new std::vector<int>(ends));
    return ends;
}

int TFixedTextMetrics::Em(const TFont &font) const
{
    const int h = font.Height();
    // A negative height is the em itself; a positive one is the cell, descent included.
    if (h < 0)
        return -h;
    if (h == 0)
        return font.EmPixels();
    // A cell height h = E + E / 4: the largest E that fits.
    int e = h * 4 / 5;
    // The integer division above can land one short. For h = 16 it gives 12, but 13 + 13 / 4 = 16
    // still fits, so e becomes 13; 14 + 3 = 17 does not.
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
