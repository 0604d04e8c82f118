/*
 * Draws icons as polygons and packs them into complete TrueType fonts in memory. The shape helpers
 * append contours to a Glyph, the two map builders assign glyphs to character codes, and
 * BuildIconFont writes one map out as tables through Writer. The tables depend on one another:
 * glyph order fixes the entries of loca, hmtx and cmap, and the extents and counts gathered while
 * writing glyf feed head, hhea and maxp. RegisterIconFonts builds and registers the fonts once per
 * process.
 */
#include "platform/vcl/IconFont.h"
#include "platform/vcl/Font.h"

#include <QFontDatabase>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace vcl {

namespace {

// Glyph space: 1000 units per em, every glyph 1000 wide, the picture within y 0..800 so
// that it sits centred between the ascent (900) and the descent (100).
constexpr int kEm = 1000;
constexpr int kAscent = 900;
constexpr int kDescent = 100;
constexpr int kStroke = 70;

struct Pt {
    int x, y;
};
using Contour = std::vector<Pt>;
using Glyph = std::vector<Contour>;

// Twice the signed area by the shoelace sum, the last point joined back to the first. With y
// pointing up, a negative result means the contour runs clockwise.
long long Area2(const Contour &c)
{
    long long a = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const Pt &p = c[i], &q = c[(i + 1) % c.size()];
        a += (long long)p.x * q.y - (long long)q.x * p.y;
    }
    return a;
}

// TrueType fills clockwise contours; holes run the other way.
Contour Oriented(Contour c, bool clockwise = true)
{
    if ((Area2(c) < 0) != clockwise)
        std::reverse(c.begin(), c.end());
    return c;
}

// Adds one line as a four-point contour; n is half the width across it, e half the width along it.
// The ends must differ, because the length is a divisor. From (500, 100) to (500, 700) at width
// 70, n is (-35, 0) and e is (0, 35), so the corners are (465, 65), (465, 735), (535, 735) and
// (535, 65).
void Stroke(Glyph &g, double x1, double y1, double x2, double y2, double width = kStroke)
{
    const double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
    const double nx = -dy / len * width / 2, ny = dx / len * width / 2;
    // square caps, so that joined strokes leave no notch
    const double ex = dx / len * width / 2, ey = dy / len * width / 2;
    g.push_back(Oriented({{int(std::lround(x1 - ex + nx)), int(std::lround(y1 - ey + ny))},
                          {int(std::lround(x2 + ex + nx)), int(std::lround(y2 + ey + ny))},
                          {int(std::lround(x2 + ex - nx)), int(std::lround(y2 + ey - ny))},
                          {int(std::lround(x1 - ex - nx)), int(std::lround(y1 - ey - ny))}}));
}

// Strokes each pair of neighbouring points and does not close the shape. The strokes overlap at
// the joints; as all run clockwise, their windings add up and the overlap stays filled.
void Polyline(Glyph &g, std::initializer_list<Pt> pts, double width = kStroke)
{
    const std::vector<Pt> v(pts);
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
        Stroke(g, v[i].x, v[i].y, v[i + 1].x, v[i + 1].y, width);
}

// The sides given are the centre line of the border. Frame(150, 50, 850, 750) at width 70 spans x
// from 115 to 885 outside and 185 to 815 inside; the inner contour runs the other way, so the
// windings cancel and the middle stays open.
void Frame(Glyph &g, int left, int bottom, int right, int top, int width = kStroke)
{
    const int h = width / 2;
    g.push_back(Oriented({{left - h, bottom - h}, {left - h, top + h}, {right + h, top + h}, {right + h, bottom - h}}));
    g.push_back(Oriented({{left + h, bottom + h}, {left + h, top - h}, {right - h, top - h}, {right - h, bottom + h}}, false));
}

void Box(Glyph &g, int left, int bottom, int right, int top)
{
    g.push_back(Oriented({{left, bottom}, {left, top}, {right, top}, {right, bottom}}));
}

// Both circles are 24-sided polygons, since the font writer emits on-curve points only. The radius
// is that of the centre line: 230 at width 70 gives circles of 265 and 195.
void Ring(Glyph &g, int cx, int cy, int radius, int width = kStroke)
{
    Contour outer, inner;
    for (int i = 0; i < 24; ++i) {
        const double a = i * 2 * M_PI / 24;
        outer.push_back({int(std::lround(cx + (radius + width / 2.0) * std::cos(a))), int(std::lround(cy + (radius + width / 2.0) * std::sin(a)))});
        inner.push_back({int(std::lround(cx + (radius - width / 2.0) * std::cos(a))), int(std::lround(cy + (radius - width / 2.0) * std::sin(a)))});
    }
    g.push_back(Oriented(outer));
    g.push_back(Oriented(inner, false));
}

// Size is the extent across the arms, and the depth is half of it. Chevron(600, 'l') has h = 300
// and q = 150, hence (650, 700), (350, 400), (650, 100). Letters other than l, r and u point down.
Glyph Chevron(int size, char direction)
{
    Glyph g;
    const int c = 400, h = size / 2, q = size / 4;
    switch (direction) {
    case 'l': Polyline(g, {{500 + q, c + h}, {500 - q, c}, {500 + q, c - h}}); break;
    case 'r': Polyline(g, {{500 - q, c + h}, {500 + q, c}, {500 - q, c - h}}); break;
    case 'u': Polyline(g, {{500 - h, c - q}, {500, c + q}, {500 + h, c - q}}); break;
    default: Polyline(g, {{500 - h, c + q}, {500, c - q}, {500 + h, c + q}}); break;
    }
    return g;
}

Glyph Cross(int half)
{
    Glyph g;
    Stroke(g, 500 - half, 400 - half, 500 + half, 400 + half);
    Stroke(g, 500 - half, 400 + half, 500 + half, 400 - half);
    return g;
}

Glyph Check()
{
    Glyph g;
    Polyline(g, {{170, 400}, {390, 180}, {830, 620}});
    return g;
}

// The map keeps codes ascending, which BuildIconFont relies on for the cmap segments and the first
// and last character in OS/2. A new code must fit in 16 bits and must not be the space, which has
// its own glyph.
std::map<char32_t, Glyph> IconGlyphs()
{
    std::map<char32_t, Glyph> m;
    m[0xE100] = Chevron(600, 'l'); // previous
    m[0xE101] = Chevron(600, 'r'); // next
    m[0xE973] = Chevron(360, 'l');
    m[0xE974] = Chevron(360, 'r');
    m[0xE70D] = Chevron(600, 'd'); // drop-down
    m[0xE70E] = Chevron(600, 'u');
    m[0xE96D] = Chevron(360, 'u'); // expanded
    m[0xE96E] = Chevron(360, 'd'); // collapsed
    m[0xE10A] = Cross(300);        // cancel
    m[0xE10B] = Check();           // accept
    {
        Glyph g; // add
        Stroke(g, 500, 100, 500, 700);
        Stroke(g, 200, 400, 800, 400);
        m[0xE948] = g;
    }
    {
        Glyph g; // edit: a pencil
        Stroke(g, 300, 200, 760, 660, 150);
        g.push_back(Oriented({{160, 60}, {290, 110}, {210, 190}}));
        m[0xE70F] = g;
    }
    {
        Glyph g; // delete: a bin with its lid
        Stroke(g, 180, 640, 820, 640);
        Polyline(g, {{400, 640}, {400, 730}, {600, 730}, {600, 640}});
        Polyline(g, {{260, 640}, {300, 70}, {700, 70}, {740, 640}});
        Stroke(g, 430, 180, 430, 530, 50);
        Stroke(g, 570, 180, 570, 530, 50);
        m[0xE74D] = g;
    }
    {
        Glyph g; // search
        Ring(g, 430, 470, 230);
        Stroke(g, 600, 300, 830, 70, 90);
        m[0xE71E] = g;
    }
    {
        Glyph g; // check box
        Frame(g, 150, 50, 850, 750);
        m[0xE739] = g;
        Glyph checked = g;
        for (const Contour &c : Check())
            checked.push_back(c);
        m[0xE73A] = checked;
    }
    {
        Glyph g; // today: a calendar page with the day marked
        Frame(g, 150, 50, 850, 720);
        Box(g, 150, 560, 850, 720);
        Box(g, 420, 200, 580, 360);
        m[0xE14A] = g;
    }
    {
        Glyph g; // picture placeholder
        Frame(g, 100, 100, 900, 700);
        g.push_back(Oriented({{140, 140}, {380, 460}, {540, 300}, {640, 400}, {860, 140}}));
        Box(g, 640, 520, 740, 620);
        m[0xEB9F] = g;
    }
    return m;
}

std::map<char32_t, Glyph> MarlettGlyphs()
{
    std::map<char32_t, Glyph> m;
    m[U'r'] = Cross(250); // close
    {
        Glyph g; // minimise
        Stroke(g, 250, 150, 750, 150, 80);
        m[U'0'] = g;
    }
    {
        Glyph g; // maximise
        Frame(g, 220, 120, 780, 680);
        Box(g, 185, 620, 815, 715);
        m[U'1'] = g;
    }
    {
        Glyph g; // restore: two windows, the back one showing above and to the right
        Frame(g, 180, 100, 620, 540);
        Box(g, 145, 480, 655, 575);
        Polyline(g, {{360, 575}, {360, 720}, {820, 720}, {820, 280}, {655, 280}});
        Box(g, 325, 660, 855, 755);
        m[U'2'] = g;
    }
    return m;
}

// Collects bytes in big-endian order, as TrueType stores them. U16 keeps the low 16 bits, so
// negative values come out in two's complement: -670 becomes 0xFD62. Tag needs four characters.
class Writer {
public:
    void U8(int v) { b.append(char(v)); }
    void U16(int v) { b.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF)); }
    void U32(quint32 v) { U16(int(v >> 16)); U16(int(v & 0xFFFF)); }
    void Tag(const char *t) { b.append(t, 4); }
    void Pad4() { while (b.size() % 4) b.append('\0'); }
    QByteArray b;
};

// Sums the data as big-endian 32-bit words, wrapping modulo 2^32. The zero padding goes on a copy,
// so the caller's table keeps its true length.
quint32 Checksum(const QByteArray &data)
{
    QByteArray d = data;
    while (d.size() % 4)
        d.append('\0');
    quint32 sum = 0;
    for (qsizetype i = 0; i < d.size(); i += 4)
        sum += qFromBigEndian<quint32>(d.constData() + i);
    return sum;
}

// Builds the name table: a 6-byte header, five 12-byte records, then the strings in UTF-16. Record
// offsets count from the start of the strings, at 6 + 12 * 5 = 66. The PostScript name may not
// contain spaces.
QByteArray NameTable(const QString &family)
{
    QString postscript = family;
    postscript.remove(u' ');
    const std::pair<int, QString> names[] = {{1, family}, {2, QStringLiteral("Regular")}, {3, family + QStringLiteral(" (ZEL)")},
                                             {4, family}, {6, postscript}};
    Writer w, strings;
    w.U16(0);
    w.U16(int(std::size(names)));
    w.U16(6 + 12 * int(std::size(names)));
    for (const auto &[id, text] : names) {
        QByteArray utf16;
        for (QChar c : text)
            utf16.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        w.U16(3); w.U16(1); w.U16(0x409); w.U16(id);
        w.U16(int(utf16.size()));
        w.U16(int(strings.b.size()));
        strings.b.append(utf16);
    }
    return w.b + strings.b;
}

} // namespace

QList<char32_t> IconFontCharacters(bool marlett)
{
    QList<char32_t> out;
    for (const auto &[code, glyph] : marlett ? MarlettGlyphs() : IconGlyphs())
        out.append(code);
    return out;
}

QByteArray BuildIconFont(const QString &family, bool marlett)
{
    // The glyph list below points into this map, so the map has to live until the outlines are
    // written.
    const std::map<char32_t, Glyph> glyphMap = marlett ? MarlettGlyphs() : IconGlyphs();
    // glyph 0 is .notdef, glyph 1 the space; then the drawn ones in code order
    std::vector<std::pair<char32_t, const Glyph *>> glyphs{{0, nullptr}, {U' ', nullptr}};
    for (const auto &[code, g] : glyphMap)
        glyphs.push_back({code, &g});
    const int count = int(glyphs.size());

    Writer glyf, loca, hmtx;
    int maxPoints = 0, maxContours = 0;
    int xMin = kEm, yMin = kEm, xMax = 0, yMax = 0;
    for (const auto &[code, g] : glyphs) {
        // Each entry is where its glyph's data starts. A glyph without an outline adds nothing to
        // glyf, so its entry equals the next one, which marks it as blank.
        loca.U32(quint32(glyf.b.size()));
        int lsb = 0;
        if (g && !g->empty()) {
            int gx0 = kEm, gy0 = kEm, gx1 = -kEm, gy1 = -kEm, points = 0;
            for (const Contour &c : *g)
                for (const Pt &p : c) {
                    gx0 = std::min(gx0, p.x); gy0 = std::min(gy0, p.y);
                    gx1 = std::max(gx1, p.x); gy1 = std::max(gy1, p.y);
                    ++points;
                }
            xMin = std::min(xMin, gx0); yMin = std::min(yMin, gy0);
            xMax = std::max(xMax, gx1); yMax = std::max(yMax, gy1);
            maxPoints = std::max(maxPoints, points);
            maxContours = std::max(maxContours, int(g->size()));
            lsb = gx0;
            glyf.U16(int(g->size()));
            glyf.U16(gx0); glyf.U16(gy0); glyf.U16(gx1); glyf.U16(gy1);
            int end = -1;
            for (const Contour &c : *g) {
                end += int(c.size());
                glyf.U16(end);
            }
            glyf.U16(0); // no instructions
            for (int i = 0; i < points; ++i)
                glyf.U8(0x01); // on-curve, 16-bit deltas
            // Coordinates are stored as differences from the previous point, carried on across
            // contours. The x values 465, 465, 535, 535 become 465, 0, 70, 0. The y values need a
            // second pass because all x deltas precede them.
            int last = 0;
            for (const Contour &c : *g)
                for (const Pt &p : c) {
                    glyf.U16(p.x - last);
                    last = p.x;
                }
            last = 0;
            for (const Contour &c : *g)
                for (const Pt &p : c) {
                    glyf.U16(p.y - last);
                    last = p.y;
                }
            glyf.Pad4();
        }
        hmtx.U16(kEm);
        hmtx.U16(lsb);
    }
    // One entry more than there are glyphs, so that the last glyph's length can be worked out too.
    loca.U32(quint32(glyf.b.size()));

    Writer head;
    head.U32(0x00010000); head.U32(0x00010000);
    head.U32(0); // checksum adjustment, set last
    head.U32(0x5F0F3CF5);
    head.U16(0x000B); head.U16(kEm);
    for (int i = 0; i < 4; ++i)
        head.U32(0); // created, modified
    head.U16(xMin); head.U16(yMin); head.U16(xMax); head.U16(yMax);
    head.U16(0); head.U16(8); head.U16(2);
    head.U16(1); // long offsets in loca
    head.U16(0);

    Writer hhea;
    hhea.U32(0x00010000);
    hhea.U16(kAscent); hhea.U16(-kDescent & 0xFFFF); hhea.U16(0);
    hhea.U16(kEm); hhea.U16(xMin); hhea.U16(kEm - xMax); hhea.U16(xMax);
    hhea.U16(1); hhea.U16(0); hhea.U16(0);
    for (int i = 0; i < 4; ++i)
        hhea.U16(0);
    hhea.U16(0);
    hhea.U16(count);

    Writer maxp;
    maxp.U32(0x00010000);
    maxp.U16(count); maxp.U16(maxPoints); maxp.U16(maxContours);
    maxp.U16(0); maxp.U16(0); maxp.U16(2);
    for (int i = 0; i < 7; ++i)
        maxp.U16(0);
    maxp.U16(0);

    // Everything but .notdef, in ascending order with the space first. Position i here is
    // therefore glyph i + 1, which the cmap deltas depend on.
    std::vector<char32_t> codes;
    for (const auto &[code, g] : glyphs)
        if (code)
            codes.push_back(code);
    Writer os2;
    os2.U16(4); os2.U16(kEm); os2.U16(400); os2.U16(5); os2.U16(0);
    for (int v : {650, 700, 0, 140, 650, 700, 0, 480, 50, 300})
        os2.U16(v);
    os2.U16(0);
    for (int i = 0; i < 10; ++i)
        os2.U8(0);
    os2.U32(1); os2.U32(marlett ? 0 : (1u << 28)); os2.U32(0); os2.U32(0); // Latin, private use
    os2.Tag("ZEL ");
    os2.U16(0x0040);
    os2.U16(int(codes.front())); os2.U16(int(std::min<char32_t>(codes.back(), 0xFFFF)));
    os2.U16(kAscent); os2.U16(-kDescent & 0xFFFF); os2.U16(0);
    os2.U16(kAscent); os2.U16(kDescent);
    os2.U32(marlett ? 0x80000000u : 0x00000001u); os2.U32(0);
    os2.U16(500); os2.U16(700); os2.U16(0); os2.U16(32); os2.U16(0);

    Writer post;
    post.U32(0x00030000); post.U32(0);
    post.U16(-100 & 0xFFFF); post.U16(50);
    post.U32(0); post.U32(0); post.U32(0); post.U32(0); post.U32(0);

    // one segment per character, then the closing one
    Writer cmap, sub;
    // The search fields come from the largest power of two that fits. The Marlett set has 5 codes
    // and so 6 segments, giving searchRange 8, entrySelector 2 and a range shift of 12 - 8 = 4.
    const int segs = int(codes.size()) + 1;
    int searchRange = 2, entrySelector = 0;
    while (searchRange * 2 <= segs * 2) {
        searchRange *= 2;
        ++entrySelector;
    }
    sub.U16(4);
    sub.U16(16 + 8 * segs);
    sub.U16(0);
    sub.U16(segs * 2); sub.U16(searchRange); sub.U16(entrySelector); sub.U16(segs * 2 - searchRange);
    for (char32_t c : codes) sub.U16(int(c));
    sub.U16(0xFFFF);
    sub.U16(0);
    for (char32_t c : codes) sub.U16(int(c));
    sub.U16(0xFFFF);
    // The reader adds the delta modulo 65536. For the space, i = 0, it is 1 - 32 = 0xFFE1, and 32
    // + 0xFFE1 wraps round to glyph 1.
    for (std::size_t i = 0; i < codes.size(); ++i)
        sub.U16((int(i) + 1 - int(codes[i])) & 0xFFFF); // glyph index = code + delta
    // Takes the closing code 0xFFFF to 0, the .notdef glyph. The zero range offsets that follow
    // make the reader use the deltas alone.
    sub.U16(1);
    for (int i = 0; i < segs; ++i)
        sub.U16(0);
    cmap.U16(0); cmap.U16(1);
    cmap.U16(3); cmap.U16(1); cmap.U32(12);
    cmap.b.append(sub.b);

    // The directory has to be sorted by tag in byte order, which puts OS/2 before the lower-case
    // names.
    const std::vector<std::pair<const char *, QByteArray>> tables = {
        {"OS/2", os2.b}, {"cmap", cmap.b}, {"glyf", glyf.b}, {"head", head.b}, {"hhea", hhea.b},
        {"hmtx", hmtx.b}, {"loca", loca.b}, {"maxp", maxp.b}, {"name", NameTable(family)}, {"post", post.b}};
    Writer font;
    const int n = int(tables.size());
    int range = 1, selector = 0;
    while (range * 2 <= n) {
        range *= 2;
        ++selector;
    }
    font.U32(0x00010000); font.U16(n); font.U16(range * 16); font.U16(selector); font.U16(n * 16 - range * 16);
    // Data starts after the 12-byte header and the 16-byte entries, at 172 for ten tables. Offsets
    // advance by the padded size, matching Pad4 in the next loop, while the directory records the
    // unpadded length.
    quint32 offset = 12 + 16 * n;
    qsizetype headOffset = 0;
    for (const auto &[tag, data] : tables) {
        font.Tag(tag);
        font.U32(Checksum(data));
        font.U32(offset);
        font.U32(quint32(data.size()));
        if (qstrcmp(tag, "head") == 0)
            headOffset = offset;
        offset += quint32((data.size() + 3) & ~3);
    }
    for (const auto &[tag, data] : tables) {
        font.b.append(data);
        font.Pad4();
    }
    // The whole-file checksum is taken while this field, 8 bytes into head, still holds zero. It
    // must therefore come after every other byte is in place.
    qToBigEndian<quint32>(0xB1B0AFBAu - Checksum(font.b), font.b.data() + headOffset + 8);
    return font.b;
}

// True only when all three fonts were added. The static initialiser runs once, so later calls
// return the stored result and a failure is not retried.
bool RegisterIconFonts()
{
    static const bool ok = [] {
        bool all = true;
        // Through AddPrivateFont, so that a family list already read for font substitution
        // is read again: otherwise these names fall back to a text face, and the icon
        // code points are then drawn by whichever installed font has them.
        for (const char *family : {kIconFontFamily, kFluentIconFontFamily})
            all = !AddPrivateFont(BuildIconFont(QString::fromLatin1(family), false)).isEmpty() && all;
        // The call stands to the left of "&& all", so an earlier failure does not keep this font
        // from being added.
        all = !AddPrivateFont(BuildIconFont(QString::fromLatin1(kMarlettFamily), true)).isEmpty() && all;
        return all;
    }();
    return ok;
}

} // namespace vcl
