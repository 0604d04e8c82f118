#include "richcontrols/Didar.ZELHint.h"

#include "richcontrols/Didar.Utils.h"

#include <algorithm>

using namespace vcl;

TRichContent &THintWindowData::Reset(const TSVGIconImageCollection *aImageList)
{
    Content = std::make_unique<TRichContent>();
    Images = aImageList;
    return *Content;
}

TZELHintWindow::TZELHintWindow(rtl::TComponent *aOwner) : THintWindow(aOwner)
{
    SetColor(clInfoBk);
}

TRect TZELHintWindow::CalcHintRect(int maxWidth, const QString &aHint, void *aData)
{
    const auto *data = static_cast<const THintWindowData *>(aData);
    pContent = data ? data->Content.get() : nullptr;
    pImages = data ? data->Images : nullptr;
    if (pContent) {
        Canvas().SetFont(Font());
        // The screen's width is the limit, whatever the manager offers.
        const TSize size = pContent->CalcSize(Canvas(), Rect(0, 0, Screen().Width(), ScaleToDpi(16)), pImages);
        return Rect(0, 0, size.cx + ScaleToDpi(8), size.cy + ScaleToDpi(8));
    }
    // A plain text keeps the size it needs: a fixed 40 x 20 box would cut longer texts.
    TRect r = THintWindow::CalcHintRect(maxWidth, aHint, nullptr);
    r.Right = std::max(r.Right, ScaleToDpi(40));
    r.Bottom = std::max(r.Bottom, ScaleToDpi(20));
    return r;
}

void TZELHintWindow::Paint()
{
    if (!pContent) {
        THintWindow::Paint();
        return;
    }
    TCanvas &c = Canvas();
    // The colour the hint asked for (the hint manager gives it to the window).
    c.Brush().SetColor(Color());
    c.FillRect(ClientRect());
    c.SetFont(Font());
    c.Font().SetColor(Screen().HintFont().Color());
    pContent->Paint(c, ClientRect(), pImages, QString(), nullptr, nullptr, 0, {});
}
