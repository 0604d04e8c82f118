#pragma once
// Small surfaces and their pixels drawn as text, so that a failing test shows the picture.
#include "platform/vcl/DC.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace canvastest {

// A white opaque surface with a memory DC on it.
struct Surface {
    explicit Surface(int w, int h, QRgb fill = 0xFFFFFFFF) : image(w, h, QImage::Format_ARGB32_Premultiplied), dc(&image)
    {
        image.fill(fill);
    }
    QRgb At(int x, int y) const { return image.pixel(x, y); }
    QImage image;
    vcl::TMemoryDC dc;
};

// '.' white, '#' black, 'r' red, 'b' blue, 'g' green, '?' anything else.
inline QString Art(const QImage &img, QRect area = {})
{
    if (area.isNull())
        area = img.rect();
    QStringList rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QString row;
        for (int x = area.left(); x <= area.right(); ++x) {
            switch (img.pixel(x, y)) {
            case 0xFFFFFFFF: row += u'.'; break;
            case 0xFF000000: row += u'#'; break;
            case 0xFFFF0000: row += u'r'; break;
            case 0xFF0000FF: row += u'b'; break;
            case 0xFF00FF00: row += u'g'; break;
            default: row += u'?';
            }
        }
        rows << row;
    }
    return rows.join(u'\n');
}

inline QString Lines(std::initializer_list<const char *> rows)
{
    QStringList out;
    for (const char *r : rows)
        out << QString::fromLatin1(r);
    return out.join(u'\n');
}

// Bounding box of the pixels of one colour.
inline QRect BoxOf(const QImage &img, QRgb color)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == color)
                box |= QRect(x, y, 1, 1);
    return box;
}

inline int CountOf(const QImage &img, QRgb color, QRect area = {})
{
    if (area.isNull())
        area = img.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += img.pixel(x, y) == color;
    return n;
}

struct PixelCheck {
    int x, y;
    QRgb expected;
};

// Sampled pixels, each reported with its place when it differs.
inline void ExpectPixels(const QImage &img, std::initializer_list<PixelCheck> checks)
{
    for (const PixelCheck &c : checks)
        EXPECT_EQ(img.pixel(c.x, c.y), c.expected) << "at " << c.x << "," << c.y;
}

constexpr QRgb kWhitePx = 0xFFFFFFFF, kBlackPx = 0xFF000000, kRedPx = 0xFFFF0000, kBluePx = 0xFF0000FF;

constexpr vcl::COLORREF kRed = 0x0000FF;
constexpr vcl::COLORREF kBlue = 0xFF0000;
constexpr vcl::COLORREF kGreen = 0x00FF00;
constexpr vcl::COLORREF kBlack = 0x000000;

} // namespace canvastest

#include <ostream>
// Readable failures for texts and pictures drawn as text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << "\n" << s.toStdString(); }
