/*
 * Keeps pictures as 32-bit premultiplied images and loads, saves, copies and draws them. TPicture
 * picks a concrete graphic from a file extension or the first bytes, lets it decode, and only then
 * takes it over. Decoded or assigned pixels go through the virtual SetImage, which converts them
 * and fires OnChange; TPicture passes that on to its own handler. A bitmap's canvas paints into
 * the same image the bitmap holds, so code that replaces the image must refresh the canvas before
 * announcing the change.
 */
#include "platform/vcl/Pictures.h"

#include "platform/vcl/GraphicsErrors.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Resources.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSvgRenderer>

namespace vcl {

namespace {

// The limit applies to each side separately, not to the pixel count.
constexpr int kMaxBitmapSide = 32767;

// An image already in the right format is returned as a shared copy, with no pixel conversion.
QImage Premultiplied(const QImage &image)
{
    return image.format() == QImage::Format_ARGB32_Premultiplied
               ? image
               : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QByteArray ReadFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw rtl::EFOpenError(rtl::texts::FOpenError.arg(fileName, f.errorString()));
    // An empty file is no error here; it yields no bytes and the decoder rejects them.
    return f.readAll();
}

std::unique_ptr<TGraphic> GraphicForExtension(const QString &fileName)
{
    // Only the part after the last dot counts, in lower case: "Logo.v2.PNG" gives "png". A name
    // without a dot ends in the exception below.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == u"bmp")
        return std::make_unique<TBitmap>();
    if (ext == u"png")
        return std::make_unique<TPngImage>();
    if (ext == u"ico")
        return std::make_unique<TIcon>();
    if (ext == u"svg")
        return std::make_unique<TSvgGraphic>();
    throw EInvalidGraphic(texts::UnknownExtension.arg(QFileInfo(fileName).suffix()));
}

// An XML text whose first element is (or soon after its prologue becomes) an svg one.
bool LooksLikeSvg(const QByteArray &data)
{
    // Only the first 4096 bytes are searched, so an svg tag after a longer prologue is not
    // recognised.
    QByteArray head = data.left(4096);
    // The UTF-8 byte order mark is not white space, so trimmed() would leave it and the test for
    // '<' would fail.
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    head = head.trimmed();
    return head.startsWith('<') && head.contains("<svg");
}

std::unique_ptr<TGraphic> GraphicForData(const QByteArray &data)
{
    if (data.startsWith("\x89PNG"))
        return std::make_unique<TPngImage>();
    if (data.startsWith("BM"))
        return std::make_unique<TBitmap>();
    // The length is given because the signature contains zero bytes; without it the text would end
    // at the first one.
    if (data.startsWith(QByteArray("\0\0\1\0", 4)))
        return std::make_unique<TIcon>();
    // SVG has no fixed signature, so this text search comes after the exact ones.
    if (LooksLikeSvg(data))
        return std::make_unique<TSvgGraphic>();
    throw EInvalidGraphic(texts::InvalidImage);
}

} // namespace

// --- TGraphic --------------------------------------------------------------------------

void TGraphic::Changed()
{
    if (OnChange)
        OnChange(*this);
}

void TGraphic::SetImage(QImage image)
{
    fImage = Premultiplied(image);
    Changed();
}

void TGraphic::SetTransparent(bool transparent)
{
    if (fTransparent == transparent)
        return;
    fTransparent = transparent;
    Changed();
}

// The base version ignores fTransparent and blends with the alpha in the pixels.
void TGraphic::Draw(TCanvas &canvas, const TRect &r, int opacity) const
{
    DrawImage(canvas.Handle(), r, fImage, fImage.rect(), opacity);
}

void TGraphic::LoadFromData(const QByteArray &data)
{
    // Decoding goes into a local image, so a failed load leaves the old pixels in place and fires
    // no OnChange.
    QImage image;
    if (!image.loadFromData(data, Format()) || image.isNull())
        throw EInvalidGraphic(texts::InvalidImage);
    SetImage(image);
}

void TGraphic::LoadFromFile(const QString &fileName) { LoadFromData(ReadFile(fileName)); }

void TGraphic::LoadFromResourceName(const QString &name) { LoadFromData(LoadResource(name)); }

QByteArray TGraphic::SaveToData() const
{
    // An empty picture gives an empty array.
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // Converts back to straight alpha before encoding: a half-transparent red held as 0x80800000
    // becomes 0x80FF0000.
    if (!fImage.isNull())
        fImage.convertToFormat(QImage::Format_ARGB32).save(&buffer, Format());
    return out;
}

void TGraphic::SaveToFile(const QString &fileName) const
{
    // Encoded before the file is opened, because opening for writing truncates what was there.
    // SaveToData is virtual, so an SVG writes its document, not its pixels.
    const QByteArray data = SaveToData();
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        throw rtl::EFCreateError(rtl::texts::FCreateError.arg(fileName, f.errorString()));
}

void TGraphic::Assign(const TGraphic &source)
{
    if (&source == this)
        return;
    // Set before SetImage, whose OnChange handlers may already read the flag.
    fTransparent = source.fTransparent;
    SetImage(source.fImage);
}

// --- TBitmap ---------------------------------------------------------------------------

TBitmap::TBitmap(int width, int height) { SetSize(width, height); }

// The DC and canvas are not copied, as they are tied to the other bitmap's fImage; the copy
// creates its own when Canvas() is first called.
TBitmap::TBitmap(const TBitmap &other)
    : TGraphic(other), fPixelFormat(other.fPixelFormat), fAlphaFormat(other.fAlphaFormat),
      fTransparentColor(other.fTransparentColor)
{
}

// Members go in reverse order: the canvas first, then the DC it uses, and last the base's image
// that the DC points at.
TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height)
{
    // Negative sizes count as 0, and this comes before the comparison so that an unchanged size
    // fires no OnChange.
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == Width() && height == Height())
        return;
    if (width > kMaxBitmapSide || height > kMaxBitmapSide)
        throw EInvalidGraphicOperation(texts::ImageTooBig.arg(width).arg(height));
    QImage next = CreateBitmap32(width, height);
    // Keeps the overlapping top-left part at 4 bytes a pixel: going from 100x50 to 60x80 copies 50
    // rows of 240 bytes.
    if (!next.isNull() && !fImage.isNull()) {
        for (int y = 0; y < std::min(height, fImage.height()); ++y)
            std::copy_n(fImage.constScanLine(y), std::min(width, fImage.width()) * 4, next.scanLine(y));
    }
    // The member is replaced in place because the DC holds its address. The canvas is refreshed
    // before Changed(), so a handler that draws finds the new image.
    fImage = next;
    if (fCanvas)
        fCanvas->Refresh();
    Changed();
}

// The base's LoadFromData and Assign arrive here too, which keeps an existing canvas in step with
// the new pixels.
void TBitmap::SetImage(QImage image)
{
    fImage = Premultiplied(image);
    if (fCanvas)
        fCanvas->Refresh();
    Changed();
}

TCanvas &TBitmap::Canvas()
{
    if (!fCanvas) {
        // The DC must exist first, since the canvas is built on it. Both then last as long as the
        // bitmap.
        fDC = std::make_unique<TMemoryDC>(&fImage);
        fCanvas = std::make_unique<TCanvas>(fDC.get());
    }
    return *fCanvas;
}

// Writing through the pointer fires no OnChange. The pointer must be fetched again after SetSize,
// a load or an Assign, which replace the image. An empty bitmap raises ERangeError for any row.
std::uint32_t *TBitmap::ScanLine(int y)
{
    if (y < 0 || y >= fImage.height())
        throw rtl::ERangeError(rtl::texts::RangeError);
    return reinterpret_cast<std::uint32_t *>(fImage.scanLine(y));
}

void TBitmap::Draw(TCanvas &canvas, const TRect &r, int opacity) const
{
    // The colour key is tested first, so a transparent bitmap is drawn this way whatever its alpha
    // format.
    if (fTransparent) {
        // Colour-keyed: the transparent colour's pixels are left out.
        const QRgb key = fTransparentColor == clDefault
                             ? (fImage.pixel(0, fImage.height() - 1) | 0xFF000000u)
                             : (ToQColor(fTransparentColor).rgb() | 0xFF000000u);
        QImage keyed = fImage.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < keyed.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(keyed.scanLine(y));
            for (int x = 0; x < keyed.width(); ++x)
                if ((line[x] | 0xFF000000u) == key)
                    line[x] = 0;
        }
        DrawImage(canvas.Handle(), r, Premultiplied(keyed), keyed.rect(), opacity);
        return;
    }
    if (fAlphaFormat == afIgnored) {
        // RGB32 carries no alpha, so the transparent black of a newly sized bitmap is drawn as
        // solid black.
        const QImage opaque = fImage.convertToFormat(QImage::Format_RGB32);
        DrawImage(canvas.Handle(), r, Premultiplied(opaque), opaque.rect(), opacity);
        return;
    }
    TGraphic::Draw(canvas, r, opacity);
}

void TBitmap::Assign(const TGraphic &source)
{
    // The settings change before the base copies the pixels, because that copy fires OnChange.
    if (auto *bmp = dynamic_cast<const TBitmap *>(&source)) {
        fPixelFormat = bmp->fPixelFormat;
        fAlphaFormat = bmp->fAlphaFormat;
        fTransparentColor = bmp->fTransparentColor;
    } else {
        // Another kind of picture brings its alpha with it.
        fPixelFormat = pf32bit;
        // With afIgnored, Draw would flatten the alpha of a PNG or icon.
        fAlphaFormat = afPremultiplied;
    }
    TGraphic::Assign(source);
}

// --- TSvgGraphic ------------------------------------------------------------------------

void TSvgGraphic::LoadFromData(const QByteArray &data)
{
    QSvgRenderer renderer(data);
    const QSize size = renderer.defaultSize();
    if (!renderer.isValid() || size.isEmpty())
        throw EInvalidGraphic(texts::InvalidImage);
    // Stored only after validation, and before SetImage, because an OnChange handler may draw and
    // so render from fSource.
    fSource = data;
    SetImage(RenderSvg(QString::fromUtf8(fSource), size, Qt::IgnoreAspectRatio));
}

void TSvgGraphic::SetSize(int width, int height)
{
    if (width == Width() && height == Height())
        return;
    // Without a document, as after assigning another kind of graphic, the pixels themselves are
    // scaled and repeated resizing loses detail.
    if (fSource.isEmpty()) {
        SetImage(fImage.isNull() || width < 1 || height < 1
                     ? QImage()
                     : fImage.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        return;
    }
    // Rendering starts from the document each time, so shrinking and enlarging again loses
    // nothing.
    SetImage(RenderSvg(QString::fromUtf8(fSource), QSize(width, height), Qt::IgnoreAspectRatio));
}

void TSvgGraphic::Draw(TCanvas &canvas, const TRect &r, int opacity) const
{
    if (fImage.isNull() || r.IsEmpty())
        return;
    const QSize size(r.Width(), r.Height());
    // At the stored size the ready image serves; without a document it is stretched.
    if (size == fImage.size() || fSource.isEmpty()) {
        TGraphic::Draw(canvas, r, opacity);
        return;
    }
    // This rendering is not kept, so each stretched draw pays for it again: a 16x16 picture drawn
    // into 64x64 is rendered at 64x64 every time.
    const QImage image = RenderSvg(QString::fromUtf8(fSource), size, Qt::IgnoreAspectRatio);
    DrawImage(canvas.Handle(), r, image, image.rect(), opacity);
}

void TSvgGraphic::Assign(const TGraphic &source)
{
    if (&source == this)
        return;
    // A source left over from before would make the next stretched draw show the old document
    // instead of the new pixels.
    if (const auto *svg = dynamic_cast<const TSvgGraphic *>(&source))
        fSource = svg->fSource;
    else
        fSource.clear(); // pixels alone: drawn stretched like any picture
    TGraphic::Assign(source);
}

// --- TPicture --------------------------------------------------------------------------

TPicture::TPicture(const TPicture &other) : fGraphic(other.fGraphic ? other.fGraphic->Clone() : nullptr) {}

// Copies the graphic only; this picture keeps its own OnChange handler.
TPicture &TPicture::operator=(const TPicture &other)
{
    Assign(other);
    return *this;
}

// Takes ownership, destroys the previous graphic and replaces any handler on the new one with a
// forwarder to this picture. OnChange fires even when the graphic becomes null.
void TPicture::Take(std::unique_ptr<TGraphic> graphic)
{
    fGraphic = std::move(graphic);
    if (fGraphic)
        fGraphic->OnChange = [this](TGraphic &) {
            if (OnChange)
                OnChange(*this);
        };
    if (OnChange)
        OnChange(*this);
}

// The clone is made before Take drops the old graphic, so passing this picture's own Graphic()
// works.
void TPicture::SetGraphic(const TGraphic *graphic) { Take(graphic ? graphic->Clone() : nullptr); }

// Replacing another kind of graphic fires OnChange. The reference is valid until the picture takes
// another graphic.
TBitmap &TPicture::Bitmap()
{
    if (!dynamic_cast<TBitmap *>(fGraphic.get()))
        Take(std::make_unique<TBitmap>());
    return *static_cast<TBitmap *>(fGraphic.get());
}

void TPicture::LoadFromFile(const QString &fileName)
{
    // The new graphic is loaded completely before Take, so an exception keeps the old picture, and
    // a successful load fires OnChange once.
    auto graphic = GraphicForExtension(fileName);
    graphic->LoadFromFile(fileName);
    Take(std::move(graphic));
}

void TPicture::LoadFromData(const QByteArray &data)
{
    auto graphic = GraphicForData(data);
    graphic->LoadFromData(data);
    Take(std::move(graphic));
}

void TPicture::LoadFromResourceName(const QString &name) { LoadFromData(LoadResource(name)); }

void TPicture::Assign(const TPicture &source)
{
    // Assigning a picture to itself makes no clone and fires no OnChange.
    if (&source != this)
        SetGraphic(source.fGraphic.get());
}

} // namespace vcl
