#include "richcontrols/Didar.ZELTreeView.h"

#include <memory>

TZELTreeView::TZELTreeView(rtl::TComponent *owner) : TNodeTree(owner) { SetScrollBars(ssVertical); }

TZELTreeView::~TZELTreeView() = default;

TNodeItem *TZELTreeView::AddNode(TNodeItem *aParent, const QString &txt, void *aData)
{
    auto item = std::make_unique<TNodeItem>();
    item->Content().Text(txt);
    item->SetData(aData);
    if (InlineSort) {
        TNodeItem *sibling = aParent ? aParent->FirstChild() : Items(0);
        for (; sibling; sibling = sibling->Next())
            if (InlineSort(item.get(), sibling) <= 0)
                return InsNode(sibling, item.release());
    }
    return AddChildNode(aParent, item.release());
}

TNodeItem *TZELTreeView::AddNode(const QString &fmt, std::initializer_list<rtl::TFormatArg> args)
{
    return AddNode(rtl::Format(fmt, args), nullptr);
}

TNodeItem *TZELTreeView::AddContent(TNodeItem *aParent, const QString &aContent)
{
    TNodeItem *item = AddChildNode(aParent);
    item->Content().SetHtmlText(aContent);
    return item;
}
