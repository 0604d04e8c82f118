/*
 * Hands dropped files to a window and keeps them readable while it handles them.
 * DeliverDroppedFiles stores the drop in gDrops, sends its address as the message's handle and
 * finishes it afterwards; the query functions answer for handles still in that list.
 */
#include "platform/vcl/ShellAPI.h"

#include "platform/vcl/WindowSystem.h"

#include <memory>
#include <vector>

namespace vcl {

struct TDropFiles {
    QStringList files;
    TPoint point;
};

namespace {

// Drops not yet finished; a handle not listed here is answered with nothing.
std::vector<std::unique_ptr<TDropFiles>> gDrops;

// Compares addresses without following the handle, so a handle whose drop is already freed can be
// passed in.
TDropFiles *Live(HDROP drop)
{
    for (const auto &d : gDrops)
        if (d.get() == drop)
            return drop;
    return nullptr;
}

} // namespace

void DragAcceptFiles(HWND window, bool accept)
{
    TWinControl *c = FindControl(window);
    if (!c)
        return;
    const DWORD ex = c->Params().ExStyle;
    c->SetWindowStyles(c->Params().Style, accept ? ex | WS_EX_ACCEPTFILES : ex & ~DWORD(WS_EX_ACCEPTFILES));
}

UINT DragQueryFile(HDROP drop, UINT index, QString *file)
{
    const TDropFiles *d = Live(drop);
    if (!d)
        return 0;
    if (index == 0xFFFFFFFFu)
        return UINT(d->files.size());
    if (index >= UINT(d->files.size()))
        return 0;
    if (file)
        *file = d->files[int(index)];
    return UINT(d->files[int(index)].size());
}

bool DragQueryPoint(HDROP drop, TPoint *point)
{
    const TDropFiles *d = Live(drop);
    if (!d || !point)
        return false;
    *point = d->point;
    return true;
}

void DragFinish(HDROP drop)
{
    std::erase_if(gDrops, [drop](const auto &d) { return d.get() == drop; });
}

void DeliverDroppedFiles(TWinControl *window, const QStringList &files, TPoint clientPoint)
{
    if (!window || files.isEmpty() || !(window->Params().ExStyle & WS_EX_ACCEPTFILES))
        return;
    gDrops.push_back(std::make_unique<TDropFiles>(TDropFiles{files, clientPoint}));
    const HDROP drop = gDrops.back().get();
    // The destructor ends the drop even when the handler throws. If the handler has called
    // DragFinish itself, this second call finds nothing to erase.
    struct Finish {
        HDROP d;
        ~Finish() { DragFinish(d); }
    } finish{drop};
    TMessage m{WM_DROPFILES, WPARAM(drop), 0, 0};
    window->MainWndProc(m);
}

} // namespace vcl
