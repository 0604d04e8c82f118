#pragma once
// `TZELTreeView`: the tree-shaped node tree, with items added by text, by markup or in the
// order its `InlineSort` gives. Main thread only.
#include "platform/rtl/Format.h"
#include "platform/vcl/FormReader.h"
#include "richcontrols/Didar.ZELControls.h"

#include <functional>
#include <initializer_list>

// Negative or zero: `a` goes before `b`.
using TNodeInlineSort = std::function<int(TNodeItem *a, TNodeItem *b)>;

class TZELTreeView : public TNodeTree, public vcl::IDefineProperties {
public:
    explicit TZELTreeView(rtl::TComponent *owner = nullptr);
    ~TZELTreeView() override;

    // A new empty item appended at the top level, or as aParent's last child.
    TNodeItem *AddNode() { return AddChildNode(nullptr); }
    TNodeItem *AddNode(TNodeItem *aParent) { return AddChildNode(aParent); }
    // A new item holding txt as plain text and aData, placed among the top-level items
    // (or aParent's children) before the first one InlineSort does not put before it;
    // appended without InlineSort.
    TNodeItem *AddNode(const QString &txt, void *aData) { return AddNode(nullptr, txt, aData); }
    TNodeItem *AddNode(TNodeItem *aParent, const QString &txt, void *aData);
    TNodeItem *AddNode(const QString &fmt, std::initializer_list<rtl::TFormatArg> args);
    // aValue (a new item when null) just before aNode, as its sibling.
    TNodeItem *InsNode(TNodeItem *aNode, TNodeItem *aValue) { return InsertBeforeNode(aNode, aValue); }
    // A new item appended whose content is read from aContent as markup.
    TNodeItem *AddContent(const QString &aContent) { return AddContent(nullptr, aContent); }
    TNodeItem *AddContent(TNodeItem *aParent, const QString &aContent);

    TNodeInlineSort InlineSort;

    // Whether a form file holds the published property `name` (any case): it differs from
    // its stream default. A property without a default (events, objects, unknown names)
    // is held.
    bool IsPropertyStored(QStringView name) const;
    // Window-system properties of the other platform (bevels, 3-D look, bidirectional
    // mode, drag settings and events, dropped files, popup menu, constrained resizing)
    // are read and have no effect here.
    void DefineProperties(vcl::TFiler &filer) override;
};

// Publishes the tree view's properties to form files (once).
void RegisterZELTreeViewClasses();
