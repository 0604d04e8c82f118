// `TNodeTree` in fmEnclose: instead of tree lines, every expanded folder encloses itself and
// its visible descendants in one rounded frame, built row by row from four shapes (a whole
// frame, an open top, sides, a closed bottom); a collapsed folder is one whole frame.
#include "richcontrols/Didar.ZELControls.h"

#include "controls/GDIPUtils.h"
#include "platform/vcl/DC.h"
#include "richcontrols/Didar.Utils.h"

#include <algorithm>

using namespace vcl;

namespace {

enum TEncloseShape : std::uint8_t { esWhole = 7, esOpenTop = 1, esClosedBottom = 2, esSides = 4 };

// One row's frames, innermost first: only the first shape drawn is filled.
class TEnclosePainter {
public:
    TEnclosePainter(HDC dc, const TRect &row, int radius, TColor pen, TColor fill)
        : fGraphics(dc), fRow(row), fR(radius), fPen(ColorToARGB(pen, 255), 1.0f), fFill(fill)
    {
        fGraphics.SetSmoothingMode(SmoothingModeAntiAlias);
    }
    bool Drawn() const { return fFilled; }

    // left and right: the frame's sides; top and bottom: the part of the row it covers.
    void Draw(TEncloseShape shape, float left, float right, float top, float bottom)
    {
        const bool filledBefore = fFilled;
        const float d = 2.0f * float(fR);
        // The outermost pixels of the frame: a one-pixel pen on integer coordinates covers
        // one pixel.
        const float l = left, r = right - 1;
        const float t = top, b = bottom - 1;
        auto fillPath = [&](TGPRoundCorners corners) {
            if (filledBefore || fFill == clNone)
                return;
            auto path = CreateRoundRectPathF({left, top, right - left, bottom - top}, float(fR), corners);
            TGPSolidBrush brush(ColorToARGB(fFill, 255));
            fGraphics.FillPath(brush, *path);
        };
        switch (shape) {
        case esWhole: {
            fillPath(AllRoundCorners());
            auto path = CreateRoundRectPathF({l, t, r - l, b - t}, float(fR), AllRoundCorners());
            fGraphics.DrawPath(fPen, *path);
            break;
        }
        case esOpenTop:
            fillPath(TGPRoundCorners(rcTopLeft | rcTopRight));
            fGraphics.DrawLine(fPen, l, t + fR, l, b);
            fGraphics.DrawLine(fPen, r, t + fR, r, b);
            fGraphics.DrawLine(fPen, l + fR, t, r - fR, t);
            fGraphics.DrawArc(fPen, {l, t, d, d}, 180, 90);
            if (!filledBefore)
                fGraphics.DrawArc(fPen, {r - d, t, d, d}, 270, 90);
            break;
        case esClosedBottom:
            fillPath(TGPRoundCorners(rcBottomLeft | rcBottomRight));
            fGraphics.DrawLine(fPen, l, t, l, b - fR);
            fGraphics.DrawLine(fPen, r, t, r, b - fR);
            fGraphics.DrawLine(fPen, l + fR, b, r - fR, b);
            fGraphics.DrawArc(fPen, {l, b - d, d, d}, 90, 90);
            if (!filledBefore)
                fGraphics.DrawArc(fPen, {r - d, b - d, d, d}, 0, 90);
            break;
        case esSides:
            if (!filledBefore && fFill != clNone) {
                TGPSolidBrush brush(ColorToARGB(fFill, 255));
                fGraphics.FillRectangle(brush, left, top, right - left, bottom - top);
            }
            fGraphics.DrawLine(fPen, l, t, l, b);
            fGraphics.DrawLine(fPen, r, t, r, b);
            break;
        }
        fFilled = true;
    }

private:
    TGPGraphics fGraphics;
    TRect fRow;
    int fR;
    TGPPen fPen;
    TColor fFill;
    bool fFilled = false;
};

} // namespace

void TNodeTree::PaintFolderLines(TNodeItem *item, const TRect &rowRect, int parts)
{
    // The indent, folder and check columns as without frames; the content area follows.
    PaintItemPadding(item, rowRect, parts & (64 | 128 | 256));
    if (!(parts & 512))
        return;
    TRect r = rowRect;
    r.Offset(-fLeftPos, 0);
    const int contentLeft = r.Left + (item->Level() + (fFolders ? 1 : 0)) * fFolderWidth + (fCheckboxes ? fCheckboxWidth : 0);
    const TRect content{contentLeft, r.Top, rowRect.Right, r.Bottom};
    if (content.IsEmpty())
        return;
    const bool current = item->Index() == fItemIndex;
    const TColor fill = current ? SelectionColors(item).second : RowColor(item);
    FillBackground(content, item);

    HDC dc = Canvas().Handle();
    const int radius = ScaleToDpi(fEncloseRadius);
    const int m = std::clamp(ScaleToDpi(fEncloseMargin), 0, r.Height() / 2);
    const float right = float(r.Right - m);
    const float top = float(r.Top), bottom = float(r.Bottom);
    auto frameLeft = [&](int level) { return r.Left + level * fFolderWidth + m; };
    TEnclosePainter painter(dc, r, radius, fFolderLineColor, fill);

    // The item's own frame.
    if (item->Enclose() && item->Folder()) {
        const float left = float(frameLeft(item->Level()));
        if (item->Expanded() && item->HasChild())
            painter.Draw(esOpenTop, left, right, top + m, bottom);
        else
            painter.Draw(esWhole, left, right, top + m, bottom - m);
    }
    if (item->Expanded() && item->BaseLine() && (item->Next() || item->HasChild())) {
        int left = frameLeft(item->Level());
        if (!item->Folder())
            left -= fFolderWidth;
        FillBoundsColor(dc, left, r.Bottom - 1, int(right) - left, 1, COLORREF(ColorToRGB(fGridColor)));
    }

    // The frames of the ancestors pass this row, or end on it.
    const TNodeItem *next = ItemAtYPos(item->Top() + item->Height());
    int bottomMargin = m;
    for (const TNodeItem *a = item->Parent(); a; a = a->Parent()) {
        const int left = frameLeft(a->Level());
        if (left < r.Left)
            break;
        if (!a->Enclose())
            continue;
        const bool inside = next && next->Index() <= a->Index() + a->TotalChildren();
        if (inside)
            painter.Draw(esSides, float(left), right, top, item->BaseLine() ? bottom - 1 : bottom);
        else {
            painter.Draw(esClosedBottom, float(left), right, top, bottom - bottomMargin);
            // The frames further out close on the row's own bottom.
            bottomMargin = 0;
        }
    }

    if (current && !painter.Drawn()) {
        const TRect sel = Bounds(r.Left + m, r.Top, r.Width() - 2 * m, r.Height() - (item->BaseLine() ? 2 : 0));
        if (fill != clNone)
            FillBoundsColor(dc, sel.Left, sel.Top, sel.Width(), sel.Height(), COLORREF(ColorToRGB(fill)));
        FrameRectColor(dc, sel.Left, sel.Top, sel.Width(), sel.Height(), COLORREF(ColorToRGB(fFolderLineColor)));
    }
}
