#pragma once
// Helpers shared by the standard controls' setters and painting; not part of any unit's
// contract.
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Controls.h"

namespace vcl::detail {

// Stores a changed value; false when it was already there.
template <class T> bool Store(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// The setter of a value that only the painting shows.
template <class T> void StoreAndRepaint(TControl &control, T &field, const T &value)
{
    if (Store(field, value))
        control.Invalidate();
}

inline void FillSolid(TCanvas &canvas, const TRect &r, TColor color)
{
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(color);
    canvas.FillRect(r);
}

// The text colour a control paints with: grey when it or a parent is disabled.
inline TColor PaintedTextColor(const TControl &control)
{
    return control.IsEnabledChain() ? control.Font().Color() : clGrayText;
}

// The check mark inside a box, in the current pen.
inline void DrawCheckMark(TCanvas &canvas, const TRect &box)
{
    const TPoint tick[] = {{box.Left + box.Width() / 5, box.Top + box.Height() / 2},
                           {box.Left + box.Width() * 2 / 5, box.Top + box.Height() * 3 / 4},
                           {box.Right - box.Width() / 5, box.Top + box.Height() / 4}};
    canvas.Polyline(tick);
}

} // namespace vcl::detail
