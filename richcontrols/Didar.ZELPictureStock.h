#pragma once
// The process-wide store of pictures that rich content names and no control owns. The
// store loads nothing by itself: loader components fill a picture for a name; the first
// that does wins, and the picture is kept for the rest of the run. Names compare without
// regard to case.
//
// Main thread only.
#include "platform/rtl/Component.h"
#include "platform/vcl/Canvas.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>

// How a stock picture is resampled to its rectangle. Qt offers two filters: nearest
// neighbour, and a smooth one that stands for the four others.
enum TImageCollectionInterpolationMode : std::uint8_t {
    icIMModeHighQualityCubic,
    icIMFant,
    icIMLinear,
    icIMCubic,
    icIMModeNearestNeighbor,
};
// The store's setting, icIMModeHighQualityCubic at start.
TImageCollectionInterpolationMode StockPictureInterpolation();
void SetStockPictureInterpolation(TImageCollectionInterpolationMode mode);

class TZELPicture {
public:
    explicit TZELPicture(QImage image) : fImage(std::move(image)) {}
    const QImage &Image() const { return fImage; }
    int Width() const { return fImage.width(); }
    int Height() const { return fImage.height(); }

private:
    QImage fImage;
};

class TZELPictureLoader : public rtl::TComponent {
public:
    // Fills the image for the name, or leaves it null.
    using TZELLoadPictureEvent = std::function<void(QImage &picture, const QString &name)>;
    // Asked after the loaders made before it.
    explicit TZELPictureLoader(rtl::TComponent *owner = nullptr);
    ~TZELPictureLoader() override;
    TZELLoadPictureEvent OnLoad;
};

// The cached picture, or the first one a loader makes (then cached), or null (nothing is
// cached, so the loaders are asked again next time).
const TZELPicture *GetStockPicture(const QString &name);
// A w x h picture fitted into rect and centred: scaled (keeping its proportions) when
// `stretch` is set or it does not fit, else at its own size; rect itself when w x h is 0.
vcl::TRect FitRectKeepAspect(const vcl::TRect &rect, int w, int h, bool stretch);
// The picture fitted into rect; with a colour other than clDefault it is greyed (each
// channel scaled by 176/255). Without the picture, or for an empty rect, the placeholder
// glyph is drawn in the colour (clDefault: the canvas font's) and the answer is false.
bool DrawStockPicture(vcl::TCanvas *canvas, const vcl::TRect &rect, const QString &name, vcl::TColor color);
// Forgets every cached picture, and sets the interpolation back (tests).
void ClearStockPictures();
