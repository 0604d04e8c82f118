#pragma once
// Pictures: bitmaps (32-bit premultiplied, with a canvas over a memory DC), PNG images
// and icons, and TPicture which holds any of them. Loading accepts the formats by
// content; files are told apart by their extension.
#include "platform/vcl/Canvas.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

namespace vcl {

class TGraphic {
public:
    TGraphic() = default;
    // Copies the pixels and settings, not the handler.
    TGraphic(const TGraphic &other) : fImage(other.fImage), fTransparent(other.fTransparent) {}
    TGraphic &operator=(const TGraphic &) = delete;
    virtual ~TGraphic() = default;
    virtual int Width() const { return fImage.width(); }
    virtual int Height() const { return fImage.height(); }
    bool Empty() const { return fImage.isNull(); }
    // The pixels, 32-bit premultiplied.
    const QImage &Image() const { return fImage; }
    // Draws into r of the canvas (stretched when sizes differ) at the given opacity.
    virtual void Draw(TCanvas &canvas, const TRect &r, int opacity) const;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;
    // Raises EInvalidGraphic when the bytes are no image of this kind.
    virtual void LoadFromData(const QByteArray &data);
    void LoadFromFile(const QString &fileName);
    void LoadFromResourceName(const QString &name);
    // Encoded in the graphic's own format.
    virtual QByteArray SaveToData() const;
    void SaveToFile(const QString &fileName) const;
    virtual void Assign(const TGraphic &source);

    bool Transparent() const { return fTransparent; }
    void SetTransparent(bool transparent);
    std::function<void(TGraphic &)> OnChange;

protected:
    virtual const char *Format() const = 0;
    virtual void SetImage(QImage image);
    void Changed();
    QImage fImage;
    bool fTransparent = false;
};

enum TPixelFormat : std::uint8_t { pfDevice, pf24bit, pf32bit };
enum TAlphaFormat : std::uint8_t { afIgnored, afDefined, afPremultiplied };

class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    TBitmap(int width, int height);
    TBitmap(const TBitmap &other);
    ~TBitmap() override;

    // Sizes above 32767 pixels either way raise EInvalidGraphicOperation; new pixels are
    // transparent black, kept pixels stay.
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, Height()); }
    void SetHeight(int height) { SetSize(Width(), height); }
    TPixelFormat PixelFormat() const { return fPixelFormat; }
    void SetPixelFormat(TPixelFormat format) { fPixelFormat = format; }
    // afIgnored copies the pixels as they are; the others blend with their alpha.
    TAlphaFormat AlphaFormat() const { return fAlphaFormat; }
    void SetAlphaFormat(TAlphaFormat format) { fAlphaFormat = format; }
    // Transparent bitmaps leave out this colour (clDefault: the bottom-left pixel's).
    TColor TransparentColor() const { return fTransparentColor; }
    void SetTransparentColor(TColor color) { fTransparentColor = color; }

    TCanvas &Canvas();
    HDC DC() { return Canvas().Handle(); }
    // Row y as 32-bit words 0xAARRGGBB (premultiplied).
    std::uint32_t *ScanLine(int y);
    QImage &MutableImage() { return fImage; }

    void Draw(TCanvas &canvas, const TRect &r, int opacity) const override;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TBitmap>(*this); }
    void Assign(const TGraphic &source) override;

protected:
    const char *Format() const override { return "BMP"; }
    void SetImage(QImage image) override;

private:
    TPixelFormat fPixelFormat = pfDevice;
    TAlphaFormat fAlphaFormat = afIgnored;
    TColor fTransparentColor = clDefault;
    std::unique_ptr<TMemoryDC> fDC;
    std::unique_ptr<TCanvas> fCanvas;
};

class TPngImage : public TGraphic {
public:
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TPngImage>(*this); }

protected:
    const char *Format() const override { return "PNG"; }
};

class TIcon : public TGraphic {
public:
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TIcon>(*this); }

protected:
    const char *Format() const override { return "ICO"; }
};

// A vector picture: an SVG document with a size in pixels (the document's own until one
// is set). Image() holds it rendered at that size; Draw renders the document again at
// the destination's size, so that a stretched picture stays sharp.
class TSvgGraphic : public TGraphic {
public:
    TSvgGraphic() { fTransparent = true; }
    TSvgGraphic(const TSvgGraphic &other) = default;
    // Raises EInvalidGraphic when the bytes are no SVG document the renderer reads.
    void LoadFromData(const QByteArray &data) override;
    QByteArray SaveToData() const override { return fSource; }
    const QByteArray &Source() const { return fSource; }
    // Renders the document again at that size (an empty size gives an empty picture).
    void SetSize(int width, int height);
    void Draw(TCanvas &canvas, const TRect &r, int opacity) const override;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TSvgGraphic>(*this); }
    void Assign(const TGraphic &source) override;

protected:
    const char *Format() const override { return "SVG"; }

private:
    QByteArray fSource;
};

class TPicture {
public:
    TPicture() = default;
    TPicture(const TPicture &other);
    TPicture &operator=(const TPicture &other);

    TGraphic *Graphic() const { return fGraphic.get(); }
    // A copy of graphic (or nothing for null).
    void SetGraphic(const TGraphic *graphic);
    // The picture as a bitmap: any other graphic is replaced by an empty bitmap, as the
    // VCL does.
    TBitmap &Bitmap();
    int Width() const { return fGraphic ? fGraphic->Width() : 0; }
    int Height() const { return fGraphic ? fGraphic->Height() : 0; }
    bool Empty() const { return !fGraphic || fGraphic->Empty(); }
    // By extension: .bmp, .png, .ico, .svg; EInvalidGraphic for any other.
    void LoadFromFile(const QString &fileName);
    // The kind is read from the bytes (PNG, BMP, ICO signatures; an SVG document).
    void LoadFromData(const QByteArray &data);
    void LoadFromResourceName(const QString &name);
    void Assign(const TPicture &source);
    std::function<void(TPicture &)> OnChange;

private:
    void Take(std::unique_ptr<TGraphic> graphic);
    std::unique_ptr<TGraphic> fGraphic;
};

} // namespace vcl
