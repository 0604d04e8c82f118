#pragma once
// `TPopupDialog`: a borderless, topmost property sheet over a `TNodeTree`, one row per
// field (a label and one input), drawn inside a rounded frame with a soft shadow. It
// starts editing its first field when shown and closes (and frees itself) when the input
// goes elsewhere: deactivation, focus loss, Escape or a cancel mode.
#include "controls/GDIPUtils.Bitmap.h"
#include "controls/GDIPUtils.h"
#include "platform/vcl/Forms.h"
#include "richcontrols/Didar.Classes.h"
#include "richcontrols/Didar.Utils.DropDown.h"
#include "richcontrols/Didar.Utils.RichContent.h"
#include "richcontrols/Didar.ZELControls.Columns.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class TNodeTree;
class TNodeItem;

// The identifiers of an enumeration, in ordinal order, and its type name; types without
// an entry here are not enumerations to the dialog.
template <class T> struct TPopupEnum {
    static constexpr bool known = false;
};
#define ZEL_POPUP_ENUM(Type, ...)                                                                                \
    template <> struct TPopupEnum<Type> {                                                                      \
        static constexpr bool known = true;                                                                    \
        static QString Name() { return QStringLiteral(#Type); }                                               \
        static QStringList Idents() { return {__VA_ARGS__}; }                                                  \
    };
ZEL_POPUP_ENUM(bool, QStringLiteral("False"), QStringLiteral("True"))
ZEL_POPUP_ENUM(TZELColumnAutoFit, QStringLiteral("afNone"), QStringLiteral("afFill"), QStringLiteral("afHeader"),
               QStringLiteral("afContent"), QStringLiteral("afColumn"))
ZEL_POPUP_ENUM(TAtomDataType, QStringLiteral("dtText"), QStringLiteral("dtHtml"), QStringLiteral("dtPassword"),
               QStringLiteral("dtUrl"), QStringLiteral("dtImage"), QStringLiteral("dtPicture"),
               QStringLiteral("dtInteger"), QStringLiteral("dtColor"), QStringLiteral("dtGlyph"),
               QStringLiteral("dtProgressBar"), QStringLiteral("dtFloat"), QStringLiteral("dtCurrency"),
               QStringLiteral("dtDate"), QStringLiteral("dtRate"), QStringLiteral("dtBool"),
               QStringLiteral("dtRowNumber"))
ZEL_POPUP_ENUM(TAtomDropDownStyle, QStringLiteral("dsNone"), QStringLiteral("dsDropDown"),
               QStringLiteral("dsDropDownList"), QStringLiteral("dsEllipsis"), QStringLiteral("dsSearch"))
ZEL_POPUP_ENUM(TZELFooterType, QStringLiteral("ftNone"), QStringLiteral("ftText"), QStringLiteral("ftAvg"),
               QStringLiteral("ftSum"), QStringLiteral("ftCount"))
#undef ZEL_POPUP_ENUM

// Property popup dialog
class TPopupDialog : public vcl::TForm, public TPopupFrameOptions {
public:
    // A non-windowed owner raises EInvalidCast.
    explicit TPopupDialog(rtl::TComponent *aOwner = nullptr);
    ~TPopupDialog() override;

    // Shows the dialog with its frame's top-left corner at (x, y) on the screen and starts
    // editing the ActiveIndex row; nothing when already visible.
    void Popup(int x, int y);
    // When visible: hides and closes it; the close action frees it.
    virtual void CloseUp();

    TNodeItem *Caption(const QString &aLabel);
    TNodeItem *Button(const QString &aLabel, const QStringList &aButtons, int aIndex, TAtomButtonClick aChange);
    TNodeItem *AddField(const QString &aLabel, const QString &aValue, const TAtomEditChange &aOnChange);
    TNodeItem *AddField(const QString &aLabel, const char *aValue, const TAtomEditChange &aOnChange)
    {
        return AddField(aLabel, QString::fromUtf8(aValue), aOnChange);
    }
    TNodeItem *AddField(const QString &aLabel, bool aValue, const TAtomEditChange &aOnChange);
    // An enumeration: an edit atom holding the ordinal, over the type's name list.
    template <class T> TNodeItem *AddField(const QString &aLabel, T aValue, const TAtomEditChange &aOnChange)
    {
        static_assert(TPopupEnum<T>::known, "no field for this type");
        TDropDownList *list = FindDropDownList(TPopupEnum<T>::Name());
        if (!list)
            list = EnumDropDownList<T>();
        return AddEnumField(aLabel, int(aValue), list, aOnChange);
    }

    // Fills the named list, creating it when missing: an integer becomes the pending ident
    // of the next text, a text adds "ident=text" (or the text alone with none pending);
    // other kinds are skipped.
    void CreateDropDownList(const QString &aName, const QVariantList &values);
    TDropDownList *FindDropDownList(const QString &aName) const;
    // The list "0=ident0", "1=ident1"... of an enumeration, stored under its type's name;
    // null for a type that is not one.
    template <class T> TDropDownList *EnumDropDownList()
    {
        if constexpr (TPopupEnum<T>::known)
            return RegisterEnumList(TPopupEnum<T>::Name(), TPopupEnum<T>::Idents());
        else
            return nullptr;
    }

    TNodeTree *Tree() const { return fTree; }
    int ActiveIndex() const { return fActiveIndex; }
    void SetActiveIndex(int value);
    int LabelWidth() const { return fLabelWidth; }
    void SetLabelWidth(int value) { fLabelWidth = value; }
    int ValueWidth() const { return fValueWidth; }
    void SetValueWidth(int value) { fValueWidth = value; }
    int RowHeight() const;
    void SetRowHeight(int value);
    // The outer size, frame included; a non-positive side is computed at Popup.
    vcl::TSize DialogSize() const { return fDialogSize; }
    void SetDialogSize(vcl::TSize value) { fDialogSize = value; }
    vcl::TPoint DialogLocation() const { return fDialogLocation; }
    bool Canceled() const { return fCanceled; }
    // The shadow's window while one exists (null otherwise).
    vcl::TWinControl *ShadowWindow() const { return fWndShadow.get(); }
    const TGPBitmap *ShadowBitmap() const { return fShadowBmp.get(); }

    void Dispatch(vcl::TMessage &message) override;

protected:
    void CreateParams(vcl::TCreateParams &params) override;
    void DestroyWnd() override;
    // Draws the frame and shadow and places both windows.
    void ShowPopup();

private:
    TNodeItem *AddRow(const QString &aLabel);
    TNodeItem *AddEnumField(const QString &aLabel, int aValue, TDropDownList *aList, const TAtomEditChange &aOnChange);
    TDropDownList *RegisterEnumList(const QString &aName, const QStringList &aIdents);
    bool IsOwnWindow(vcl::HWND window) const;

    std::unique_ptr<vcl::TWinControl> fWndShadow;
    std::unique_ptr<TGPBitmap> fShadowBmp;
    vcl::TPoint fDialogLocation;
    vcl::TSize fDialogSize;
    bool fCanceled = false;
    bool fIsClosing = false;
    QHash<QString, std::shared_ptr<TDropDownList>> fDropDownDic;
    int fLabelWidth = 100;
    int fValueWidth = 100;
    TNodeTree *fTree = nullptr;
    int fActiveIndex = 0;
};
