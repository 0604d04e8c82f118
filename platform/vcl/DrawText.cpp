/*
 * Lays text out into lines and draws them through ExtTextOutW, or only measures them. DrawTextW
 * strips the accelerator marks, splits the text into paragraphs and, with word breaking, into
 * wrapped lines, then drops lines an edit control has no room for, adds ellipses and places what
 * is left. Layout does the measuring for all these steps, so tabs count alike in wrapping,
 * measuring and drawing. Positions are indices into the stripped text until addLine turns them
 * into indices of one line.
 */
#include "platform/vcl/DrawText.h"

#include <algorithm>

namespace vcl {

namespace {

struct Line {
    QString text;
    int underline = -1; // index in text of the accelerator character
    int width = 0;
    bool more = false; // lines follow that are not shown
};

// Keeps references to the metrics interface and to the DC's own font, so it must not outlive the
// DC's state, and the font must not change while it is in use.
class Layout {
public:
    Layout(HDC dc, unsigned format) : fFormat(format), fMetrics(TextMetrics()), fFont(dc->State().Font)
    {
        fTm = fMetrics.GetTextMetrics(fFont);
        // A tab stop every eight average characters by default. The lower bound of 1 keeps
        // fTabWidth above zero, as Width divides by it.
        fTabWidth = 8 * std::max(1, fTm.tmAveCharWidth);
        if (format & DT_TABSTOP)
            fTabWidth = std::max(1, int((format >> 8) & 0xFF)) * std::max(1, fTm.tmAveCharWidth);
    }

    int LineHeight() const { return fTm.tmHeight + ((fFormat & DT_EXTERNALLEADING) ? fTm.tmExternalLeading : 0); }
    const TTextMetric &Metrics() const { return fTm; }

    // Widths with tabs expanded when asked; runs holds each tab-free piece and its x.
    int Width(QStringView s, std::vector<std::pair<QStringView, int>> *runs = nullptr) const
    {
        // Without tab expansion the string is one run, tabs included. The runs are views into s,
        // so the caller's string must stay alive as long as they do.
        if (!(fFormat & DT_EXPANDTABS)) {
            if (runs)
                runs->emplace_back(s, 0);
            return fMetrics.TextWidth(fFont, s);
        }
        int x = 0;
        qsizetype start = 0;
        // Goes one past the end so that the last piece is closed like one before a tab.
        for (qsizetype i = 0; i <= s.size(); ++i) {
            if (i == s.size() || s[i] == u'\t') {
                const QStringView piece = s.mid(start, i - start);
                if (runs && !piece.isEmpty())
                    runs->emplace_back(piece, x);
                x += fMetrics.TextWidth(fFont, piece);
                // A tab moves to the next stop even from a stop: with stops every 64, x = 50 goes
                // to 64 and x = 64 to 128.
                if (i < s.size())
                    x = (x / fTabWidth + 1) * fTabWidth;
                start = i + 1;
            }
        }
        return x;
    }

    // x of the left and right edges of character i of s.
    std::pair<int, int> CharSpan(QStringView s, qsizetype i) const
    {
        std::vector<std::pair<QStringView, int>> runs;
        Width(s, &runs);
        for (const auto &[piece, x] : runs) {
            // The runs point into s itself, so the difference of the pointers is the piece's index
            // in s. A tab lies in no run and ends up with the empty span {0, 0}.
            const qsizetype offset = piece.data() - s.data();
            if (i >= offset && i < offset + piece.size()) {
                const auto ends = fMetrics.CharEnds(fFont, piece);
                const qsizetype k = i - offset;
                return {x + (k > 0 ? ends[k - 1] : 0), x + ends[k]};
            }
        }
        return {0, 0};
    }

    // The longest prefix of s whose width with "..." appended fits maxWidth.
    QString WithEllipsis(const QString &s, int maxWidth) const
    {
        const QString dots = QStringLiteral("...");
        qsizetype n = s.size();
        // Tries the whole string first, then one character less each time. At n = 0 the dots are
        // returned even if they are wider than maxWidth.
        while (n > 0 && Width(QString(s.left(n) + dots)) > maxWidth)
            --n;
        return s.left(n) + dots;
    }

    // Breaks one paragraph into lines no wider than maxWidth, between words (and inside
    // a word wider than a line when breakWords). Blanks at a break belong to no line.
    std::vector<std::pair<qsizetype, qsizetype>> Wrap(QStringView para, int maxWidth, bool breakWords) const
    {
        std::vector<std::pair<qsizetype, qsizetype>> out; // start, length
        const qsizetype n = para.size();
        qsizetype pos = 0;
        while (pos < n) {
            qsizetype end = pos;
            // Takes in one word at a time, with the blanks before it, as long as the line fits. At
            // 10 pixels a character and maxWidth 50, "aa bb cc" gives (0, 5) and (6, 2).
            for (qsizetype i = pos; i < n;) {
                qsizetype j = i;
                while (j < n && para[j] == u' ')
                    ++j;
                while (j < n && para[j] != u' ')
                    ++j;
                if (Width(para.mid(pos, j - pos)) <= maxWidth) {
                    end = i = j;
                    continue;
                }
                if (end == pos) { // not even the first word fits
                    if (breakWords) {
                        // At least one character is taken however narrow the line, or pos would
                        // stay put and the outer loop never end.
                        end = pos + 1;
                        while (end < j && Width(para.mid(pos, end + 1 - pos)) <= maxWidth)
                            ++end;
                    } else {
                        // Without breakWords the word stays whole and sticks out of the line.
                        end = j;
                    }
                }
                break;
            }
            out.emplace_back(pos, end - pos);
            pos = end;
            while (pos < n && para[pos] == u' ')
                ++pos;
        }
        // An empty paragraph still gives one empty line, so blank lines keep their height.
        if (out.empty())
            out.emplace_back(0, 0);
        return out;
    }

private:
    unsigned fFormat;
    const ITextMetrics &fMetrics;
    const TFont &fFont;
    TTextMetric fTm;
    int fTabWidth = 64;
};

// Removes the accelerator marks; returns the index of the underlined character or -1.
int StripPrefix(QString &text)
{
    QString out;
    int underline = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "&File" becomes "File" with index 0, and "A&&B" becomes "A&B" with no underline. Of
        // several marks the last one wins; a lone "&" at the end is dropped.
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != u'&')
                underline = int(out.size());
        } else if (text[i] == u'&') {
            continue;
        }
        out += text[i];
    }
    text = out;
    return underline;
}

} // namespace

int DrawTextW(HDC dc, QStringView source, TRect &rect, unsigned format)
{
    if (!dc)
        return 0;
    QString text = source.toString();
    int underline = -1;
    if (!(format & DT_NOPREFIX)) {
        underline = StripPrefix(text);
        if (format & DT_HIDEPREFIX)
            underline = -1;
    }
    if (text.isEmpty()) {
        if (format & DT_CALCRECT) {
            rect.Right = rect.Left;
            rect.Bottom = rect.Top;
        }
        return 0;
    }

    const Layout layout(dc, format);
    const int maxWidth = rect.Width();
    const bool ellipsis = format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS);

    // Paragraphs, then lines.
    std::vector<Line> lines;
    auto addLine = [&](qsizetype start, qsizetype length) {
        Line l;
        l.text = text.mid(start, length);
        // The accelerator belongs to the one line that holds it, counted from that line's start.
        if (underline >= start && underline < start + length)
            l.underline = int(underline - start);
        lines.push_back(std::move(l));
    };
    std::vector<std::pair<qsizetype, qsizetype>> paragraphs;
    if (format & DT_SINGLELINE) {
        paragraphs.emplace_back(0, text.size());
    } else {
        qsizetype start = 0;
        // Runs to text.size() so that the last paragraph is closed too: "a\r\nb" gives (0, 1) and
        // (3, 1), and a break at the very end adds an empty line.
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == u'\r' || text[i] == u'\n') {
                paragraphs.emplace_back(start, i - start);
                if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n')
                    ++i;
                start = i + 1;
            }
        }
    }
    for (const auto &[start, length] : paragraphs) {
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
            for (const auto &[s, n] : layout.Wrap(QStringView(text).mid(start, length), maxWidth, format & DT_EDITCONTROL))
                addLine(start + s, n);
        } else {
            addLine(start, length);
        }
    }

    const int lh = layout.LineHeight();
    // An edit control shows no partly visible line (but always the first).
    size_t visible = lines.size();
    // Measuring skips this, since DT_CALCRECT has to count all lines. With a height of 50 and 16
    // pixel lines three are kept, and the last is marked so that it gets its ellipsis even when it
    // fits.
    if ((format & DT_EDITCONTROL) && !(format & DT_CALCRECT) && !(format & DT_SINGLELINE)) {
        const int fit = std::max(1, rect.Height() / std::max(1, lh));
        if (size_t(fit) < lines.size()) {
            visible = size_t(fit);
            lines[visible - 1].more = true;
        }
    }
    lines.resize(visible);
    for (Line &l : lines) {
        l.width = layout.Width(l.text);
        if (ellipsis && (l.width > maxWidth || l.more)) {
            l.text = layout.WithEllipsis(l.text, maxWidth);
            // The text before the three dots is what was kept; an accelerator at or past its end
            // was cut away.
            if (l.underline >= l.text.size() - 3)
                l.underline = -1;
            l.width = layout.Width(l.text);
        }
    }

    const int height = int(lines.size()) * lh;
    int y = rect.Top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect.Top + (rect.Height() - lh) / 2;
        else if (format & DT_BOTTOM)
            y = rect.Bottom - lh;
    }

    // Measured after the ellipses were added, so a shortened line counts with its shortened width.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line &l : lines)
            widest = std::max(widest, l.width);
        rect.Right = rect.Left + widest;
        rect.Bottom = rect.Top + height;
        return height;
    }

    const unsigned clip = (format & DT_NOCLIP) ? 0u : unsigned(ETO_CLIPPED);
    const TTextMetric &tm = layout.Metrics();
    for (const Line &l : lines) {
        int x = rect.Left;
        if (format & DT_CENTER)
            x = rect.Left + (maxWidth - l.width) / 2;
        else if (format & DT_RIGHT)
            x = rect.Right - l.width;
        std::vector<std::pair<QStringView, int>> runs;
        layout.Width(l.text, &runs);
        if (runs.size() > 1 && GetBkMode(dc) == OPAQUE) {
            // The gaps left by tabs take the background too, as the text around them.
            TRect band = Rect(x, y, x + l.width, y + tm.tmHeight);
            // With ETO_OPAQUE the rectangle is the area to fill, not a clip, so it is cut to rect
            // here.
            if (clip)
                band = band.Intersected(rect);
            if (!band.IsEmpty())
                ExtTextOutW(dc, band.Left, band.Top, ETO_OPAQUE, &band, u"");
        }
        for (const auto &[piece, dx] : runs)
            ExtTextOutW(dc, x + dx, y, clip, &rect, piece);
        if (l.underline >= 0) {
            const auto [x0, x1] = layout.CharSpan(l.text, l.underline);
            const int uy = y + tm.tmAscent + 1;
            // The underline is a bar one pixel high, filled with the background colour; that is
            // set to the text colour for the moment and put back below.
            const COLORREF bk = SetBkColor(dc, GetTextColor(dc));
            TRect bar = Rect(x + x0, uy, x + x1, uy + 1);
            if (clip)
                bar = bar.Intersected(rect);
            if (!bar.IsEmpty())
                ExtTextOutW(dc, bar.Left, bar.Top, ETO_OPAQUE, &bar, u"");
            SetBkColor(dc, bk);
        }
        y += lh;
    }
    // The loop has moved y one line on, to the text's bottom: a 16 pixel line centred in a height
    // of 40 starts at 12 and gives 28.
    if (format & DT_SINGLELINE && (format & (DT_VCENTER | DT_BOTTOM)))
        return y - rect.Top;
    return height;
}

} // namespace vcl
