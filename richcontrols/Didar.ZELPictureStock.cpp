/*
 * Keeps one cache of named pictures for the process and draws them fitted and centred in a
 * rectangle. DrawStockPicture asks GetStockPicture, which looks in the cache and, on a miss, walks
 * the loaders in the order they were created. Pictures are cached at their own size and resampled
 * at each drawing, so a new interpolation setting applies from the next drawing without clearing
 * anything.
 */
#include "richcontrols/Didar.ZELPictureStock.h"

#include "controls/GDIPUtils.Bitmap.h"
#include "richcontrols/Didar.Glyphs.h"

#include <QHash>
#include <QList>
#include <memory>

namespace {

constexpr char16_t kPlaceholderGlyph = 0xEB9F;

struct Store {
    QHash<QString, std::shared_ptr<TZELPicture>> pictures; // keys in lower case
    QList<TZELPictureLoader *> loaders;
    TImageCollectionInterpolationMode interpolation = icIMModeHighQualityCubic;
};

Store &TheStore()
{
    static Store store;
    return store;
}

// The picture resampled to the target's size with the store's filter.
QImage Resampled(const QImage &picture, const vcl::TRect &target)
{
    const Qt::TransformationMode mode = TheStore().interpolation == icIMModeNearestNeighbor ? Qt::FastTransformation
                                                                                          : Qt::SmoothTransformation;
    // Premultiplied alpha keeps the hidden colour of transparent pixels from bleeding into the
    // edges when the smooth filter averages neighbours.
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(target.Width(), target.Height(), Qt::IgnoreAspectRatio, mode);
}

} // namespace

TImageCollectionInterpolationMode StockPictureInterpolation() { return TheStore().interpolation; }

void SetStockPictureInterpolation(TImageCollectionInterpolationMode mode) { TheStore().interpolation = mode; }

TZELPictureLoader::TZELPictureLoader(rtl::TComponent *owner) : rtl::TComponent(owner) { TheStore().loaders.append(this); }

TZELPictureLoader::~TZELPictureLoader() { TheStore().loaders.removeAll(this); }

const TZELPicture *GetStockPicture(const QString &name)
{
    Store &store = TheStore();
    const QString key = name.toLower();
    if (auto it = store.pictures.constFind(key); it != store.pictures.constEnd())
        return it->get();
    // A loader may come or go while another loads: walk a copy.
    const QList<TZELPictureLoader *> loaders = store.loaders;
    for (TZELPictureLoader *loader : loaders) {
        // The copy can still list a loader destroyed during an earlier OnLoad, so the live list is
        // checked before the pointer is followed.
        if (!store.loaders.contains(loader) || !loader->OnLoad)
            continue;
        QImage image;
        loader->OnLoad(image, name);
        if (image.isNull())
            continue;
        // The picture sits on the heap behind a shared pointer, so the returned address stays good
        // when the hash grows; replacing or clearing the entry ends it.
        auto picture = std::make_shared<TZELPicture>(std::move(image));
        store.pictures.insert(key, picture);
        return picture.get();
    }
    return nullptr;
}

vcl::TRect FitRectKeepAspect(const vcl::TRect &rect, int w, int h, bool stretch)
{
    if (qint64(w) * h == 0)
        return rect;
    const int W = rect.Width(), H = rect.Height();
    int width = w, height = h;
    // A 200 x 100 picture in a 300 x 50 rect first gets width 300 and height 150; that is too
    // tall, so it becomes 100 x 50 and starts 100 from the left.
    if (stretch || w > W || h > H) {
        const double ratio = double(w) / double(h);
        if (h < w) {
            width = W;
            height = int(W / ratio);
            if (height > H) {
                height = H;
                width = int(ratio * H);
            }
        } else {
            height = H;
            width = int(ratio * H);
            if (width > W) {
                width = W;
                height = int(W / ratio);
            }
        }
    }
    return vcl::Bounds(rect.Left + (W - width) / 2, rect.Top + (H - height) / 2, width, height);
}

bool DrawStockPicture(vcl::TCanvas *canvas, const vcl::TRect &rect, const QString &name, vcl::TColor color)
{
    if (!canvas)
        return false;
    const TZELPicture *picture = GetStockPicture(name);
    if (!picture || rect.IsEmpty()) {
        const vcl::TColor glyphColor = color == vcl::clDefault ? canvas->Font().Color() : color;
        TGlyph::Draw(canvas->Handle(), rect, QChar(kPlaceholderGlyph), glyphColor, canvas->Font().Size(), vcl::clNone);
        return false;
    }
    const vcl::TRect target = FitRectKeepAspect(rect, picture->Width(), picture->Height(), true);
    // A very flat picture can round down to nothing: 1000 x 1 in 100 x 50 gives height 0. The
    // picture was found, so the answer is still true.
    if (target.IsEmpty())
        return true;
    const QImage image = Resampled(picture->Image(), target);
    if (color == vcl::clDefault) {
        vcl::DrawImage(canvas->Handle(), target, image, image.rect());
        return true;
    }
    // Greying happens on a separate surface so that only the picture's pixels are scaled, not what
    // the canvas already shows.
    const auto surface = TGPBitmap::SmartCreate(target.Width(), target.Height());
    vcl::DrawImage(surface->Handle(), surface->BoundsRect(), image, image.rect());
    surface->ColorScale(0xFFB0B0B0);
    surface->PaintTo(canvas->Handle(), target.Left, target.Top, vcl::clDefault, 255);
    return true;
}

void ClearStockPictures()
{
    // Pointers handed out by GetStockPicture end here; the loaders stay registered and are asked
    // again.
    TheStore().pictures.clear();
    TheStore().interpolation = icIMModeHighQualityCubic;
}
