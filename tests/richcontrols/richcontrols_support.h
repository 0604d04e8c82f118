#pragma once
// Pixel helpers of the rich-controls drawing tests.
#include "tests/vcl/canvas_support.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdlib>
#include <functional>

namespace richtest {

using canvastest::Surface;

// Pixels of `area` for which `pred` holds.
inline int Count(const QImage &img, const std::function<bool(QRgb)> &pred, QRect area = {})
{
    if (area.isNull())
        area = img.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += pred(img.pixel(x, y)) ? 1 : 0;
    return n;
}

// Bounding box of the pixels for which `pred` holds.
inline QRect Box(const QImage &img, const std::function<bool(QRgb)> &pred)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (pred(img.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

inline bool IsWhite(QRgb c) { return c == 0xFFFFFFFF; }
// Mostly red, green or blue (anti-aliased edges included).
inline bool Reddish(QRgb c) { return qRed(c) > qGreen(c) + 60 && qRed(c) > qBlue(c) + 60; }
inline bool Bluish(QRgb c) { return qBlue(c) > qRed(c) + 60 && qBlue(c) > qGreen(c) + 60; }
inline bool Greenish(QRgb c) { return qGreen(c) > qRed(c) + 60 && qGreen(c) > qBlue(c) + 60; }
inline bool Dark(QRgb c) { return qGray(c) < 100; }
// Neither white nor grey: a colour of its own.
inline bool Coloured(QRgb c) { return std::abs(qRed(c) - qGreen(c)) > 40 || std::abs(qGreen(c) - qBlue(c)) > 40; }

// Saves the image under $ZEL_SAVE_PNG/<name>.png when that variable names a folder, to
// look at what was drawn (six times larger).
inline void SaveForViewing(const QImage &img, const QString &name)
{
    if (const char *dir = std::getenv("ZEL_SAVE_PNG"))
        img.scaled(img.size() * 6).save(QString::fromLocal8Bit(dir) + u'/' + name + QStringLiteral(".png"));
}

} // namespace richtest
