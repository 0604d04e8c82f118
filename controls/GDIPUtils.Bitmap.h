#pragma once
// TGPBitmap: the off-screen 32-bit surface the owner-drawn controls paint on before one
// copy or blend reaches their window. One word per pixel, 0xAARRGGBB, premultiplied,
// rows top-down without gaps, in a buffer the surface owns for its size: the pointer that
// Bits gives stays valid until the next size change, and drawing never copies it.
//
// Raw pixel operations write words as given. Accessors check their coordinates: outside
// the surface GetPixel reads 0, SetPixel writes nothing, GetPixelPtr gives null.
#include "platform/vcl/Canvas.h"
#include "platform/vcl/DC.h"
#include "platform/vcl/GdiPlus.h"
#include "platform/vcl/Pictures.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/WinApi.h"

#include <QImage>
#include <cstdint>
#include <memory>

enum TVerticalAlignment : std::uint8_t { taAlignTop, taAlignBottom, taVerticalCenter };

class TGPBitmap {
public:
    static constexpr int MaxSize = 8192;

    TGPBitmap();
    TGPBitmap(int width, int height);
    ~TGPBitmap();
    TGPBitmap(const TGPBitmap &) = delete;
    TGPBitmap &operator=(const TGPBitmap &) = delete;

    // A surface freed with the holder's last reference.
    static std::shared_ptr<TGPBitmap> SmartCreate(int width, int height);
    // A copy of rc of the window's client area (window 0: the screen); empty for an empty rc.
    static std::unique_ptr<TGPBitmap> CaptureScreen(vcl::HWND window, const vcl::TRect &rc);

    // Values below 1 become 0; false when the size stays. Above MaxSize either way raises
    // the size message and leaves the surface as it was. Graphics and canvas go, and the
    // new DC has its default font until SetFont is called again.
    bool SetSize(int width, int height);
    bool Empty() const { return !fBits || fWidth == 0 || fHeight == 0; }
    vcl::TRect BoundsRect() const { return vcl::Rect(0, 0, fWidth, fHeight); }
    int Width() const { return fWidth; }
    int Height() const { return fHeight; }
    void SetWidth(int width) { SetSize(width, fHeight); }
    void SetHeight(int height) { SetSize(fWidth, height); }

    // Same size and pixels; a source without pixels empties this one.
    void Assign(const TGPBitmap *source);
    void Assign(vcl::TBitmap &source);

    std::uint32_t *Bits() { return fBits.get(); }
    const std::uint32_t *Bits() const { return fBits.get(); }
    // The memory DC (null while empty).
    vcl::HDC Handle() { return fDC.get(); }
    // The pixels as an image over the same buffer (never detached: do not copy it to paint).
    const QImage &Image() const { return fImage; }
    // Created on first use; reading Graphics frees the canvas, so read Canvas after the
    // GDI+ drawing.
    vcl::TGPGraphics &Graphics();
    vcl::TCanvas &Canvas();
    vcl::TFont &Font();
    vcl::TGPPen &Pen();
    vcl::TGPBrush &Brush();

    vcl::TColor BackColor() const;
    void SetBackColor(vcl::TColor color);
    int BackMode() const;
    void SetBackMode(int mode);
    vcl::TColor PenColor() const { return fPenColor; }
    void SetPenColor(vcl::TColor color);
    float PenWidth() const { return fPenWidth; }
    void SetPenWidth(float width);
    vcl::TColor BrushColor() const { return fBrushColor; }
    void SetBrushColor(vcl::TColor color);

    // --- raw pixels
    std::uint32_t *GetPixelPtr(int x, int y);
    std::uint32_t GetPixel(int x, int y) const;
    void SetPixel(int x, int y, std::uint32_t color);
    void Clear(std::uint32_t color);
    // Columns x .. x2 - 1, rows y .. y2 - 1, clipped.
    void FillRect(int x, int y, int x2, int y2, std::uint32_t color);
    // Kept as callers know it: one pixel short of the rectangle's right and bottom.
    void FillRect(const vcl::TRect &r, std::uint32_t color);
    // Both ends included, ordered and clipped.
    void HLine(int x, int y, int x2, std::uint32_t color);
    void VLine(int x, int y, int y2, std::uint32_t color);
    // One-pixel outline without the four corner pixels.
    void RoundRect(int x, int y, int x2, int y2, std::uint32_t color);
    // Stepped corners; the middle block leaves row y2 - 4 out.
    void RFillRect(int x, int y, int x2, int y2, std::uint32_t color);
    void ColorScale(std::uint32_t color);
    void GrayScale();

    // --- GDI on the memory DC
    void SetFont(const vcl::TFont &font);
    void SetFont(const QString &face, vcl::TFontStyles style, int size);
    // The previous text colour.
    vcl::TColor SetTextColor(vcl::TColor color);
    vcl::TSize TextExtent(const QString &text);
    void TextOut(int x, int y, const QString &text);
    void TextOut(int x, int y, const vcl::TRect &rc, const QString &text);
    vcl::TPoint TextOut(const vcl::TRect &rc, const QString &text, vcl::TAlignment horzAlign,
                        TVerticalAlignment vertAlign);
    void SetClip(int x, int y, int x2, int y2);
    void ResetClip();
    // Colours are GDI colours 0x00BBGGRR; the corner ellipse is radius x radius.
    void FillRoundRect(const vcl::TRect &r, std::uint32_t color, std::uint32_t radius);
    void FillRoundRect(const vcl::TRect &r, std::uint32_t color, std::uint32_t border, std::uint32_t radius);

    // --- GDI+
    void FillPath(const vcl::TGPGraphicsPath &path);
    void DrawPath(const vcl::TGPGraphicsPath &path);

    // --- output
    // Plain copy, alpha ignored.
    void DrawTo(vcl::HDC dc, int x, int y);
    // Blended with its own alpha and `opacity`; with a colour other than clDefault a
    // tinted copy is blended, this surface stays as it is.
    void PaintTo(vcl::HDC dc, int x, int y, vcl::TColor color = vcl::clDefault, std::uint8_t opacity = 255);
    void Draw(int x, int y, const TGPBitmap *bitmap, std::uint8_t alpha = 255);
    void Draw(int x, int y, const vcl::TGraphic &picture, vcl::TColor color = vcl::clDefault, std::uint8_t alpha = 255);

private:
    void FreeDrawingObjects();
    // The context's brush and pen are put back afterwards.
    void RoundRectWith(const vcl::TRect &r, const vcl::TLogBrush &brush, const vcl::TLogPen &pen, std::uint32_t radius);
    // Blends source's pixels onto dc at (x, y).
    static void Blend(vcl::HDC dc, int x, int y, const TGPBitmap &source, std::uint8_t alpha);

    int fWidth = 0;
    int fHeight = 0;
    std::unique_ptr<std::uint32_t[]> fBits;
    QImage fImage;
    std::unique_ptr<vcl::TMemoryDC> fDC;
    std::unique_ptr<vcl::TFont> fFont;
    std::unique_ptr<vcl::TGPGraphics> fGraphics;
    std::unique_ptr<vcl::TCanvas> fCanvas;
    std::unique_ptr<vcl::TGPBrush> fBrush;
    std::unique_ptr<vcl::TGPPen> fPen;
    vcl::TColor fPenColor = vcl::clWhite;
    vcl::TColor fBrushColor = vcl::clBlack;
    float fPenWidth = 1.0f;
};

// A and B ordered, then A raised to 0 and B lowered to count - 1; true when B >= A.
bool ClipSpan(int &a, int &b, int count);
void FillPixels(std::uint32_t *p, int count, std::uint32_t value);
// Tints a run of pixels, keeping the shapes and anti-aliasing of black glyphs: fully
// transparent and 0xFFFFFFFF words stay.
void ColorizePixels(std::uint32_t *p, std::uint32_t color, int count);

// The process-wide 4 x 4 surface of translucent fills; created by the first
// InitialiserGDIPBitmap and freed by the matching last FinaliserGDIPBitmap.
TGPBitmap *SharedFillBitmap();
void InitialiserGDIPBitmap();
void FinaliserGDIPBitmap();
