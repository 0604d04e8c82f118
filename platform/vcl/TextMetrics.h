#pragma once
// The one place where text is measured. Canvases, controls and layout code ask the
// current backend; tests that need exact arithmetic install the fixed-advance fake.
// Widths are integers and add up: the width of a text is the last of its cumulative
// character extents, and what is drawn is placed at those extents.
#include "platform/vcl/Font.h"
#include "platform/vcl/Geometry.h"

#include <QCache>
#include <QRawFont>
#include <QStringView>
#include <vector>

namespace vcl {

struct TTextMetric {
    int tmHeight = 0; // ascent + descent: the cell height and the line step
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0; // tmHeight less the em size
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
};

class ITextMetrics {
public:
    virtual ~ITextMetrics() = default;
    virtual TTextMetric GetTextMetrics(const TFont &font) const = 0;
    // ends[i] = width of the first i + 1 UTF-16 units; both halves of a surrogate pair
    // end where the pair ends. Control characters measure as spaces.
    virtual std::vector<int> CharEnds(const TFont &font, QStringView text) const = 0;

    int TextWidth(const TFont &font, QStringView text) const;
    // Width of the text, height of the font's cell (also for an empty text).
    TSize TextExtent(const TFont &font, QStringView text) const;
};

// The characters as fonts lay them out and draw them: control characters as spaces
// (no tab stops, no line breaks inside one run).
QString TextAsDrawn(QStringView text);

// The glyphs of text in the font's own face, one for each UTF-16 unit (control
// characters take the space's, the low half of a surrogate pair 0), for drawing and
// measuring without a layout. False when a character needs shaping (marks) or a face
// other than the font's own: the text must then be laid out.
bool DirectGlyphs(const TFont &font, QStringView text, QRawFont &raw, std::vector<quint32> &glyphs);

// The backend in use: Qt's unless a test installed another.
const ITextMetrics &TextMetrics();

// Installs a backend for the lifetime of the object (tests).
class TScopedTextMetrics {
public:
    explicit TScopedTextMetrics(const ITextMetrics &metrics);
    ~TScopedTextMetrics();
    TScopedTextMetrics(const TScopedTextMetrics &) = delete;
    TScopedTextMetrics &operator=(const TScopedTextMetrics &) = delete;

private:
    const ITextMetrics *fPrevious;
};

// Real font data on TFont::ToQFont: the face's own advances, or QTextLayout where the
// text needs shaping. The texts used most recently are kept (grids and layouts measure
// the same texts again and again). Main thread only, like the fonts themselves.
class TQtTextMetrics final : public ITextMetrics {
public:
    TTextMetric GetTextMetrics(const TFont &font) const override;
    std::vector<int> CharEnds(const TFont &font, QStringView text) const override;

private:
    mutable QCache<QString, std::vector<int>> fEnds{32768};
    mutable QCache<QString, TTextMetric> fMetrics{1024};
};

// Every character advances by the same amount; for an em of E pixels the ascent is E,
// the descent E / 4 (integer division), so the cell is E + E / 4.
class TFixedTextMetrics final : public ITextMetrics {
public:
    // advance 0: half the em, rounded up.
    explicit TFixedTextMetrics(int advance = 0) : fAdvance(advance) {}
    TTextMetric GetTextMetrics(const TFont &font) const override;
    std::vector<int> CharEnds(const TFont &font, QStringView text) const override;
    int Advance(const TFont &font) const;

private:
    int Em(const TFont &font) const;
    int fAdvance;
};

} // namespace vcl
