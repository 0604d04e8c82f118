#pragma once
// Drawing a named item of an SVG image collection (the layer's SVG image list).
#include "platform/vcl/DC.h"
#include "platform/vcl/ImgList.h"

#include <QString>

using TSVGIconImageCollection = vcl::TSvgImageList;

// The item named `name`, coloured as the item says (its own fixed colour, else the
// collection's, whole or on the root only), greyed when the item or the collection asks
// for it, stretched over rect at `opacity` (0 to 1). False when there is no such item.
bool DrawNamed(const TSVGIconImageCollection &collection, vcl::HDC dc, const vcl::TRect &rect, const QString &name,
               float opacity);
