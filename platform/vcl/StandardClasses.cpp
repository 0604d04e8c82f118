#include "platform/vcl/StandardClasses.h"

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Collections.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Pictures.h"
#include "platform/vcl/StdCtrls.h"

namespace vcl {

namespace {

constexpr TIdentMapEntry kAlign[] = {{alNone, "alNone"}, {alTop, "alTop"}, {alBottom, "alBottom"}, {alLeft, "alLeft"},
                                     {alRight, "alRight"}, {alClient, "alClient"}, {alCustom, "alCustom"}};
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
constexpr TIdentMapEntry kCursors[] = {
    {crDefault, "crDefault"}, {crNone, "crNone"}, {crArrow, "crArrow"}, {crCross, "crCross"}, {crIBeam, "crIBeam"},
    {crSizeNESW, "crSizeNESW"}, {crSizeNS, "crSizeNS"}, {crSizeNWSE, "crSizeNWSE"}, {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"}, {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"}, {crNoDrop, "crNoDrop"},
    {crHSplit, "crHSplit"}, {crVSplit, "crVSplit"}, {crNo, "crNo"}, {crAppStart, "crAppStart"}, {crHelp, "crHelp"},
    {crHandPoint, "crHandPoint"}, {crSizeAll, "crSizeAll"}, {crSizeAll, "crSize"}};

bool IdentToCursor(const QString &ident, int &value) { return IdentToInt(ident, value, kCursors); }
bool CursorToIdent(int value, QString &ident) { return IntToIdent(value, ident, kCursors); }

[[noreturn]] void BadValue(const TFormValue &value)
{
    throw rtl::EReadError(QStringLiteral("valeur %1 incorrecte").arg(value.ToText()));
}

// "Items.Strings = ('a' 'b')" or "Items = ('a' 'b')".
void ReadStrings(const QVariant &current, const QString &subPath, const TFormValue &value)
{
    auto *strings = current.value<rtl::TStrings *>();
    if (!strings || !(subPath.isEmpty() || subPath.compare(u"Strings", Qt::CaseInsensitive) == 0) || !value.IsList())
        BadValue(value);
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
    auto *picture = current.value<TPicture *>();
    if (!picture)
        BadValue(value);
    if (subPath.isEmpty() && value.IsString()) {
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
    if (data.isEmpty()) {
        picture->SetGraphic(nullptr);
        return;
    }
    const int nameLength = quint8(data[0]);
    if (data.size() < 1 + nameLength)
        BadValue(value);
    const QByteArray className = data.mid(1, nameLength);
    QByteArray bytes = data.mid(1 + nameLength);
    // a bitmap's bytes are preceded by their 32-bit length
    if (className == "TBitmap" && bytes.size() >= 4 && !bytes.startsWith("BM"))
        bytes.remove(0, 4);
    picture->LoadFromData(bytes);
}

// "PngImage.Data = {89504E47...}": the PNG's bytes; a string names a resource.
void ReadPngImage(const QVariant &current, const QString &subPath, const TFormValue &value)
{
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
    RegisterPropertyReader(QMetaType::fromType<TPngImage *>(), ReadPngImage);
    RegisterClass<TCustomImageList>(QStringLiteral("TCustomImageList"));
    RegisterClass<TPngImageList>(QStringLiteral("TPngImageList"));
    RegisterClass<TSvgImageList>(QStringLiteral("TSVGIconImageList"));
}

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
    RegisterIntegerConsts(QMetaType::fromType<TCursor>(), IdentToCursor, CursorToIdent);

    RegisterPointerType<rtl::TComponent>();
    RegisterPointerType<TFont>();
    RegisterPointerType<TCollection>();
    RegisterPointerType<TCollectionItem>();
    RegisterPropertyReader(QMetaType::fromType<rtl::TStrings *>(), ReadStrings);
    RegisterPropertyReader(QMetaType::fromType<TPicture *>(), ReadPicture);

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
    RegisterClass<TButton>(QStringLiteral("TButton"));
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
    done = true;
    RegisterControlLayer();
    RegisterImageLists();
}

} // namespace vcl
