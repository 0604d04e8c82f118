/*
 * Builds items for the node tree and describes the control to the form-file system. The adding
 * calls end in the base tree's AddChildNode or InsertBeforeNode, and InlineSort is consulted only
 * by those that take plain text. For form files, RegisterZELTreeViewClasses publishes names with
 * their getters and setters, IsPropertyStored decides by the kStored table whether a value is
 * worth writing, and DefineProperties lists names to be read and dropped. These parts are tied
 * together by the property names alone, so a name must be the same, apart from case, in the
 * publication and in the table.
 */
#include "richcontrols/Didar.ZELTreeView.h"

#include "richcontrols/Didar.ZELControls.ActionBar.h"

#include <memory>

TZELTreeView::TZELTreeView(rtl::TComponent *owner) : TNodeTree(owner) { SetScrollBars(ssVertical); }

TZELTreeView::~TZELTreeView() = default;

// Without a sort, or when no sibling qualifies, the item is appended. With one, the siblings are
// walked from the first, so the result is in order only if they already were. With siblings 10,
// 20, 30 and a numeric sort, a new 20 gives 10 against the first and 0 against the second, and
// lands before the existing 20: among equals the newest comes first.
TNodeItem *TZELTreeView::AddNode(TNodeItem *aParent, const QString &txt, void *aData)
{
    // The item stays owned here while InlineSort runs, so an exception from the sort frees it.
    // Ownership passes to the tree only at release().
    auto item = std::make_unique<TNodeItem>();
    // Text and data are set before the comparisons because InlineSort may read them. The item is
    // not in the tree yet, so a sort function must not count on its parent or its neighbours.
    item->Content().Text(txt);
    item->SetData(aData);
    if (InlineSort) {
        // Only the direct children of aParent, or the top-level items when it is null, are
        // compared; deeper items are never visited.
        TNodeItem *sibling = aParent ? aParent->FirstChild() : Items(0);
        for (; sibling; sibling = sibling->Next())
            if (InlineSort(item.get(), sibling) <= 0)
                return InsNode(sibling, item.release());
    }
    return AddChildNode(aParent, item.release());
}

TNodeItem *TZELTreeView::AddNode(const QString &fmt, std::initializer_list<rtl::TFormatArg> args)
{
    // Goes through the text overload, so the item lands at the top level, carries null data and is
    // placed by InlineSort when one is set.
    return AddNode(rtl::Format(fmt, args), nullptr);
}

TNodeItem *TZELTreeView::AddContent(TNodeItem *aParent, const QString &aContent)
{
    // Appended at once, before its content is read: InlineSort is not consulted here, even when it
    // is set.
    TNodeItem *item = AddChildNode(aParent);
    item->Content().SetHtmlText(aContent);
    return item;
}

// --- form files

namespace {

using TStoredTest = bool (*)(const TZELTreeView &);

// One row of the table IsPropertyStored searches. The test answers true when the value has to be
// written. RoundRadius, with default 0, is left out at 0 and written at 8. A property that is on
// by default has a negated test: Folders is written only when it is false. When a property's
// default changes, its row has to change with it.
struct TStoredEntry {
    // Compared without regard to case. The first matching row decides, so a second row of the same
    // name would have no effect.
    const char *Name;
    // A plain function pointer: the lambdas of the table capture nothing and convert to it, so a
    // row can use only the tree it is given.
    TStoredTest Stored;
};

// The stream defaults: the tree view's declared ones, else the fields' creation values.
const TStoredEntry kStored[] = {
    {"CaptionFont", [](const TZELTreeView &t) { return t.IsCaptionFontStored(); }},
    {"HeaderFont", [](const TZELTreeView &t) { return t.IsHeaderFontStored(); }},
    {"FooterFont", [](const TZELTreeView &t) { return t.IsFooterFontStored(); }},
    {"HeaderColor", [](const TZELTreeView &t) { return t.IsHeaderColorStored(); }},
    {"HeaderGridColor", [](const TZELTreeView &t) { return t.IsHeaderGridColorStored(); }},
    {"HeaderHeight", [](const TZELTreeView &t) { return t.IsHeaderHeightStored(); }},
    {"CheckboxWidth", [](const TZELTreeView &t) { return t.IsCheckboxWidthStored(); }},
    {"FolderWidth", [](const TZELTreeView &t) { return t.IsFolderWidthStored(); }},
    {"RowEvenColor", [](const TZELTreeView &t) { return t.IsRowEvenColorStored(); }},
    {"RowOddColor", [](const TZELTreeView &t) { return t.IsRowOddColorStored(); }},
    {"Columns", [](const TZELTreeView &t) { return t.IsColumnsStored(); }},
    {"CustomSettings", [](const TZELTreeView &t) { return t.IsCustomSettingsStored(); }},
    {"AutoBounds", [](const TZELTreeView &t) { return !t.AutoBounds().IsEmpty(); }},
    {"AutoBoundsMargin", [](const TZELTreeView &t) { return t.AutoBoundsMargin() != 4; }},
    {"AutoSize", [](const TZELTreeView &t) { return t.AutoSize(); }},
    // Declared 12632256 while the tree starts at 14078927: written unless changed to it.
    {"BorderColor", [](const TZELTreeView &t) { return t.BorderColor() != vcl::TColor(12632256); }},
    {"EncloseMargin", [](const TZELTreeView &t) { return t.EncloseMargin() != 1; }},
    {"EncloseRadius", [](const TZELTreeView &t) { return t.EncloseRadius() != 12; }},
    {"FolderMode", [](const TZELTreeView &t) { return t.FolderMode() != fmLine; }},
    {"ForceRepaint", [](const TZELTreeView &t) { return !t.ForceRepaint(); }},
    {"HotTrack", [](const TZELTreeView &t) { return !t.HotTrack(); }},
    {"KeepFocusEffect", [](const TZELTreeView &t) { return t.KeepFocusEffect(); }},
    {"AutoEdit", [](const TZELTreeView &t) { return t.AutoEdit(); }},
    {"GridLines", [](const TZELTreeView &t) { return t.GridLines() != glNone; }},
    {"CheckedColor", [](const TZELTreeView &t) { return t.CheckedColor() != vcl::clNone; }},
    {"GutterColor", [](const TZELTreeView &t) { return t.GutterColor() != vcl::clDefault; }},
    {"GutterWidth", [](const TZELTreeView &t) { return t.GutterWidth() != 0; }},
    {"FooterHeight", [](const TZELTreeView &t) { return t.FooterHeight() != 0; }},
    {"FooterColor", [](const TZELTreeView &t) { return t.FooterColor() != vcl::TColor(15464160); }},
    {"TabAction", [](const TZELTreeView &t) { return t.TabAction() != taDefault; }},
    {"AnchorHint", [](const TZELTreeView &t) { return !t.AnchorHint(); }},
    {"CaptionColor", [](const TZELTreeView &t) { return t.CaptionColor() != vcl::TColor(15592942); }},
    {"CaptionGridColor", [](const TZELTreeView &t) { return t.CaptionGridColor() != vcl::clNone; }},
    {"CaptionHeight", [](const TZELTreeView &t) { return t.CaptionHeight() != 0; }},
    {"CaptionStyle", [](const TZELTreeView &t) { return t.CaptionStyle() != csText; }},
    {"BorderStyle", [](const TZELTreeView &t) { return t.BorderStyle() != TNodeBorderStyle::bsSingle; }},
    {"Checkboxes", [](const TZELTreeView &t) { return t.Checkboxes(); }},
    {"Folders", [](const TZELTreeView &t) { return !t.Folders(); }},
    {"FolderGlyphStyle", [](const TZELTreeView &t) { return t.FolderGlyphStyle() != fgPlusMinus; }},
    {"FolderLineColor", [](const TZELTreeView &t) { return t.FolderLineColor() != vcl::TColor(12632256); }},
    {"FolderRootLine", [](const TZELTreeView &t) { return t.FolderRootLine(); }},
    {"DesignProperties", [](const TZELTreeView &t) { return t.DesignProperties(); }},
    {"HoverColor", [](const TZELTreeView &t) { return t.HoverColor() != vcl::clHighlight; }},
    {"PaddColor", [](const TZELTreeView &t) { return t.PaddColor() != vcl::clDefault; }},
    {"RoundRadius", [](const TZELTreeView &t) { return t.RoundRadius() != 0; }},
    {"RoundCorners", [](const TZELTreeView &t) { return t.RoundCorners() != AllRoundCorners(); }},
    {"GridColor", [](const TZELTreeView &t) { return t.GridColor() != vcl::TColor(15263976); }},
    {"SelBorder", [](const TZELTreeView &t) { return t.SelBorder() != vcl::clDefault; }},
    {"SelColor", [](const TZELTreeView &t) { return t.SelColor() != vcl::clDefault; }},
    {"SelTextColor", [](const TZELTreeView &t) { return t.SelTextColor() != vcl::TColor(16777215); }},
    {"SelFullRow", [](const TZELTreeView &t) { return t.SelFullRow(); }},
    {"SmoothExpand", [](const TZELTreeView &t) { return !t.SmoothExpand(); }},
    {"MultiSelect", [](const TZELTreeView &t) { return t.MultiSelect() != msNone; }},
    // Texts are held when not empty.
    {"CaptionIcon", [](const TZELTreeView &t) { return !t.CaptionIcon().isEmpty(); }},
    {"EmptyMsg", [](const TZELTreeView &t) { return !t.EmptyMsg().isEmpty(); }},
    {"FooterIcon", [](const TZELTreeView &t) { return !t.FooterIcon().isEmpty(); }},
    {"FooterText", [](const TZELTreeView &t) { return !t.FooterText().isEmpty(); }},
    {"HighlightText", [](const TZELTreeView &t) { return !t.HighlightText().isEmpty(); }},
    // References are held when set.
    {"Images", [](const TZELTreeView &t) { return t.Images() != nullptr; }},
    {"ActionBar", [](const TZELTreeView &t) { return t.ActionBar() != nullptr; }},
};

// Publishes an event field of the base tree under a name. The pointer to the member is captured by
// both lambdas and applied to the TZELTreeView at hand, so one template serves handlers of
// differing signatures. The getter returns a copy of the handler; the setter replaces the field's
// handler, and an empty one clears it.
template <class E> void PublishEvent(vcl::TPublish<TZELTreeView> &p, const char *name, E TNodeTree::*member)
{
    // Runs for each published event, so a handler type shared by several events is registered
    // several times.
    vcl::RegisterEventType<E>();
    p.Property<E>(name, [member](TZELTreeView &o) { return o.*member; },
                  [member](TZELTreeView &o, E e) { o.*member = std::move(e); });
}

// Publishes an object that is part of the tree, such as a font. The getter gives its address and
// there is no setter: the object can be changed in place through that pointer, but not exchanged
// for another. The parameter takes a non-const accessor returning a reference, which also picks
// the right overload where a const one exists beside it.
template <class P> void PublishObject(vcl::TPublish<TZELTreeView> &p, const char *name, P &(TNodeTree::*get)())
{
    p.Property<P *>(name, [get](TZELTreeView &o) { return &(o.*get)(); }, nullptr);
}

} // namespace

bool TZELTreeView::IsPropertyStored(QStringView name) const
{
    // A linear search through the table. For "footerheight" it finds the FooterHeight row, which
    // answers true as soon as the height is not 0.
    for (const TStoredEntry &e : kStored)
        if (name.compare(QLatin1String(e.Name), Qt::CaseInsensitive) == 0)
            return e.Stored(*this);
    // Answering true for a name without a row errs on the side of writing: a newly published
    // property whose row was forgotten is written needlessly, but its value is not lost.
    return true;
}

void TZELTreeView::DefineProperties(vcl::TFiler &filer)
{
    // None of these names is published by the registration below. One that gains a real meaning
    // here has to leave this list when it is published. The On... entries are events, dropped like
    // the others, so handlers named for them in a form are not connected.
    static const char *const kIgnored[] = {"BevelEdges",     "BiDiMode",  "Ctl3D",       "DragCursor",
                                           "DragKind",       "DragMode",  "PopupMenu",   "ParentCtl3D",
                                           "ParentBiDiMode", "OnDragDrop", "OnDragOver", "OnDropFiles",
                                           "OnConstrainedResize"};
    filer.IgnoreProperties(kIgnored);
}

void RegisterZELTreeViewClasses()
{
    // The flag is set before the work starts, so a call arriving while the registration is under
    // way also returns at once.
    static bool done = false;
    if (done)
        return;
    done = true;
    using namespace vcl;
    // The supporting classes and identifiers are registered ahead of the tree's own properties,
    // one of which, ActionBar, refers to a TZELActionBar.
    RegisterColumnClasses();
    RegisterNodeOptionClasses();
    RegisterZELActionBarClasses();
    RegisterNodeTreeIdents();

    using T = TZELTreeView;
    // The same class name is given to RegisterClass at the end; the two strings must stay equal
    // for the properties to belong to the registered class.
    TPublish<T> p("TZELTreeView");
    // Each entry ties a form-file name to a getter and a setter, so loaded values pass through the
    // same setters as values set in code. The names are part of the file format: renaming one cuts
    // off existing forms, and also detaches it from its kStored row, after which it would always
    // count as stored. Images, ActionBar and AutoSize use lambdas with the value type spelled out,
    // so their property type does not depend on how the accessors are declared.
    p.Property("AnchorHint", &T::AnchorHint, &T::SetAnchorHint)
        .Property("BorderStyle", &T::BorderStyle, &T::SetBorderStyle)
        .Property("BorderColor", &T::BorderColor, &T::SetBorderColor)
        .Property("CaptionColor", &T::CaptionColor, &T::SetCaptionColor)
        .Property("CaptionGridColor", &T::CaptionGridColor, &T::SetCaptionGridColor)
        .Property("CaptionIcon", &T::CaptionIcon, &T::SetCaptionIcon)
        .Property("CaptionHeight", &T::CaptionHeight, &T::SetCaptionHeight)
        .Property("CaptionStyle", &T::CaptionStyle, &T::SetCaptionStyle)
        .Property("DesignProperties", &T::DesignProperties, &T::SetDesignProperties)
        .Property("Checkboxes", &T::Checkboxes, &T::SetCheckboxes)
        .Property("CheckboxWidth", &T::CheckboxWidth, &T::SetCheckboxWidth)
        .Property("Folders", &T::Folders, &T::SetFolders)
        .Property("FolderGlyphStyle", &T::FolderGlyphStyle, &T::SetFolderGlyphStyle)
        .Property("FolderLineColor", &T::FolderLineColor, &T::SetFolderLineColor)
        .Property("FolderWidth", &T::FolderWidth, &T::SetFolderWidth)
        .Property("FolderRootLine", &T::FolderRootLine, &T::SetFolderRootLine)
        .Property("HighlightText", &T::HighlightText, &T::SetHighlightText)
        .Property<TSVGIconImageCollection *>("Images", [](T &t) { return t.Images(); },
                                             [](T &t, TSVGIconImageCollection *v) { t.SetImages(v); })
        .Property("RoundRadius", &T::RoundRadius, &T::SetRoundRadius)
        .Property("RoundCorners", &T::RoundCorners, &T::SetRoundCorners)
        .Property("GridColor", &T::GridColor, &T::SetGridColor)
        .Property("GridLines", &T::GridLines, &T::SetGridLines)
        .Property("HoverColor", &T::HoverColor, &T::SetHoverColor)
        .Property("PaddColor", &T::PaddColor, &T::SetPaddColor)
        .Property("SelBorder", &T::SelBorder, &T::SetSelBorder)
        .Property("SelColor", &T::SelColor, &T::SetSelColor)
        .Property("SelTextColor", &T::SelTextColor, &T::SetSelTextColor)
        .Property("SelFullRow", &T::SelFullRow, &T::SetSelFullRow)
        .Property("RowEvenColor", &T::RowEvenColor, &T::SetRowEvenColor)
        .Property("RowOddColor", &T::RowOddColor, &T::SetRowOddColor)
        .Property("SmoothExpand", &T::SmoothExpand, &T::SetSmoothExpand)
        .Property<TZELActionBar *>("ActionBar", [](T &t) { return t.ActionBar(); },
                                   [](T &t, TZELActionBar *v) { t.SetActionBar(v); })
        .Property("AutoBounds", &T::AutoBounds, &T::SetAutoBounds)
        .Property("AutoBoundsMargin", &T::AutoBoundsMargin, &T::SetAutoBoundsMargin)
        .Property<bool>("AutoSize", [](T &t) { return t.AutoSize(); }, [](T &t, bool v) { t.SetAutoSize(v); })
        .Property("KeepFocusEffect", &T::KeepFocusEffect, &T::SetKeepFocusEffect)
        .Property("CheckedColor", &T::CheckedColor, &T::SetCheckedColor)
        .Property("MultiSelect", &T::MultiSelect, &T::SetMultiSelect)
        .Property("EncloseMargin", &T::EncloseMargin, &T::SetEncloseMargin)
        .Property("EncloseRadius", &T::EncloseRadius, &T::SetEncloseRadius)
        .Property("FolderMode", &T::FolderMode, &T::SetFolderMode)
        .Property("ForceRepaint", &T::ForceRepaint, &T::SetForceRepaint)
        .Property("HotTrack", &T::HotTrack, &T::SetHotTrack)
        .Property("AutoEdit", &T::AutoEdit, &T::SetAutoEdit)
        .Property("GutterColor", &T::GutterColor, &T::SetGutterColor)
        .Property("GutterWidth", &T::GutterWidth, &T::SetGutterWidth)
        .Property("EmptyMsg", &T::EmptyMsg, &T::SetEmptyMsg)
        .Property("FooterHeight", &T::FooterHeight, &T::SetFooterHeight)
        .Property("FooterColor", &T::FooterColor, &T::SetFooterColor)
        .Property("FooterIcon", &T::FooterIcon, &T::SetFooterIcon)
        .Property("FooterText", &T::FooterText, &T::SetFooterText)
        .Property("TabAction", &T::TabAction, &T::SetTabAction);
    // CaptionFont and FooterFont have rows in kStored and can be left out of a form; GutterFont
    // and the objects after it have none and always count as stored.
    PublishObject(p, "CaptionFont", &TNodeTree::CaptionFont);
    PublishObject(p, "FooterFont", &TNodeTree::FooterFont);
    PublishObject(p, "GutterFont", &TNodeTree::GutterFont);
    // With the type given explicitly, the accessor is chosen by that exact signature instead of
    // the type being deduced from it.
    PublishObject<TNodeDefaults>(p, "Defaults", &TNodeTree::Defaults);
    PublishObject(p, "ClipboardOptions", &TNodeTree::ClipboardOptions);
    PublishObject(p, "KeysAction", &TNodeTree::KeysAction);
    // InlineSort is a field of this class, not of the base tree, and so does not go through
    // PublishEvent. Setting it orders only items added afterwards; those already in the tree stay
    // where they are.
    p.Event("InlineSort", &T::InlineSort);
    // From here on the events are fields of TNodeTree. The string and the member are written
    // separately, and nothing checks that they agree: a mismatch would still compile whenever the
    // member exists, and would connect a form's handler to the wrong event. No event has a row in
    // kStored, so IsPropertyStored answers true for each of them.
    PublishEvent(p, "OnBoundaryReached", &TNodeTree::OnBoundaryReached);
    PublishEvent(p, "OnEditBegin", &TNodeTree::OnEditBegin);
    PublishEvent(p, "OnEditChange", &TNodeTree::OnEditChange);
    PublishEvent(p, "OnEditChanged", &TNodeTree::OnEditChanged);
    PublishEvent(p, "OnEditEnd", &TNodeTree::OnEditEnd);
    PublishEvent(p, "OnEditRequest", &TNodeTree::OnEditRequest);
    PublishEvent(p, "OnClipboardCopy", &TNodeTree::OnClipboardCopy);
    PublishEvent(p, "OnClipboardCut", &TNodeTree::OnClipboardCut);
    PublishEvent(p, "OnClipboardPaste", &TNodeTree::OnClipboardPaste);
    PublishEvent(p, "OnClipboardMove", &TNodeTree::OnClipboardMove);
    PublishEvent(p, "OnGutterGroup", &TNodeTree::OnGutterGroup);
    PublishEvent(p, "OnGutterPaint", &TNodeTree::OnGutterPaint);
    PublishEvent(p, "OnFolderStateChanged", &TNodeTree::OnFolderStateChanged);
    PublishEvent(p, "OnItemCreate", &TNodeTree::OnItemCreate);
    PublishEvent(p, "OnItemDestroy", &TNodeTree::OnItemDestroy);
    PublishEvent(p, "OnItemEnter", &TNodeTree::OnItemEnter);
    PublishEvent(p, "OnItemExchange", &TNodeTree::OnItemExchange);
    PublishEvent(p, "OnItemLeave", &TNodeTree::OnItemLeave);
    PublishEvent(p, "OnItemPaint", &TNodeTree::OnItemPaint);
    PublishEvent(p, "OnItemPainted", &TNodeTree::OnItemPainted);
    PublishEvent(p, "OnItemExpanding", &TNodeTree::OnItemExpanding);
    PublishEvent(p, "OnItemCollapsing", &TNodeTree::OnItemCollapsing);
    PublishEvent(p, "OnItemHint", &TNodeTree::OnItemHint);
    PublishEvent(p, "OnItemExit", &TNodeTree::OnItemExit);
    PublishEvent(p, "OnItemIndented", &TNodeTree::OnItemIndented);
    PublishEvent(p, "OnItemPaintContent", &TNodeTree::OnItemPaintContent);
    PublishEvent(p, "OnClick", &TNodeTree::OnClick);
    PublishEvent(p, "OnButtonClick", &TNodeTree::OnButtonClick);
    PublishEvent(p, "OnCheckClick", &TNodeTree::OnCheckClick);
    PublishEvent(p, "OnLinkClick", &TNodeTree::OnLinkClick);
    PublishEvent(p, "OnLinkHint", &TNodeTree::OnLinkHint);
    PublishEvent(p, "OnDblClick", &TNodeTree::OnDblClick);
    PublishEvent(p, "OnSelection", &TNodeTree::OnSelection);
    PublishEvent(p, "OnScrollEvent", &TNodeTree::OnScrollEvent);
    PublishEvent(p, "OnTopPosChanged", &TNodeTree::OnTopPosChanged);
    PublishEvent(p, "OnLoadDropList", &TNodeTree::OnLoadDropList);
    // Comes last, so the class is registered only once its properties and events have been
    // published.
    RegisterClass<T>(QStringLiteral("TZELTreeView"));
}
