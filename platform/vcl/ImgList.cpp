/*
 * Renders numbered pictures at a wanted size, tints or greys them, and tells registered links when
 * pictures or settings change. Render checks the index, gets the picture from the derived class
 * through RenderImage, then applies colour and grey to the pixels; Draw paints that result on a
 * canvas. A change in an item travels through its collection's OnUpdate to Change, which tells the
 * links or waits for the last EndUpdate. Links and lists point at each other, and whichever is
 * destroyed first clears the other's pointer. SVG text is recoloured before it is rasterised,
 * while PNG pictures are scaled.
 */
#include "platform/vcl/ImgList.h"

#include "platform/vcl/Canvas.h"
#include "platform/vcl/GraphicsErrors.h"
#include "platform/vcl/Resources.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace vcl {

TChangeLink::~TChangeLink()
{
    if (fSender)
        fSender->UnRegisterChanges(this);
}

TCustomImageList::TCustomImageList(rtl::TComponent *owner) : rtl::TComponent(owner) {}

TCustomImageList::~TCustomImageList()
{
    for (TChangeLink *link : std::as_const(fLinks)) {
        // Cleared before the handler runs; the link's own destructor then finds null and does not
        // call into a list that is gone.
        link->fSender = nullptr;
        if (link->OnChange)
            link->OnChange();
    }
}

void TCustomImageList::SetSize(int width, int height)
{
    if (width < 1 || height < 1)
        throw EInvalidGraphicOperation(texts::ImageTooBig.arg(width).arg(height));
    if (width == fWidth && height == fHeight)
        return;
    fWidth = width;
    fHeight = height;
    Change();
}

QImage TCustomImageList::Render(int index, QSize size, TColor color, bool grayScale) const
{
    if (!IsValidIndex(index))
        return {};
    // QSize is empty as soon as one side is 0 or less, so a request for 24 by 0 is replaced as a
    // whole by the list's size.
    if (size.isEmpty())
        size = QSize(fWidth, fHeight);
    QImage image = RenderImage(index, size);
    if (image.isNull())
        return image;
    // The two pixel functions below read each row as 32-bit premultiplied pixels, so the
    // conversion has to come first.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (color != clNone && color != clDefault)
        ColorizeImage(image, color);
    // Grey comes after the colour: a disabled picture drawn with a colour shows the grey of that
    // colour, not of the original picture.
    if (grayScale)
        GrayScaleImage(image);
    return image;
}

void TCustomImageList::Draw(TCanvas &canvas, const TRect &r, int index, bool enabled, TColor color, int opacity) const
{
    // Rendering at the size of `r` lets an SVG list rasterise for the target instead of having a
    // small picture enlarged.
    const QImage image = Render(index, QSize(r.Width(), r.Height()), color, !enabled);
    if (image.isNull())
        return;
    TBitmap bitmap;
    bitmap.MutableImage() = image;
    bitmap.SetAlphaFormat(afPremultiplied);
    bitmap.Draw(canvas, r, opacity);
}

void TCustomImageList::RegisterChanges(TChangeLink *link)
{
    if (!link || fLinks.contains(link))
        return;
    // A link belongs to one list at a time. Leaving the former list first keeps that list from
    // holding a pointer it would still call, or follow after the link is destroyed.
    if (link->fSender)
        link->fSender->UnRegisterChanges(link);
    link->fSender = this;
    fLinks.append(link);
}

void TCustomImageList::UnRegisterChanges(TChangeLink *link)
{
    // A link registered with another list is not found here and keeps its fSender.
    if (link && fLinks.removeOne(link))
        link->fSender = nullptr;
}

void TCustomImageList::EndUpdate()
{
    // The count is tested before it is lowered, so an EndUpdate without a BeginUpdate does
    // nothing. With two nested BeginUpdate calls the first EndUpdate goes from 2 to 1 silently;
    // the second reaches 0 and tells, if a change was noted.
    if (fUpdateCount > 0 && --fUpdateCount == 0 && fChanged)
        Change();
}

void TCustomImageList::Change()
{
    if (fUpdateCount > 0) {
        fChanged = true;
        return;
    }
    // Reset before the handlers run, so a change that a handler makes inside an update block is
    // noted afresh and not wiped afterwards.
    fChanged = false;
    if (HasState(rtl::csDestroying))
        return;
    // a handler may unregister its link (or others): walk a copy
    const QList<TChangeLink *> links = fLinks;
    // A link dropped by an earlier handler may already be destroyed. Looking up its address in
    // fLinks first avoids touching it.
    for (TChangeLink *link : links)
        if (fLinks.contains(link) && link->OnChange)
            link->OnChange();
    if (OnChange)
        OnChange(*this);
}

void ColorizeImage(QImage &image, TColor color)
{
    const QColor c = ToQColor(color);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Only the alpha of the old pixel counts, so the picture acts as a mask. A green of
            // 200 at alpha 128 gives (25600 + 127) / 255 = 100, and at alpha 0 each channel
            // becomes 0.
            const int a = qAlpha(row[x]);
            // premultiplied: each channel scaled by the alpha, rounded
            row[x] = qRgba((c.red() * a + 127) / 255, (c.green() * a + 127) / 255, (c.blue() * a + 127) / 255, a);
        }
    }
}

void GrayScaleImage(QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = row[x];
            // The weights add up to 1, so they work on premultiplied channels directly: 100, 50,
            // 20 at alpha 128 gives 61.7, rounded to 62. The clamp to alpha keeps the pixel valid,
            // as a premultiplied channel may not exceed its alpha.
            const int g = std::clamp(int(std::nearbyint(0.30 * qRed(p) + 0.59 * qGreen(p) + 0.11 * qBlue(p))), 0, qAlpha(p));
            row[x] = qRgba(g, g, g, qAlpha(p));
        }
    }
}

// --- PNG lists

TPngImageItem::TPngImageItem()
{
    // A change reported by the embedded picture counts as a change of the item, so code that works
    // on PngImage() directly needs no setter call.
    fPng.OnChange = [this](TGraphic &) { Changed(false); };
}

void TPngImageItem::SetName(const QString &name)
{
    if (name == fName)
        return;
    fName = name;
    Changed(false);
}

void TPngImageItem::Assign(const rtl::TPersistent *source)
{
    // The cast gives null for a null source as well as for one of another class; both are left to
    // the base class.
    auto *other = dynamic_cast<const TPngImageItem *>(source);
    if (!other) {
        TCollectionItem::Assign(source);
        return;
    }
    fName = other->fName;
    fPng.Assign(other->fPng);
}

TPngImageList::TPngImageList(rtl::TComponent *owner) : TCustomImageList(owner)
{
    fItems.OnUpdate = [this](TCollection &, TCollectionItem *) { Change(); };
}

TPngImageList::~TPngImageList()
{
    Destroying(); // the items go without telling the links one by one
}

int TPngImageList::AddPng(const QByteArray &data, const QString &name)
{
    QImage image;
    if (!image.loadFromData(data))
        throw EInvalidGraphic(texts::InvalidImage);
    return AddImage(image, name);
}

int TPngImageList::AddImage(const QImage &image, const QString &name)
{
    if (image.isNull())
        throw EInvalidGraphic(texts::InvalidImage);
    // The item is filled from PNG bytes, so the decoded picture is encoded again in memory. A JPEG
    // passed to AddPng is therefore stored as PNG.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    fItems.BeginUpdate();
    TPngImageItem *item = fItems.Add();
    item->SetName(name);
    item->PngImage()->LoadFromData(png);
    fItems.EndUpdate();
    return item->Index();
}

int TPngImageList::IndexOf(const QString &name) const
{
    // Names need not be unique: the lowest index wins, and an empty name finds the first unnamed
    // picture.
    for (int i = 0; i < fItems.Count(); ++i)
        if (fItems.Items(i)->Name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QImage TPngImageList::RenderImage(int index, QSize size) const
{
    // No index check here: Render has already made it.
    const QImage &image = fItems.Items(index)->Png().Image();
    if (image.isNull() || image.size() == size)
        return image;
    // Stretches to the exact size, so a 16 by 16 picture asked for at 32 by 16 comes out twice as
    // wide. SVG lists keep the proportions in the same call.
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// --- SVG lists

void TSvgImageItem::SetName(const QString &name)
{
    if (name == fName)
        return;
    fName = name;
    Changed(false);
}

void TSvgImageItem::SetSvg(const QString &svg)
{
    if (svg == fSvg)
        return;
    fSvg = svg;
    Changed(false);
}

void TSvgImageItem::SetFixedColor(TColor color)
{
    if (color == fFixedColor)
        return;
    fFixedColor = color;
    Changed(false);
}

void TSvgImageItem::SetGrayScale(bool gray)
{
    if (gray == fGrayScale)
        return;
    fGrayScale = gray;
    Changed(false);
}

void TSvgImageItem::Assign(const rtl::TPersistent *source)
{
    auto *other = dynamic_cast<const TSvgImageItem *>(source);
    if (!other) {
        TCollectionItem::Assign(source);
        return;
    }
    fName = other->fName;
    fSvg = other->fSvg;
    fFixedColor = other->fFixedColor;
    fGrayScale = other->fGrayScale;
    Changed(false);
}

TSvgImageList::TSvgImageList(rtl::TComponent *owner) : TCustomImageList(owner)
{
    fItems.OnUpdate = [this](TCollection &, TCollectionItem *) { Change(); };
}

TSvgImageList::~TSvgImageList()
{
    // fItems is destroyed after this body. Marking the list first makes Change return early for
    // updates raised meanwhile, and the base destructor then tells the links once.
    Destroying();
}

int TSvgImageList::Add(const QString &svg, const QString &name)
{
    // Holds back the collection's updates until name and text are both set, so the links are not
    // told of a half-filled item.
    fItems.BeginUpdate();
    TSvgImageItem *item = fItems.Add();
    item->SetName(name);
    item->SetSvg(svg);
    fItems.EndUpdate();
    return item->Index();
}

int TSvgImageList::AddResource(const QString &resourceName)
{
    return Add(QString::fromUtf8(LoadResource(resourceName)), resourceName);
}

void TSvgImageList::SetFixedColor(TColor color)
{
    if (color == fFixedColor)
        return;
    fFixedColor = color;
    Change();
}

void TSvgImageList::SetApplyFixedColorToRootOnly(bool rootOnly)
{
    if (rootOnly == fRootOnly)
        return;
    fRootOnly = rootOnly;
    Change();
}

void TSvgImageList::SetGrayScale(bool gray)
{
    if (gray == fGrayScale)
        return;
    fGrayScale = gray;
    Change();
}

int TSvgImageList::IndexOf(const QString &name) const
{
    for (int i = 0; i < fItems.Count(); ++i)
        if (fItems.Items(i)->Name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QImage TSvgImageList::RenderImage(int index, QSize size) const { return RenderItem(index, size, Qt::KeepAspectRatio); }

QImage TSvgImageList::RenderStretched(int index, QSize size) const
{
    // This path does not go through Render, so it has to check the index itself.
    return IsValidIndex(index) ? RenderItem(index, size, Qt::IgnoreAspectRatio) : QImage();
}

QImage TSvgImageList::RenderItem(int index, QSize size, Qt::AspectRatioMode aspect) const
{
    const TSvgImageItem *item = fItems.Items(index);
    // The item's colour wins unless it is clDefault. An item set to clNone therefore keeps its
    // document's own colours even when the list has a fixed colour.
    const TColor color = item->FixedColor() != clDefault ? item->FixedColor() : fFixedColor;
    QString svg = item->Svg();
    // This changes the document's text, so "none" areas and unpainted parts stay clear. A colour
    // passed to Render is applied later, to the finished pixels, and replaces this one.
    if (color != clNone && color != clDefault)
        svg = RecolorSvg(svg, color, fRootOnly);
    QImage image = RenderSvg(svg, size, aspect);
    // Either flag is enough. A disabled draw greys the picture once more in Render, which leaves
    // grey pixels as they are.
    if (!image.isNull() && (item->GrayScale() || fGrayScale))
        GrayScaleImage(image);
    return image;
}

namespace {

// False for an empty value or "none": giving those a colour would make a shape visible that the
// document leaves unpainted.
bool Paints(QStringView value)
{
    const QStringView v = value.trimmed();
    return !v.isEmpty() && v.compare(u"none", Qt::CaseInsensitive) != 0;
}

// fill and stroke declarations of a style attribute in `hex`
QString RecolorStyle(const QString &style, const QString &hex)
{
    // With hex "#ff0000", "fill:none;stroke:#000" becomes "fill:none;stroke:#ff0000". Other
    // declarations, and pieces without a colon such as the one after a trailing semicolon, are put
    // back unchanged.
    QStringList parts = style.split(u';');
    for (QString &part : parts) {
        const qsizetype colon = part.indexOf(u':');
        if (colon < 0)
            continue;
        const QString key = part.left(colon).trimmed();
        if ((key == u"fill" || key == u"stroke") && Paints(QStringView(part).mid(colon + 1)))
            part = key + u':' + hex;
    }
    return parts.join(u';');
}

} // namespace

// Reads the document token by token and writes it out again, replacing colour values on the way.
// Elements, attributes and text are copied; comments and processing instructions are not.
QString RecolorSvg(const QString &svg, TColor color, bool rootOnly)
{
    const QString hex = ToQColor(color).name();
    QXmlStreamReader in(svg);
    QString out;
    QXmlStreamWriter writer(&out);
    bool root = true;
    while (!in.atEnd()) {
        in.readNext();
        // The output written so far is dropped, so a document broken halfway does not come back
        // cut short.
        if (in.hasError())
            return svg;
        if (in.isStartElement()) {
            // copied as written: prefixes and declarations unchanged
            writer.writeStartElement(in.qualifiedName().toString());
            for (const QXmlStreamNamespaceDeclaration &ns : in.namespaceDeclarations())
                writer.writeAttribute(ns.prefix().isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + ns.prefix().toString(),
                                      ns.namespaceUri().toString());
            bool hasFill = false;
            for (const QXmlStreamAttribute &a : in.attributes()) {
                QString value = a.value().toString();
                const QStringView name = a.name();
                if (!rootOnly || root) {
                    if (name == u"fill") {
                        hasFill = true;
                        // In root-only mode even a root fill of "none" is replaced, because the
                        // root's fill is the one place the colour goes.
                        if (Paints(value) || rootOnly)
                            value = hex;
                    } else if (!rootOnly && name == u"stroke" && Paints(value)) {
                        value = hex;
                    } else if (!rootOnly && name == u"style") {
                        value = RecolorStyle(value, hex);
                    }
                }
                writer.writeAttribute(a.qualifiedName().toString(), value);
            }
            // the root's fill reaches every element that names none of its own
            if (root && rootOnly && !hasFill)
                writer.writeAttribute(QStringLiteral("fill"), hex);
            // Only the first start element is the root; in root-only mode the attributes of later
            // ones are copied as they are.
            root = false;
        } else if (in.isEndElement()) {
            writer.writeEndElement();
        } else if (in.isCharacters()) {
            writer.writeCharacters(in.text().toString());
        }
    }
    return out;
}

QImage RenderSvg(const QString &svg, QSize size, Qt::AspectRatioMode aspect)
{
    if (size.isEmpty())
        return {};
    QSvgRenderer renderer(svg.toUtf8());
    if (!renderer.isValid())
        return {};
    renderer.setAspectRatioMode(aspect);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the areas the document does not paint would show
    // them.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // With the aspect kept, a square document at 48 by 24 covers x from 12 to 36 and leaves both
    // sides transparent.
    renderer.render(&painter, QRectF(0, 0, size.width(), size.height()));
    return image;
}

} // namespace vcl
