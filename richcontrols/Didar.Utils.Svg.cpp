/*
 * Looks the name up before testing the target, so true means the item exists, even when nothing
 * could be drawn.
 */
#include "richcontrols/Didar.Utils.Svg.h"

#include <algorithm>
#include <cmath>

bool DrawNamed(const TSVGIconImageCollection &collection, vcl::HDC dc, const vcl::TRect &rect, const QString &name,
               float opacity)
{
    const int index = collection.IndexOf(name);
    if (index < 0)
        return false;
    if (!dc || rect.IsEmpty())
        return true;
    const QImage image = collection.RenderStretched(index, QSize(rect.Width(), rect.Height()));
    // An opacity of 0.5 gives 127.5, passed as 128.
    if (!image.isNull())
        vcl::DrawImage(dc, rect, image, image.rect(), int(std::nearbyint(std::clamp(opacity, 0.0f, 1.0f) * 255.0f)));
    return true;
}
