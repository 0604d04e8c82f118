/*
 * Draws text with the matches of a search text on a coloured background. Both entry points measure
 * the text once into running widths, shorten it if asked, mark the characters that belong to
 * matches and draw runs of equally marked characters. Shortening comes before the search because
 * the marks and widths are indexed by the characters actually drawn. The wrapping form first lays
 * out all its lines, then aligns and draws them.
 */
#include "controls/GDIPUtils.Highlight.h"

#include "controls/Didar.Utils.h"

#include <algorithm>
#include <climits>
#include <vector>

using namespace vcl;

namespace {

constexpr COLORREF kHighlight = 0x0000FFFF; // yellow
const QString kEllipsis = QString(QChar(0x2026));

// Running widths make any stretch a subtraction: characters i .. j take At(j) - At(i - 1). With
// ends 5, 12, 20, characters 1 .. 2 take 20 - 5 = 15. At(-1) is 0, so a stretch from the start
// needs no special case.
struct Measure {
    std::vector<int> ends; // ends[k]: width of characters 0 .. k
    int lineHeight = 0;
    int At(int k) const { return k < 0 ? 0 : ends[std::size_t(k)]; }
    int Width() const { return ends.empty() ? 0 : ends.back(); }
};

Measure MeasureText(HDC dc, const QString &text)
{
    Measure m;
    m.ends.resize(std::size_t(text.size()));
    TSize size{};
    GetTextExtentExPointW(dc, text, INT_MAX, nullptr, m.ends.data(), &size);
    m.lineHeight = size.cy;
    return m;
}

// The leading characters that fit `width` with "…" after them, when the text does not fit.
bool Shorten(HDC dc, QString &text, Measure &m, int width)
{
    if (width >= m.Width())
        return false;
    TSize ellipsis{};
    GetTextExtentPoint32W(dc, kEllipsis, &ellipsis);
    const int room = width - ellipsis.cx;
    // Counts the characters whose running width is within the room. With ends 5, 12, 20, width 19
    // and an ellipsis 6 wide, the room is 13 and two characters stay. Negative room keeps none.
    const int fit = int(std::upper_bound(m.ends.begin(), m.ends.end(), room) - m.ends.begin());
    text = text.left(fit) + kEllipsis;
    // The widths must describe the new text, or later lookups would use the wrong positions.
    m = MeasureText(dc, text);
    return true;
}

// Which characters belong to an occurrence: each search starts after the last occurrence.
std::vector<bool> Occurrences(const QString &text, const QString &searchText, int *count = nullptr)
{
    std::vector<bool> marked(std::size_t(text.size()), false);
    int found = 0;
    if (!searchText.isEmpty()) {
        const QChar *base = text.constData();
        const QChar *p = FindTextNoCase(base, searchText);
        while (p) {
            const auto start = std::size_t(p - base);
            const std::size_t end = std::min(marked.size(), start + std::size_t(searchText.size()));
            std::fill(marked.begin() + std::ptrdiff_t(start), marked.begin() + std::ptrdiff_t(end), true);
            ++found;
            // Matches do not overlap: "aa" in "aaa" counts once.
            p = end < marked.size() ? FindTextNoCase(base + end, searchText) : nullptr;
        }
    }
    if (count)
        *count = found;
    return marked;
}

void DrawPiece(HDC dc, int x, int y, const QString &text, int start, int length, bool highlighted,
               const TRect *clip)
{
    const QStringView piece = QStringView(text).mid(start, length);
    const unsigned clipped = clip ? ETO_CLIPPED : 0u;
    if (!highlighted) {
        ExtTextOutW(dc, x, y, clipped, clip, piece);
        return;
    }
    const int mode = SetBkMode(dc, OPAQUE);
    const COLORREF color = SetBkColor(dc, kHighlight);
    // the opaque mode fills the piece's own cell; with a clip rectangle the opaque option
    // would fill all of it
    ExtTextOutW(dc, x, y, clip ? clipped : unsigned(ETO_OPAQUE), clip, piece);
    SetBkColor(dc, color);
    SetBkMode(dc, mode);
}

// Characters first .. first + length - 1 at x0 + their offset from `origin`'s extent, in
// pieces that are all highlighted or all plain.
void DrawMarked(HDC dc, int x0, int y, const QString &text, const Measure &m, const std::vector<bool> &marked,
                int first, int length, int origin, const TRect *clip)
{
    int k = first;
    const int end = first + length;
    while (k < end) {
        int j = k + 1;
        while (j < end && marked[std::size_t(j)] == marked[std::size_t(k)])
            ++j;
        // Placed by the widths of the whole text, so cutting it into pieces does not shift
        // characters. With ends 5, 12, 20 and origin 1, character 2 lands at x0 + 12 - 5.
        DrawPiece(dc, x0 + m.At(k - 1) - m.At(origin - 1), y, text, k, j - k, marked[std::size_t(k)], clip);
        k = j;
    }
}

// One line's stretch of characters; y is still without the vertical alignment, and line selects
// its entry in lineWidths.
struct Run {
    int y = 0;
    int i = 0; // first character
    int l = 0; // characters
    int line = 0;
};

} // namespace

int DrawTextHighlight(HDC dc, const QString &sourceText, const QString &searchText, TRect &r, unsigned flags)
{
    const bool measureOnly = flags & DTH_CALCRECT;
    const bool singleLine = flags & DTH_SINGLELINE;
    if (sourceText.isEmpty()) {
        if (measureOnly)
            r = Rect(0, 0, 0, 0);
        return 0;
    }
    QString text = sourceText;
    Measure m = MeasureText(dc, text);
    if (!measureOnly && singleLine && (flags & DTH_END_ELLIPSIS))
        Shorten(dc, text, m, r.Width());

    const int n = int(text.size());
    const int lh = m.lineHeight;
    std::vector<Run> runs;
    std::vector<int> lineWidths;
    int lineStart = 0, lineY = r.Top, total = 0, widest = 0, lineWidth = 0;
    bool lineOpen = false;
    for (int t = 0; t < n;) {
        int j = t;
        // A token is any leading characters with codes below 33 plus the word after them.
        while (j < n && text[j].unicode() < 33)
            ++j;
        while (j < n && text[j].unicode() > 32)
            ++j;
        const int u = j - t;
        const int w = m.At(t + u - 1) - m.At(t - 1);
        int d = t == 0 ? 0 : m.At(t - 1) - 1 - lineStart;
        bool opens = t == 0;
        // The test on d lets a line's first token stay however wide it is, so each line takes at
        // least one.
        if (d > 0 && d + w > r.Width()) {
            if (singleLine)
                break;
            lineWidths.push_back(lineWidth);
            lineStart = m.At(t - 1);
            d = 0;
            lineY += lh;
            total += lh;
            opens = true;
        }
        // Extending the run takes in the separator skipped between tokens: in "ab cd" the length
        // becomes 3 + 2 = 5. A run opened by a wrap starts after that separator.
        if (opens)
            runs.push_back({lineY, t, u, int(lineWidths.size())});
        else
            runs.back().l = t + u - runs.back().i;
        lineOpen = true;
        lineWidth = d + w;
        widest = std::max(widest, lineWidth);
        t = j + 1; // the character that ends the word belongs to no token
    }
    if (lineOpen) {
        total += lh;
        lineWidths.push_back(lineWidth);
        // Measured to the end of the text, so trailing characters outside the tokens count too.
        widest = std::max(widest, m.Width() - lineStart);
    }

    if (measureOnly) {
        r = Rect(0, 0, widest, total);
        return total;
    }

    int offset = 0;
    if (flags & DTH_VCENTER)
        offset = (r.Height() - total) / 2;
    else if (flags & DTH_BOTTOM)
        offset = r.Height() - total;
    // Searched in the whole text rather than by line, so a match that a wrap splits is highlighted
    // on both lines.
    const std::vector<bool> marked = Occurrences(text, searchText);
    for (const Run &run : runs) {
        const int width = lineWidths[std::size_t(run.line)];
        int x = r.Left;
        if (flags & DTH_CENTER)
            x = (r.Left + r.Right - width) / 2;
        else if (flags & DTH_RIGHT)
            x = r.Right - width;
        DrawMarked(dc, x, run.y + offset, text, m, marked, run.i, run.l, run.i, nullptr);
    }
    return total;
}

int TextOutHighlight(HDC dc, int x, int y, const TRect &r, const QString &sourceText, const QString &searchText,
                     bool endEllipsis)
{
    if (sourceText.isEmpty())
        return 0;
    QString text = sourceText;
    Measure m = MeasureText(dc, text);
    if (endEllipsis)
        Shorten(dc, text, m, r.Width());
    int count = 0;
    const std::vector<bool> marked = Occurrences(text, searchText, &count);
    // With nothing to highlight, one output of the whole text is enough.
    if (count == 0) {
        ExtTextOutW(dc, x, y, ETO_CLIPPED, &r, text);
        return 0;
    }
    DrawMarked(dc, x, y, text, m, marked, 0, int(text.size()), 0, &r);
    return count;
}
