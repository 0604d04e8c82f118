#pragma once
// Files dropped from the desktop: a window that called DragAcceptFiles gets WM_DROPFILES
// with a drop handle (WParam) naming the files and the point of the drop.
#include "platform/vcl/Controls.h"

#include <QStringList>

namespace vcl {

struct TDropFiles;
using HDROP = TDropFiles *;

void DragAcceptFiles(HWND window, bool accept);
// With index 0xFFFFFFFF: the number of files. Otherwise the length of the file's name,
// stored in `file` when given; 0 for an index past the end or a drop already finished.
UINT DragQueryFile(HDROP drop, UINT index, QString *file);
// The point of the drop in the window's client coordinates; true when it fell in the
// client area.
bool DragQueryPoint(HDROP drop, TPoint *point);
// Frees the drop; the layer also frees it once WM_DROPFILES has been handled.
void DragFinish(HDROP drop);

// For the back end: files dropped at `clientPoint` of `window`.
void DeliverDroppedFiles(TWinControl *window, const QStringList &files, TPoint clientPoint);

} // namespace vcl
