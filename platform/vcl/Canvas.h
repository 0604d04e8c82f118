#pragma once
// TCanvas: the VCL's drawing object over a DC, with its pen, brush and font pushed into
// the DC only when they changed (so GDI calls made on Handle in between keep their
// effect, as with the VCL). The brush gives text its background: bsClear draws text
// transparently, any other style fills the text cell with the brush colour.
#include "platform/vcl/DC.h"
#include "platform/vcl/DrawText.h"

#include <functional>

namespace vcl {

class TGraphic;

enum TPenStyle : std::uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode : std::uint8_t { pmCopy, pmNot, pmXor, pmNotXor, pmBlack, pmWhite, pmNop };
enum TBrushStyle : std::uint8_t { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TPen {
public:
    TColor Color() const { return fColor; }
    void SetColor(TColor color);
    int Width() const { return fWidth; }
    void SetWidth(int width);
    TPenStyle Style() const { return fStyle; }
    void SetStyle(TPenStyle style);
    TPenMode Mode() const { return fMode; }
    void SetMode(TPenMode mode);
    void Assign(const TPen &source);
    TLogPen ToLogPen() const;
    int Rop2() const;
    std::function<void(TPen &)> OnChange;

private:
    void Changed();
    TColor fColor = clBlack;
    int fWidth = 1;
    TPenStyle fStyle = psSolid;
    TPenMode fMode = pmCopy;
};

class TBrush {
public:
    TColor Color() const { return fColor; }
    void SetColor(TColor color);
    TBrushStyle Style() const { return fStyle; }
    void SetStyle(TBrushStyle style);
    void Assign(const TBrush &source);
    TLogBrush ToLogBrush() const;
    std::function<void(TBrush &)> OnChange;

private:
    void Changed();
    TColor fColor = clWhite;
    TBrushStyle fStyle = bsSolid;
};

class TCanvas {
public:
    TCanvas();
    explicit TCanvas(HDC dc);
    virtual ~TCanvas();
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    // The DC, asked for first when there is none yet (window canvases).
    HDC Handle();
    void SetHandle(HDC dc);
    bool HandleAllocated() const { return fHandle != nullptr; }

    TFont &Font() { return fFont; }
    TPen &Pen() { return fPen; }
    TBrush &Brush() { return fBrush; }
    void SetFont(const TFont &font) { fFont.Assign(font); }
    std::uint32_t CopyMode() const { return fCopyMode; }
    void SetCopyMode(std::uint32_t rop) { fCopyMode = rop; }

    TPoint PenPos();
    void SetPenPos(TPoint p);
    TColor Pixel(int x, int y);
    void SetPixel(int x, int y, TColor color);
    // The clip box in logical units.
    TRect ClipRect();

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect &r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(int left, int top, int right, int bottom, int width, int height);
    void Ellipse(int left, int top, int right, int bottom);
    void Ellipse(const TRect &r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    void Polygon(std::span<const TPoint> points);
    void Polyline(std::span<const TPoint> points);
    void FillRect(const TRect &r);
    void FrameRect(const TRect &r);
    void DrawFocusRect(const TRect &r);

    void TextOut(int x, int y, const QString &text);
    // Text at (x, y) clipped to r; the brush, unless clear, fills r.
    void TextRect(const TRect &r, int x, int y, const QString &text);
    // DrawText with the given DT_ flags (DT_CALCRECT updates r).
    int TextRect(TRect &r, const QString &text, unsigned format);
    TSize TextExtent(const QString &text);
    int TextWidth(const QString &text) { return TextExtent(text).cx; }
    int TextHeight(const QString &text) { return TextExtent(text).cy; }

    void Draw(int x, int y, const TGraphic &graphic);
    void Draw(int x, int y, const TGraphic &graphic, int opacity);
    void StretchDraw(const TRect &r, const TGraphic &graphic);
    void CopyRect(const TRect &dest, TCanvas &source, const TRect &sourceRect);

    // Locking keeps other threads off the canvas; drawing here is main-thread only, so
    // it only counts.
    void Lock() { ++fLockCount; }
    void Unlock() { --fLockCount; }
    int LockCount() const { return fLockCount; }
    // Forgets what was pushed into the DC, so the next drawing pushes it again.
    void Refresh();

protected:
    // Called when Handle is asked for and there is none.
    virtual void CreateHandle() {}

private:
    HDC Ready(bool font, bool pen, bool brush);

    HDC fHandle = nullptr;
    TFont fFont;
    TPen fPen;
    TBrush fBrush;
    bool fFontValid = false;
    bool fPenValid = false;
    bool fBrushValid = false;
    std::uint32_t fCopyMode = SRCCOPY;
    int fLockCount = 0;
};

} // namespace vcl
