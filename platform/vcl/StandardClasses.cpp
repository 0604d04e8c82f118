/*
 * Tells the form reader which classes, properties, events and value names a form file may use.
 * RegisterStandardClasses runs three groups in turn: the control layer, the image lists and the
 * standard controls. Identifier tables tie values to their written names, TPublish chains tie
 * property names to getters and setters, and RegisterClass ties a class to its written name.
 * String lists and pictures have no setter; reader functions chosen by the property's type fill
 * the object that the getter returns, and raise EReadError through BadValue when the value has the
 * wrong form.
 */
#include "platform/vcl/StandardClasses.h"

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Collections.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/IconFont.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Pictures.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/PackControls.h"

#include <QGuiApplication>

namespace vcl {

namespace {

// In these tables the text is the spelling found in form files and the constant is the value
// behind it. A new enumerator needs an entry here before a form can name it. The element type of
// each registration further down decides which property types use a table.
constexpr TIdentMapEntry kAlign[] = {{alNone, "alNone"}, {alTop, "alTop"}, {alBottom, "alBottom"}, {alLeft, "alLeft"},
                                     {alRight, "alRight"}, {alClient, "alClient"}, {alCustom, "alCustom"}};
// Anchors, font styles and border icons are sets: their tables list the members, and they are
// registered with RegisterSetIdents rather than RegisterEnumIdents.
constexpr TIdentMapEntry kAnchors[] = {{akLeft, "akLeft"}, {akTop, "akTop"}, {akRight, "akRight"}, {akBottom, "akBottom"}};
constexpr TIdentMapEntry kFontStyles[] = {{fsBold, "fsBold"}, {fsItalic, "fsItalic"}, {fsUnderline, "fsUnderline"},
                                          {fsStrikeOut, "fsStrikeOut"}};
constexpr TIdentMapEntry kBorderStyles[] = {{bsNone, "bsNone"}, {bsSingle, "bsSingle"}, {bsSizeable, "bsSizeable"},
                                            {bsDialog, "bsDialog"}, {bsToolWindow, "bsToolWindow"},
                                            {bsSizeToolWin, "bsSizeToolWin"}};
constexpr TIdentMapEntry kBorderIcons[] = {{biSystemMenu, "biSystemMenu"}, {biMinimize, "biMinimize"},
                                           {biMaximize, "biMaximize"}, {biHelp, "biHelp"}};
constexpr TIdentMapEntry kPositions[] = {{poDesigned, "poDesigned"}, {poDefault, "poDefault"},
                                         {poDefaultPosOnly, "poDefaultPosOnly"}, {poDefaultSizeOnly, "poDefaultSizeOnly"},
                                         {poScreenCenter, "poScreenCenter"}, {poDesktopCenter, "poDesktopCenter"},
                                         {poMainFormCenter, "poMainFormCenter"}, {poOwnerFormCenter, "poOwnerFormCenter"}};
constexpr TIdentMapEntry kWindowStates[] = {{wsNormal, "wsNormal"}, {wsMinimized, "wsMinimized"}, {wsMaximized, "wsMaximized"}};
constexpr TIdentMapEntry kFormStyles[] = {{fsNormal, "fsNormal"}, {fsMDIChild, "fsMDIChild"}, {fsMDIForm, "fsMDIForm"},
                                          {fsStayOnTop, "fsStayOnTop"}};
// Two names, crSizeAll and crSize, stand for the same value, so a form may write either one, but
// the value alone no longer tells which of them was written.
constexpr TIdentMapEntry kCursors[] = {
    {crDefault, "crDefault"}, {crNone, "crNone"}, {crArrow, "crArrow"}, {crCross, "crCross"}, {crIBeam, "crIBeam"},
    {crSizeNESW, "crSizeNESW"}, {crSizeNS, "crSizeNS"}, {crSizeNWSE, "crSizeNWSE"}, {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"}, {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"}, {crNoDrop, "crNoDrop"},
    {crHSplit, "crHSplit"}, {crVSplit, "crVSplit"}, {crNo, "crNo"}, {crAppStart, "crAppStart"}, {crHelp, "crHelp"},
    {crHandPoint, "crHandPoint"}, {crSizeAll, "crSizeAll"}, {crSizeAll, "crSize"}};

constexpr TIdentMapEntry kAlignments[] = {{taLeftJustify, "taLeftJustify"}, {taRightJustify, "taRightJustify"},
                                          {taCenter, "taCenter"}};
constexpr TIdentMapEntry kLayouts[] = {{tlTop, "tlTop"}, {tlCenter, "tlCenter"}, {tlBottom, "tlBottom"}};
constexpr TIdentMapEntry kCheckStates[] = {{cbUnchecked, "cbUnchecked"}, {cbChecked, "cbChecked"}, {cbGrayed, "cbGrayed"}};
constexpr TIdentMapEntry kCharCases[] = {{ecNormal, "ecNormal"}, {ecUpperCase, "ecUpperCase"}, {ecLowerCase, "ecLowerCase"}};
// The constants carry other names than the text because bsNone and bsSingle already belong to the
// form border styles in kBorderStyles. The same word in a form file therefore gives a different
// constant depending on the property: "bsSingle" is bsSingle for a form's BorderStyle and
// bsSingleBorder for that of an edit or a list box.
constexpr TIdentMapEntry kBorders[] = {{bsNoBorder, "bsNone"}, {bsSingleBorder, "bsSingle"}};
constexpr TIdentMapEntry kBevels[] = {{bvNone, "bvNone"}, {bvLowered, "bvLowered"}, {bvRaised, "bvRaised"}, {bvSpace, "bvSpace"}};
constexpr TIdentMapEntry kComboStyles[] = {{csDropDown, "csDropDown"}, {csSimple, "csSimple"}, {csDropDownList, "csDropDownList"}};
constexpr TIdentMapEntry kCheckKinds[] = {{ckCheck, "ckCheck"}, {ckLike, "ckLike"}, {ckAvailable, "ckAvailable"},
                                          {ckWish, "ckWish"}, {ckBookmark, "ckBookmark"}, {ckFavorite, "ckFavorite"},
                                          {ckInCart, "ckInCart"}, {ckFollowing, "ckFollowing"}, {ckCustom, "ckCustom"}};

// This function and the next bind kCursors, which leaves the plain converter functions that
// RegisterIntegerConsts takes for TCursor.
bool IdentToCursor(const QString &ident, int &value) { return IdentToInt(ident, value, kCursors); }
bool CursorToIdent(int value, QString &ident) { return IntToIdent(value, ident, kCursors); }

// Being noreturn, it lets the readers go on after a failed check without a return of their own,
// and use the pointer or variant member they have just tested. The message quotes the value in its
// text form.
[[noreturn]] void BadValue(const TFormValue &value)
{
    throw rtl::EReadError(QStringLiteral("valeur %1 incorrecte").arg(value.ToText()));
}

// "Items.Strings = ('a' 'b')" or "Items = ('a' 'b')".
void ReadStrings(const QVariant &current, const QString &subPath, const TFormValue &value)
{
    // The variant holds a pointer to the control's own list, so the lines go straight into that
    // object and nothing is assigned back. A null pointer, a sub-path other than "Strings" or a
    // value that is not a list is refused.
    auto *strings = current.value<rtl::TStrings *>();
    if (!strings || !(subPath.isEmpty() || subPath.compare(u"Strings", Qt::CaseInsensitive) == 0) || !value.IsList())
        BadValue(value);
    // The lines are gathered first, so that a wrong item is found before anything is changed. With
    // ('a' 5) the reader raises at the second item and the list still holds its former strings.
    QStringList lines;
    for (const TFormValue &item : std::get<TFormList>(value.Data)) {
        if (!item.IsString())
            BadValue(value);
        lines.append(std::get<QString>(item.Data));
    }
    strings->Clear();
    strings->AddStrings(lines);
}

// "Picture = 'NomDeRessource'" names a resource; "Picture.Data = {...}" holds the class
// name (one length byte, then the name) and the picture's bytes.
void ReadPicture(const QVariant &current, const QString &subPath, const TFormValue &value)
{
    // As with string lists, the getter's pointer gives the object to fill. The two accepted forms
    // are told apart by the sub-path together with the kind of value: a string with no sub-path,
    // or binary data under "Data".
    auto *picture = current.value<TPicture *>();
    if (!picture)
        BadValue(value);
    if (subPath.isEmpty() && value.IsString()) {
        // An empty name clears the picture instead of being looked up as a resource.
        const QString name = std::get<QString>(value.Data);
        if (name.isEmpty())
            picture->SetGraphic(nullptr);
        else
            picture->LoadFromResourceName(name);
        return;
    }
    if (subPath.compare(u"Data", Qt::CaseInsensitive) != 0 || !value.IsBinary())
        BadValue(value);
    const QByteArray data = std::get<QByteArray>(value.Data);
    // Empty binary data has no length byte to read, so it is handled before data[0] is touched and
    // means no picture.
    if (data.isEmpty()) {
        picture->SetGraphic(nullptr);
        return;
    }
    // The cast to quint8 keeps a length above 127 from turning negative where char is signed. For
    // a name of 7 letters such as "TBitmap", the name takes bytes 1 to 7 and the picture starts at
    // byte 8.
    const int nameLength = quint8(data[0]);
    // mid would quietly return a shorter piece, so data that ends inside the class name has to be
    // refused here.
    if (data.size() < 1 + nameLength)
        BadValue(value);
    const QByteArray className = data.mid(1, nameLength);
    // The class name serves only to decide whether a length prefix is removed; LoadFromData
    // receives the bytes without it. Data that already begins with "BM" has no prefix and stays
    // whole, and the size test keeps the removal to data that holds a full prefix.
    QByteArray bytes = data.mid(1 + nameLength);
    // a bitmap's bytes are preceded by their 32-bit length
    if (className == "TBitmap" && bytes.size() >= 4 && !bytes.startsWith("BM"))
        bytes.remove(0, 4);
    picture->LoadFromData(bytes);
}

// "PngImage.Data = {89504E47...}": the PNG's bytes; a string names a resource.
void ReadPngImage(const QVariant &current, const QString &subPath, const TFormValue &value)
{
    // Unlike ReadPicture, this reader expects no class name before the bytes: the whole block is
    // handed to LoadFromData. An empty string is passed on as a resource name here and does not
    // clear the image.
    auto *png = current.value<TPngImage *>();
    if (!png)
        BadValue(value);
    if (subPath.isEmpty() && value.IsString())
        png->LoadFromResourceName(std::get<QString>(value.Data));
    else if (subPath.compare(u"Data", Qt::CaseInsensitive) == 0 && value.IsBinary())
        png->LoadFromData(std::get<QByteArray>(value.Data));
    else
        BadValue(value);
}

void RegisterImageLists()
{
    // The reader is registered by the property's type, so a published property of type TPngImage *
    // is read by it whatever the property is called.
    RegisterPropertyReader(QMetaType::fromType<TPngImage *>(), ReadPngImage);
    RegisterClass<TCustomImageList>(QStringLiteral("TCustomImageList"));
    RegisterClass<TPngImageList>(QStringLiteral("TPngImageList"));
    // The written name differs from the C++ class name: a form file says TSVGIconImageList and
    // gets a TSvgImageList.
    RegisterClass<TSvgImageList>(QStringLiteral("TSVGIconImageList"));
}

// A text property published as "Text" and "Caption" alike reads the same field.
template <class T> void PublishStrings(TPublish<T> &p, const char *name, rtl::TStrings *(T::*get)())
{
    // The null setter marks a property that is read by filling the object behind it: the getter
    // returns the control's own list and ReadStrings writes into it. The member pointer is
    // captured by value because the lambda is used after this function has returned.
    p.template Property<rtl::TStrings *>(name, [get](T &o) { return (o.*get)(); }, nullptr);
}

// Properties are mostly published on the TCustom... base, while the registered names at the end
// are those of the final classes. TEdit, for instance, publishes nothing itself and relies on what
// TCustomEdit and its ancestors publish. A property needed by several descendants belongs on their
// common base.
void RegisterStandardControls()
{
    RegisterEnumIdents<TAlignment>(kAlignments);
    RegisterEnumIdents<TTextLayout>(kLayouts);
    RegisterEnumIdents<TCheckBoxState>(kCheckStates);
    RegisterEnumIdents<TEditCharCase>(kCharCases);
    // TBorderStyle is the border of edits, list boxes and scroll boxes; the form's border has its
    // own type, TFormBorderStyle, registered with the control layer.
    RegisterEnumIdents<TBorderStyle>(kBorders);
    RegisterEnumIdents<TBevelCut>(kBevels);
    RegisterEnumIdents<TComboBoxStyle>(kComboStyles);
    RegisterEnumIdents<TCheckKind>(kCheckKinds);

    TPublish<TCustomLabel>("TCustomLabel")
        .Property("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment)
        .Property("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout)
        .Property("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap)
        .Property("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent)
        .Property("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar)
        .Property("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl);
    TPublish<TButtonControl>("TButtonControl")
        .Property("WordWrap", &TButtonControl::WordWrap, &TButtonControl::SetWordWrap)
        .Property("Alignment", &TButtonControl::Alignment, &TButtonControl::SetAlignment)
        .Property("Checked", &TButtonControl::Checked, &TButtonControl::SetChecked);
    TPublish<TCustomCheckBox>("TCustomCheckBox")
        .Property("State", &TCustomCheckBox::State, &TCustomCheckBox::SetState)
        .Property("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed);
    // Text is stored by TControl, the same accessors that serve other controls, so a loaded text
    // passes through CM_TEXTCHANGED in the edit, where the CharCase rule is applied. OnChange
    // stays silent while the form is loading.
    TPublish<TCustomEdit>("TCustomEdit")
        .Property("Text", &TControl::Text, &TControl::SetText)
        .Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength)
        .Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly)
        .Property("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase)
        .Property("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar)
        .Property("TextHint", &TCustomEdit::TextHint, &TCustomEdit::SetTextHint)
        .Property("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle)
        .Property("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect)
        .Property("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection)
        .Event("OnChange", &TCustomEdit::OnChange);
    TPublish<TCustomMaskEdit>("TCustomMaskEdit").Property("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask);
    // This chain starts from a named object because PublishStrings takes a non-const reference,
    // which a temporary cannot bind to. The combo box and the memo below are written in the same
    // way.
    TPublish<TCustomListBox> listBox("TCustomListBox");
    PublishStrings(listBox, "Items", &TCustomListBox::Items);
    listBox.Property("ItemIndex", &TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex)
        .Property("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight)
        .Property("BorderStyle", &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle);
    TPublish<TCustomComboBox> combo("TCustomComboBox");
    PublishStrings(combo, "Items", &TCustomComboBox::Items);
    // Text is written through SetComboText, not SetText, and the order of the lines in a form file
    // matters. In the csDropDownList style a text that matches no item is ignored, and an
    // ItemIndex outside the present items becomes -1, so Items has to be read before either of
    // them.
    combo.Property("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle)
        .Property("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex)
        .Property("Text", &TControl::Text, &TCustomComboBox::SetComboText)
        .Property("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount)
        .Event("OnChange", &TCustomComboBox::OnChange)
        .Event("OnSelect", &TCustomComboBox::OnSelect);
    TPublish<TCustomMemo> memo("TCustomMemo");
    PublishStrings(memo, "Lines", &TCustomMemo::Lines);
    memo.Property("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap)
        .Property("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns)
        .Property("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs);
    TPublish<TProgressBar>("TProgressBar")
        .Property("Min", &TProgressBar::Min, &TProgressBar::SetMin)
        .Property("Max", &TProgressBar::Max, &TProgressBar::SetMax)
        .Property("Position", &TProgressBar::Position, &TProgressBar::SetPosition)
        .Property("Step", &TProgressBar::Step, &TProgressBar::SetStep);

    // The value type is spelled out because a lambda, unlike a member pointer, does not let the
    // template deduce it. As with string lists there is no setter: ReadPicture loads into the
    // picture that the image already has. Setting AnimationResource does more than store a name,
    // since its setter is LoadAnimationResource.
    TPublish<TImage>("TImage")
        .Property<TPicture *>("Picture", [](TImage &i) { return i.Picture(); }, nullptr)
        .Property("Stretch", &TImage::Stretch, &TImage::SetStretch)
        .Property("Proportional", &TImage::Proportional, &TImage::SetProportional)
        .Property("Center", &TImage::Center, &TImage::SetCenter)
        .Property("Transparent", &TImage::Transparent, &TImage::SetTransparent)
        .Property("AnimationResource", &TImage::AnimationResource, &TImage::LoadAnimationResource)
        .Property("Animate", &TImage::Animate, &TImage::SetAnimate);
    TPublish<TCustomPanel>("TCustomPanel")
        .Property("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter)
        .Property("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner)
        .Property("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth)
        .Property("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment)
        .Property("ShowCaption", &TCustomPanel::ShowCaption, &TCustomPanel::SetShowCaption)
        .Property("ParentBackground", &TCustomPanel::ParentBackground, &TCustomPanel::SetParentBackground);
    // OnTimer has a getter and a setter instead of being an open event field, so it is published
    // as a property. That is why its event type is registered by hand just before; the events
    // published with Event need no such line here.
    RegisterEventType<TTimer::TTimerEvent>();
    TPublish<TTimer>("TTimer")
        .Property("Enabled", &TTimer::Enabled, &TTimer::SetEnabled)
        .Property("Interval", &TTimer::Interval, &TTimer::SetInterval)
        .Property("OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer);
    TPublish<TLinkLabel>("TLinkLabel").Event("OnLinkClick", &TLinkLabel::OnLinkClick);
    TPublish<TScrollBox>("TScrollBox")
        .Property("BorderStyle", &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle)
        .Property("AutoScroll", &TScrollBox::AutoScroll, &TScrollBox::SetAutoScroll);
    TPublish<TSpeedButton>("TSpeedButton")
        .Property("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex)
        .Property("Down", &TSpeedButton::Down, &TSpeedButton::SetDown)
        .Property("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp)
        .Property("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat);
    // StateChecked and StateUnChecked are objects inside the label, both of type TLabelSettings.
    // They are published with Object, and their pointer type is made known first.
    RegisterPointerType<TLabelSettings>();
    TPublish<TAdvGraphicCheckLabel>("TAdvGraphicCheckLabel")
        .Property("Checked", &TAdvGraphicCheckLabel::Checked, &TAdvGraphicCheckLabel::SetChecked)
        .Property("Kind", &TAdvGraphicCheckLabel::Kind, &TAdvGraphicCheckLabel::SetKind)
        .Object<TLabelSettings>("StateChecked", &TAdvGraphicCheckLabel::StateChecked)
        .Object<TLabelSettings>("StateUnChecked", &TAdvGraphicCheckLabel::StateUnChecked)
        .Property("Transparent", &TAdvGraphicCheckLabel::Transparent, &TAdvGraphicCheckLabel::SetTransparent)
        .Property("Alignment", &TAdvGraphicCheckLabel::Alignment, &TAdvGraphicCheckLabel::SetAlignment)
        .Property("ReturnIsTab", &TAdvGraphicCheckLabel::ReturnIsTab, &TAdvGraphicCheckLabel::SetReturnIsTab)
        .Property("ShowFocus", &TAdvGraphicCheckLabel::ShowFocus, &TAdvGraphicCheckLabel::SetShowFocus)
        .Event("OnCheckClick", &TAdvGraphicCheckLabel::OnCheckClick);

    // From here on, class names are tied to the types. A control whose properties are published
    // above but whose name is absent from this list cannot be named in a form file through this
    // function.
    RegisterClass<TLabel>(QStringLiteral("TLabel"));
    RegisterClass<TCheckBox>(QStringLiteral("TCheckBox"));
    RegisterClass<TRadioButton>(QStringLiteral("TRadioButton"));
    RegisterClass<TEdit>(QStringLiteral("TEdit"));
    RegisterClass<TMaskEdit>(QStringLiteral("TMaskEdit"));
    RegisterClass<TGroupBox>(QStringLiteral("TGroupBox"));
    RegisterClass<TListBox>(QStringLiteral("TListBox"));
    RegisterClass<TComboBox>(QStringLiteral("TComboBox"));
    RegisterClass<TMemo>(QStringLiteral("TMemo"));
    RegisterClass<TImage>(QStringLiteral("TImage"));
    RegisterClass<TPanel>(QStringLiteral("TPanel"));
    RegisterClass<TTimer>(QStringLiteral("TTimer"));
    RegisterClass<TLinkLabel>(QStringLiteral("TLinkLabel"));
    RegisterClass<TScrollBox>(QStringLiteral("TScrollBox"));
    RegisterClass<TProgressBar>(QStringLiteral("TProgressBar"));
    RegisterClass<TSpeedButton>(QStringLiteral("TSpeedButton"));
    RegisterClass<TAdvGraphicCheckLabel>(QStringLiteral("TAdvGraphicCheckLabel"));
}

// Covers what the other groups build on: the value types, the two readers for string lists and
// pictures, and the properties that TControl and TWinControl hand down to the controls published
// later. RegisterStandardClasses runs it first.
void RegisterControlLayer()
{
    RegisterEnumIdents<TAlign>(kAlign);
    RegisterSetIdents<TAnchors>(kAnchors);
    RegisterSetIdents<TFontStyles>(kFontStyles);
    RegisterEnumIdents<TFormBorderStyle>(kBorderStyles);
    RegisterSetIdents<TBorderIcons>(kBorderIcons);
    RegisterEnumIdents<TPosition>(kPositions);
    RegisterEnumIdents<TWindowState>(kWindowStates);
    RegisterEnumIdents<TFormStyle>(kFormStyles);
    // Cursors are registered with a pair of converter functions rather than a bare table, as an
    // integer type with named constants.
    RegisterIntegerConsts(QMetaType::fromType<TCursor>(), IdentToCursor, CursorToIdent);

    // Properties that refer to another object carry a pointer in their value; these lines make the
    // pointer types known. A label's FocusControl is an example of a property that names another
    // component.
    RegisterPointerType<rtl::TComponent>();
    RegisterPointerType<TFont>();
    RegisterPointerType<TCollection>();
    RegisterPointerType<TCollectionItem>();
    // The choice of reader depends on the type alone. Items of a list box or a combo box and Lines
    // of a memo all have the type rtl::TStrings *, so this one registration serves them.
    RegisterPropertyReader(QMetaType::fromType<rtl::TStrings *>(), ReadStrings);
    RegisterPropertyReader(QMetaType::fromType<TPicture *>(), ReadPicture);

    // Margins and Constraints are published as flat properties whose names contain the dot,
    // exactly as a form file writes them. "Margins.Left = 8" is thus one property, and its setter
    // calls Margins().SetLeft(8) on the control. The cast on Font picks the overload that returns
    // a modifiable TFont, since the bare name would be ambiguous.
    TPublish<TControl>("TControl")
        .Property("Left", &TControl::Left, &TControl::SetLeft)
        .Property("Top", &TControl::Top, &TControl::SetTop)
        .Property("Width", &TControl::Width, &TControl::SetWidth)
        .Property("Height", &TControl::Height, &TControl::SetHeight)
        .Property("ClientWidth", &TControl::ClientWidth, &TControl::SetClientWidth)
        .Property("ClientHeight", &TControl::ClientHeight, &TControl::SetClientHeight)
        .Property("Align", &TControl::Align, &TControl::SetAlign)
        .Property("Anchors", &TControl::Anchors, &TControl::SetAnchors)
        .Property("AlignWithMargins", &TControl::AlignWithMargins, &TControl::SetAlignWithMargins)
        .Property<int>("Margins.Left", [](TControl &c) { return c.Margins().Left(); }, [](TControl &c, int v) { c.Margins().SetLeft(v); })
        .Property<int>("Margins.Top", [](TControl &c) { return c.Margins().Top(); }, [](TControl &c, int v) { c.Margins().SetTop(v); })
        .Property<int>("Margins.Right", [](TControl &c) { return c.Margins().Right(); }, [](TControl &c, int v) { c.Margins().SetRight(v); })
        .Property<int>("Margins.Bottom", [](TControl &c) { return c.Margins().Bottom(); }, [](TControl &c, int v) { c.Margins().SetBottom(v); })
        .Property<int>("Constraints.MinWidth", [](TControl &c) { return c.Constraints().MinWidth(); }, [](TControl &c, int v) { c.Constraints().SetMinWidth(v); })
        .Property<int>("Constraints.MinHeight", [](TControl &c) { return c.Constraints().MinHeight(); }, [](TControl &c, int v) { c.Constraints().SetMinHeight(v); })
        .Property<int>("Constraints.MaxWidth", [](TControl &c) { return c.Constraints().MaxWidth(); }, [](TControl &c, int v) { c.Constraints().SetMaxWidth(v); })
        .Property<int>("Constraints.MaxHeight", [](TControl &c) { return c.Constraints().MaxHeight(); }, [](TControl &c, int v) { c.Constraints().SetMaxHeight(v); })
        .Property("AutoSize", &TControl::AutoSize, &TControl::SetAutoSize)
        .Property("Visible", &TControl::Visible, &TControl::SetVisible)
        .Property("Enabled", &TControl::Enabled, &TControl::SetEnabled)
        .Property("Caption", &TControl::Caption, &TControl::SetCaption)
        .Property("Hint", &TControl::Hint, &TControl::SetHint)
        .Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
        .Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint)
        .Property("Cursor", &TControl::Cursor, &TControl::SetCursor)
        .Property("Color", &TControl::Color, &TControl::SetColor)
        .Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor)
        .Object<TFont>("Font", static_cast<TFont &(TControl::*)()>(&TControl::Font))
        .Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont)
        .Event("OnClick", &TControl::OnClick)
        .Event("OnDblClick", &TControl::OnDblClick)
        .Event("OnResize", &TControl::OnResize)
        .Event("OnMouseEnter", &TControl::OnMouseEnter)
        .Event("OnMouseLeave", &TControl::OnMouseLeave)
        .Event("OnMouseDown", &TControl::OnMouseDown)
        .Event("OnMouseUp", &TControl::OnMouseUp)
        .Event("OnMouseMove", &TControl::OnMouseMove);

    // Padding follows the dotted scheme of TControl's margins. The keyboard and focus events
    // appear here because only windowed controls can take the focus.
    TPublish<TWinControl>("TWinControl")
        .Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder)
        .Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop)
        .Property("BorderWidth", &TWinControl::BorderWidth, &TWinControl::SetBorderWidth)
        .Property<int>("Padding.Left", [](TWinControl &c) { return c.Padding().Left(); }, [](TWinControl &c, int v) { c.Padding().SetLeft(v); })
        .Property<int>("Padding.Top", [](TWinControl &c) { return c.Padding().Top(); }, [](TWinControl &c, int v) { c.Padding().SetTop(v); })
        .Property<int>("Padding.Right", [](TWinControl &c) { return c.Padding().Right(); }, [](TWinControl &c, int v) { c.Padding().SetRight(v); })
        .Property<int>("Padding.Bottom", [](TWinControl &c) { return c.Padding().Bottom(); }, [](TWinControl &c, int v) { c.Padding().SetBottom(v); })
        .Event("OnKeyDown", &TWinControl::OnKeyDown)
        .Event("OnKeyUp", &TWinControl::OnKeyUp)
        .Event("OnKeyPress", &TWinControl::OnKeyPress)
        .Event("OnEnter", &TWinControl::OnEnter)
        .Event("OnExit", &TWinControl::OnExit);

    // These properties reach every form class derived from TCustomForm, so TForm is registered
    // below without a list of its own.
    TPublish<TCustomForm>("TCustomForm")
        .Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle)
        .Property("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
        .Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition)
        .Property("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle)
        .Property("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState)
        .Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview)
        .Property("HelpContext", &TCustomForm::HelpContext, &TCustomForm::SetHelpContext)
        .Property("Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled)
        .Event("OnCreate", &TCustomForm::OnCreate)
        .Event("OnShow", &TCustomForm::OnShow)
        .Event("OnHide", &TCustomForm::OnHide)
        .Event("OnActivate", &TCustomForm::OnActivate)
        .Event("OnDeactivate", &TCustomForm::OnDeactivate)
        .Event("OnDestroy", &TCustomForm::OnDestroy)
        .Event("OnClose", &TCustomForm::OnClose)
        .Event("OnCloseQuery", &TCustomForm::OnCloseQuery);

    RegisterClass<TControl>(QStringLiteral("TControl"));
    RegisterClass<TWinControl>(QStringLiteral("TWinControl"));
    RegisterClass<TCustomForm>(QStringLiteral("TCustomForm"));
    RegisterClass<TForm>(QStringLiteral("TForm"));
    // A data module is not a control and inherits nothing from the chains above, so its two events
    // are published separately.
    TPublish<TDataModule>("TDataModule")
        .Event("OnCreate", &TDataModule::OnCreate)
        .Event("OnDestroy", &TDataModule::OnDestroy);
    RegisterClass<TDataModule>(QStringLiteral("TDataModule"));
    RegisterClass<TButton>(QStringLiteral("TButton"));
    // ModalResult is the value that TButton::Click passes to the form, and Default and Cancel
    // decide which button answers Enter and Escape in TButton::Dispatch.
    TPublish<TButton>("TButton")
        .Property("Default", &TButton::Default, &TButton::SetDefault)
        .Property("Cancel", &TButton::Cancel, &TButton::SetCancel)
        .Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult);
}

} // namespace

void RegisterStandardClasses()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so a call that comes back here during registration returns at
    // once. It also means that the icon fonts get a single chance: if no QGuiApplication exists at
    // the first call, a later call does not add them. Create the application before the first form
    // is read.
    done = true;
    RegisterControlLayer();
    RegisterImageLists();
    RegisterStandardControls();
    // forms may name the icon faces; fonts need the GUI application
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        RegisterIconFonts();
}

} // namespace vcl
