#pragma once
// Device contexts with GDI's state and pixel rules, drawn through QPainter.
//
// A TDC keeps what a GDI device context keeps (colours, background mode, selected pen,
// brush and font, clip region, origins, current position, a stack of saved states) and
// reaches its pixels through one seam: BeginPaint gives a painter in device pixels, or
// none when the DC cannot draw now (a window outside its paint event), in which case
// the DC reports what it would have touched so that it can be painted later.
// TMemoryDC draws on a selected QImage (32-bit premultiplied) at any time.
//
// The free functions keep the GDI names and argument orders so that drawing code reads
// as it was written. Coordinates are logical (before the origins) unless said; regions
// given to the clip functions are in device pixels, as in GDI. Rectangles exclude their
// right and bottom edges; lines exclude their end point.
#include "platform/vcl/Colors.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Geometry.h"
#include "platform/vcl/Region.h"
#include "platform/vcl/TextMetrics.h"

#include <QImage>
#include <QStringView>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QPainter;

namespace vcl {

// 0x00BBGGRR; system colours given here are resolved through the palette.
using COLORREF = std::uint32_t;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : int { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5, PS_INSIDEFRAME = 6 };
enum : int { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2 };
enum : int { HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5 };
enum : int { R2_BLACK = 1, R2_NOT = 6, R2_XORPEN = 7, R2_NOTXORPEN = 10, R2_NOP = 11, R2_COPYPEN = 13, R2_WHITE = 16 };
enum : int { ALTERNATE = 1, WINDING = 2 };
enum : unsigned { ETO_OPAQUE = 2, ETO_CLIPPED = 4 };
enum : unsigned { TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24 };
enum : std::uint32_t {
    SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
    PATCOPY = 0x00F00021, DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062,
};
enum : std::uint8_t { AC_SRC_OVER = 0, AC_SRC_ALPHA = 1 };
enum : unsigned {
    BDR_RAISEDOUTER = 1, BDR_SUNKENOUTER = 2, BDR_RAISEDINNER = 4, BDR_SUNKENINNER = 8,
    EDGE_RAISED = 5, EDGE_SUNKEN = 10, EDGE_ETCHED = 6, EDGE_BUMP = 9,
};
enum : unsigned {
    BF_LEFT = 1, BF_TOP = 2, BF_RIGHT = 4, BF_BOTTOM = 8, BF_RECT = 15, BF_MIDDLE = 0x800, BF_SOFT = 0x1000,
    BF_ADJUST = 0x2000, BF_FLAT = 0x4000, BF_MONO = 0x8000,
};

struct BLENDFUNCTION {
    std::uint8_t BlendOp = AC_SRC_OVER;
    std::uint8_t BlendFlags = 0;
    std::uint8_t SourceConstantAlpha = 255;
    std::uint8_t AlphaFormat = 0; // AC_SRC_ALPHA: the source's own (premultiplied) alpha counts
};

struct TLogPen {
    int Style = PS_SOLID;
    int Width = 1; // 0 draws as 1
    COLORREF Color = 0;
    friend bool operator==(const TLogPen &, const TLogPen &) = default;
};

struct TLogBrush {
    int Style = BS_SOLID;
    COLORREF Color = 0xFFFFFF;
    int Hatch = HS_HORIZONTAL;
    friend bool operator==(const TLogBrush &, const TLogBrush &) = default;
};

inline TLogBrush SolidBrush(COLORREF color) { return {BS_SOLID, color, 0}; }
inline TLogBrush GetSysColorBrush(int index) { return SolidBrush(COLORREF(GetSysColor(index))); }
inline TLogPen SolidPen(COLORREF color, int width = 1) { return {PS_SOLID, width, color}; }

struct TDCState {
    COLORREF TextColor = 0x000000;
    COLORREF BkColor = 0xFFFFFF;
    int BkMode = OPAQUE;
    unsigned TextAlign = TA_LEFT | TA_TOP;
    int Rop2 = R2_COPYPEN;
    int PolyFillMode = ALTERNATE;
    TLogPen Pen;
    TLogBrush Brush;
    TFont Font;
    TPoint PenPos;
    TPoint ViewportOrg;
    TPoint WindowOrg;
    std::optional<TRegion> Clip; // device pixels; none: everything the device has
};

class TDC {
public:
    TDC() = default;
    virtual ~TDC() = default;
    TDC(const TDC &) = delete;
    TDC &operator=(const TDC &) = delete;

    TDCState &State() { return fState; }
    const TDCState &State() const { return fState; }

    // The device's own rectangle in device pixels.
    virtual TRect DeviceBounds() const = 0;
    // Readable and writable pixels, when the DC has a surface (memory DCs).
    virtual QImage *Surface() { return nullptr; }

    TPoint ToDevice(TPoint p) const;
    TRect ToDevice(const TRect &r) const;
    TPoint ToLogical(TPoint p) const;
    // The clip in device pixels, bounded by the device.
    QRegion EffectiveClip() const;

    // What a drawing call promises about itself, so that the painter's clip is set only
    // when it changes: phInsideArea, it never leaves `area` (the clip need not narrow to
    // it); phKeepsClip, it leaves the painter's clip as it found it.
    enum : unsigned { phInsideArea = 1, phKeepsClip = 2 };

    // Runs draw on a painter clipped to the DC and to area (device pixels). Returns false
    // when nothing could be drawn; the area the DC would have drawn then goes to Undrawn.
    template <class F> bool Paint(const QRect &area, F &&draw, unsigned hints = 0);

    // Moves the device's pixels in `area` by (dx, dy) where the device keeps pixels;
    // false when it cannot (the caller then repaints).
    virtual bool ScrollPixels(const QRect &area, int dx, int dy);

    int SaveState();
    bool RestoreState(int index);
    int SavedCount() const { return int(fSaved.size()); }

protected:
    // A painter whose coordinates are the device's pixels (no transform of its own), or
    // null when the DC cannot draw now. Paint sets its pen, brush and modes each time and
    // its clip when it differs from the one it has, so DCs can share one painter (a
    // window's paint event); a painter that began anew is announced by ForgetPainterClip.
    virtual QPainter *BeginPaint() = 0;
    virtual void EndPaint(QPainter *painter) = 0;
    // What would have been drawn, in device pixels and within the clip, when BeginPaint
    // gave no painter: a window invalidates it.
    virtual void Undrawn(const QRegion &deviceArea) {}
    // True when the painter is this DC's alone and draws on its device only: a clip that is
    // the whole device is then left off (a rectangle clip costs every span).
    virtual bool OwnsPainter() const { return false; }

private:
    // A painter ready for drawing within area, or null (nothing to draw, or no painter).
    QPainter *BeginClipped(const QRect &area, unsigned hints);
    void EndClipped(QPainter *painter, unsigned hints);

    // The effective clip, worked out again only when the clip or the device changed.
    struct TClipCache {
        bool Valid = false;
        std::optional<TRegion> Source;
        TRect Bounds;
        bool IsRect = false;
        bool WholeDevice = false; // IsRect and Rect is the whole device
        QRect Rect;
        QRegion Region;
    };
    const TClipCache &Clip() const;

    TDCState fState;
    mutable TClipCache fClip;
    std::vector<TDCState> fSaved;
};

using HDC = TDC *;

// A DC over a QImage that it does not own (the bitmap "selected" into it).
class TMemoryDC : public TDC {
public:
    TMemoryDC();
    explicit TMemoryDC(QImage *bitmap);
    ~TMemoryDC() override;

    // Returns the previously selected bitmap.
    QImage *SelectBitmap(QImage *bitmap);
    QImage *Bitmap() const { return fBitmap; }

    TRect DeviceBounds() const override;
    QImage *Surface() override { return fBitmap; }

protected:
    QPainter *BeginPaint() override;
    void EndPaint(QPainter *painter) override;
    bool OwnsPainter() const override { return true; }

private:
    bool ViewsBitmap(const uchar *bits) const;
    void EndView();

    QImage *fBitmap = nullptr;
    // The painter draws on fView, a second image over the bitmap's pixels, and stays open
    // between drawings while fView still is the bitmap's memory; the bitmap itself is never
    // being painted, so its owner may copy, write, replace or paint it at any time.
    QImage fView;
    std::unique_ptr<QPainter> fPainter;
};

// An information context: it measures text in its selected font and draws nothing (what
// the screen's DC is used for when no window paints: font heights, text extents).
class TInfoDC : public TDC {
public:
    TRect DeviceBounds() const override { return {}; }

protected:
    QPainter *BeginPaint() override { return nullptr; }
    void EndPaint(QPainter *) override {}
};

std::unique_ptr<TMemoryDC> CreateCompatibleDC(HDC dc);
// A 32-bit premultiplied bitmap of that size, all words zero (transparent black).
QImage CreateBitmap32(int width, int height);

// State.
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
unsigned SetTextAlign(HDC dc, unsigned align);
int SetROP2(HDC dc, int rop2);
int SetPolyFillMode(HDC dc, int mode);
// The Select functions return what was selected before.
TLogPen SelectPen(HDC dc, const TLogPen &pen);
TLogBrush SelectBrush(HDC dc, const TLogBrush &brush);
TFont SelectFont(HDC dc, const TFont &font);
int SaveDC(HDC dc);
// index > 0: back to the state that SaveDC numbered so; index < 0: relative to the top.
bool RestoreDC(HDC dc, int index);

// Origins.
bool SetViewportOrgEx(HDC dc, int x, int y, TPoint *previous = nullptr);
bool GetViewportOrgEx(HDC dc, TPoint *origin);
bool OffsetViewportOrgEx(HDC dc, int dx, int dy, TPoint *previous = nullptr);
bool SetWindowOrgEx(HDC dc, int x, int y, TPoint *previous = nullptr);
bool GetWindowOrgEx(HDC dc, TPoint *origin);
// Moves what is drawn by (dx, dy), as the controls do for their children.
void MoveWindowOrg(HDC dc, int dx, int dy);
bool LPtoDP(HDC dc, std::span<TPoint> points);
bool DPtoLP(HDC dc, std::span<TPoint> points);

// Clipping. SelectClipRgn with null removes the clip.
int SelectClipRgn(HDC dc, const TRegion *region);
int ExtSelectClipRgn(HDC dc, const TRegion *region, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
// The clip's bounding box in logical units; NULLREGION when nothing can be drawn.
int GetClipBox(HDC dc, TRect *box);
// 1 and the clip (device pixels) when there is one, 0 when none.
int GetClipRgn(HDC dc, TRegion &region);
bool PtVisible(HDC dc, int x, int y);

// Fills and frames.
int FillRect(HDC dc, const TRect &rect, const TLogBrush &brush);
int FrameRect(HDC dc, const TRect &rect, const TLogBrush &brush);
bool InvertRect(HDC dc, const TRect &rect);
// Alternate pixels of the one-pixel frame inverted: drawn twice, it is gone.
bool DrawFocusRect(HDC dc, const TRect &rect);
bool FillRgn(HDC dc, const TRegion &region, const TLogBrush &brush);
bool PatBlt(HDC dc, int x, int y, int width, int height, std::uint32_t rop);
// 3D borders in the palette's colours; BF_ADJUST shrinks rect by what was drawn.
bool DrawEdge(HDC dc, TRect &rect, unsigned edge, unsigned flags);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);

// Shapes with the selected pen (outline) and brush (inside).
bool Rectangle(HDC dc, int left, int top, int right, int bottom);
bool RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
bool Ellipse(HDC dc, int left, int top, int right, int bottom);
bool Polygon(HDC dc, std::span<const TPoint> points);
bool Polyline(HDC dc, std::span<const TPoint> points);
bool MoveToEx(HDC dc, int x, int y, TPoint *previous = nullptr);
bool LineTo(HDC dc, int x, int y);

// Text in the selected font, colour and background mode. dx, when given, holds the
// advance of each character.
bool ExtTextOutW(HDC dc, int x, int y, unsigned options, const TRect *rect, QStringView text,
                 const int *dx = nullptr);
bool TextOutW(HDC dc, int x, int y, QStringView text);
bool GetTextExtentPoint32W(HDC dc, QStringView text, TSize *size);
// How many characters fit in maxExtent (when fit is given) and the cumulative extents.
bool GetTextExtentExPointW(HDC dc, QStringView text, int maxExtent, int *fit, int *extents, TSize *size);
bool GetTextMetricsW(HDC dc, TTextMetric *metric);

// Moves the pixels of scroll (all the device when null) by (dx, dy), within clip when
// given; what was uncovered goes to update (logical units) and updateRegion (device).
bool ScrollDC(HDC dc, int dx, int dy, const TRect *scroll, const TRect *clip, TRegion *updateRegion, TRect *update);

// Copies. Sources without readable pixels fail.
bool BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, std::uint32_t rop);
bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                std::uint32_t rop);
bool AlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                BLENDFUNCTION blend);
// Draws an image (premultiplied) at device-independent logical coordinates, blended.
bool DrawImage(HDC dest, const TRect &destRect, const QImage &image, const QRect &sourceRect, int opacity = 255);

// ---------------------------------------------------------------------------------------

// Clip and plain GDI rendering (aliased, source-over) on a fresh painter.
void PreparePainter(QPainter &painter, const QRegion &clip);
// The painter began or ended, or its clip was changed behind the DCs' back: the clip it
// has is no longer known (window back ends call it around each paint event).
void ForgetPainterClip(const QPainter *painter);
// The area uncovered when area moves by (dx, dy) within itself.
QRegion UncoveredBand(const QRect &area, int dx, int dy);

template <class F> bool TDC::Paint(const QRect &area, F &&draw, unsigned hints)
{
    QPainter *painter = BeginClipped(area, hints);
    if (!painter)
        return false;
    struct End {
        TDC *dc;
        QPainter *p;
        unsigned hints;
        ~End() { dc->EndClipped(p, hints); }
    } end{this, painter, hints};
    draw(*painter);
    return true;
}

} // namespace vcl
