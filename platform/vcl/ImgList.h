#pragma once
// Image lists: pictures of one size, drawn by index, that buttons and edits take their
// glyphs from. Controls hold a TChangeLink to repaint when the list changes. PNG lists
// keep their pictures as they are; SVG lists render at any size, optionally recoloured
// with one fixed colour (all fills and strokes, or the root's fill only) or in grey.
#include "platform/rtl/Component.h"
#include "platform/vcl/Collections.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Geometry.h"
#include "platform/vcl/Pictures.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>

namespace vcl {

class TCanvas;
class TCustomImageList;

// Tells its owner that the list it is registered with changed, or is being destroyed
// (Sender is then null).
class TChangeLink {
public:
    TChangeLink() = default;
    TChangeLink(const TChangeLink &) = delete;
    TChangeLink &operator=(const TChangeLink &) = delete;
    // Unregisters from its list.
    ~TChangeLink();
    TCustomImageList *Sender() const { return fSender; }
    std::function<void()> OnChange;

private:
    friend class TCustomImageList;
    TCustomImageList *fSender = nullptr;
};

class TCustomImageList : public rtl::TComponent {
    Q_GADGET
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    ZEL_PUBLISHED_CLASS
public:
    explicit TCustomImageList(rtl::TComponent *owner = nullptr);
    // Tells every link, which is left without a list.
    ~TCustomImageList() override;

    int Width() const { return fWidth; }
    void SetWidth(int width) { SetSize(width, fHeight); }
    int Height() const { return fHeight; }
    void SetHeight(int height) { SetSize(fWidth, height); }
    // Sizes below 1 are refused (EInvalidOperation-like EInvalidGraphicOperation).
    void SetSize(int width, int height);

    virtual int Count() const = 0;
    bool IsValidIndex(int index) const { return index >= 0 && index < Count(); }
    // The index of the picture of that name (without regard to case), or -1.
    virtual int IndexOf(const QString &name) const = 0;

    // Picture `index` at `size` (the list's size when empty), 32-bit premultiplied, on
    // transparent black; `color` other than clNone/clDefault recolours every visible
    // pixel keeping its alpha; `grayScale` turns it grey (0.30 R + 0.59 G + 0.11 B). A
    // null image for an invalid index.
    QImage Render(int index, QSize size = {}, TColor color = clNone, bool grayScale = false) const;
    // Draws picture `index` into `r` (stretched), at `opacity` (0-255); greyed when
    // disabled. Nothing for an invalid index.
    void Draw(TCanvas &canvas, const TRect &r, int index, bool enabled = true, TColor color = clNone, int opacity = 255) const;
    void Draw(TCanvas &canvas, int x, int y, int index, bool enabled = true) const
    {
        Draw(canvas, Bounds(x, y, fWidth, fHeight), index, enabled);
    }

    void RegisterChanges(TChangeLink *link);
    void UnRegisterChanges(TChangeLink *link);
    // Changes between BeginUpdate and the last EndUpdate are told once.
    void BeginUpdate() { ++fUpdateCount; }
    void EndUpdate();
    std::function<void(TCustomImageList &)> OnChange;

protected:
    // The picture at `size`, before any recolouring.
    virtual QImage RenderImage(int index, QSize size) const = 0;
    // Tells the links and OnChange (at once, or at the last EndUpdate).
    void Change();

private:
    int fWidth = 16;
    int fHeight = 16;
    QList<TChangeLink *> fLinks;
    int fUpdateCount = 0;
    bool fChanged = false;
};

// Every visible pixel of a premultiplied image in `color`, alpha kept; or grey.
void ColorizeImage(QImage &image, TColor color);
void GrayScaleImage(QImage &image);

class TPngImageItem : public TCollectionItem {
    Q_GADGET
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(vcl::TPngImage *PngImage READ PngImage)
    ZEL_PUBLISHED_CLASS
public:
    TPngImageItem();
    QString Name() const { return fName; }
    void SetName(const QString &name);
    TPngImage *PngImage() { return &fPng; }
    const TPngImage &Png() const { return fPng; }
    QString GetDisplayName() const override { return fName; }
    void Assign(const rtl::TPersistent *source) override;

private:
    QString fName;
    TPngImage fPng;
};

// Points `field` at `list` for `owner`: the change link and the free notification leave
// the former list and join the new one. False when `list` is already the one.
template <class L> bool LinkImageList(rtl::TComponent *owner, L *&field, L *list, TChangeLink &link)
{
    if (list == field)
        return false;
    if (field) {
        field->UnRegisterChanges(&link);
        field->RemoveFreeNotification(owner);
    }
    field = list;
    if (list) {
        list->RegisterChanges(&link);
        list->FreeNotification(owner);
    }
    return true;
}

class TPngImageList : public TCustomImageList {
    Q_GADGET
    Q_PROPERTY(vcl::TCollection *PngImages READ PngImages)
    ZEL_PUBLISHED_CLASS
public:
    explicit TPngImageList(rtl::TComponent *owner = nullptr);
    ~TPngImageList() override;
    TCollection *PngImages() { return &fItems; }
    TPngImageItem *Item(int index) const { return fItems.Items(index); }
    // Appends a picture (PNG bytes or any image Qt reads); EInvalidGraphic for others.
    int AddPng(const QByteArray &data, const QString &name = {});
    int AddImage(const QImage &image, const QString &name = {});
    void Delete(int index) { fItems.Delete(index); }
    void Clear() { fItems.Clear(); }

    int Count() const override { return fItems.Count(); }
    int IndexOf(const QString &name) const override;

protected:
    QImage RenderImage(int index, QSize size) const override;

private:
    TOwnedCollection<TPngImageItem> fItems{this};
};

class TSvgImageItem : public TCollectionItem {
    Q_GADGET
    Q_PROPERTY(QString IconName READ Name WRITE SetName)
    Q_PROPERTY(QString SVGText READ Svg WRITE SetSvg)
    Q_PROPERTY(vcl::TColor FixedColor READ FixedColor WRITE SetFixedColor)
    Q_PROPERTY(bool GrayScale READ GrayScale WRITE SetGrayScale)
    ZEL_PUBLISHED_CLASS
public:
    QString Name() const { return fName; }
    void SetName(const QString &name);
    QString Svg() const { return fSvg; }
    // The document is checked when drawn: one that does not parse draws nothing.
    void SetSvg(const QString &svg);
    // clDefault: the list's.
    TColor FixedColor() const { return fFixedColor; }
    void SetFixedColor(TColor color);
    bool GrayScale() const { return fGrayScale; }
    void SetGrayScale(bool gray);
    QString GetDisplayName() const override { return fName; }
    void Assign(const rtl::TPersistent *source) override;

private:
    QString fName;
    QString fSvg;
    TColor fFixedColor = clDefault;
    bool fGrayScale = false;
};

class TSvgImageList : public TCustomImageList {
    Q_GADGET
    Q_PROPERTY(vcl::TCollection *SVGIconItems READ Items)
    Q_PROPERTY(vcl::TColor FixedColor READ FixedColor WRITE SetFixedColor)
    Q_PROPERTY(bool ApplyFixedColorToRootOnly READ ApplyFixedColorToRootOnly WRITE SetApplyFixedColorToRootOnly)
    Q_PROPERTY(bool GrayScale READ GrayScale WRITE SetGrayScale)
    ZEL_PUBLISHED_CLASS
public:
    explicit TSvgImageList(rtl::TComponent *owner = nullptr);
    ~TSvgImageList() override;
    TCollection *Items() { return &fItems; }
    TSvgImageItem *Item(int index) const { return fItems.Items(index); }
    int Add(const QString &svg, const QString &name = {});
    // An SVG resource (Resources.h) under its own name.
    int AddResource(const QString &resourceName);
    void Delete(int index) { fItems.Delete(index); }

    // clNone: the documents' own colours.
    TColor FixedColor() const { return fFixedColor; }
    void SetFixedColor(TColor color);
    bool ApplyFixedColorToRootOnly() const { return fRootOnly; }
    void SetApplyFixedColorToRootOnly(bool rootOnly);
    bool GrayScale() const { return fGrayScale; }
    void SetGrayScale(bool gray);

    int Count() const override { return fItems.Count(); }
    int IndexOf(const QString &name) const override;
    // Item `index` with the colour settings, stretched over `size` (aspect not kept); a
    // null image for an invalid index or a document that does not parse.
    QImage RenderStretched(int index, QSize size) const;

protected:
    QImage RenderImage(int index, QSize size) const override;

private:
    friend class TSvgImageItem;
    QImage RenderItem(int index, QSize size, Qt::AspectRatioMode aspect) const;
    TOwnedCollection<TSvgImageItem> fItems{this};
    TColor fFixedColor = clNone;
    bool fRootOnly = false;
    bool fGrayScale = false;
};

// The document with every fill and stroke other than "none" in `color` (or only the root
// element's fill); the text unchanged when it does not parse.
QString RecolorSvg(const QString &svg, TColor color, bool rootOnly);
// The document rendered at `size`, premultiplied: keeping its aspect (centred), or
// stretched over the whole size with Qt::IgnoreAspectRatio.
QImage RenderSvg(const QString &svg, QSize size, Qt::AspectRatioMode aspect = Qt::KeepAspectRatio);

} // namespace vcl
