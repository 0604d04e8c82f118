#pragma once
// The option objects a node tree owns and publishes: its keyboard actions (`KeysAction`),
// clipboard permissions (`ClipboardOptions`), the defaults of new items (`Defaults`) and
// its number format (`CustomSettings`). Each is created and freed with its tree, set from
// form files and copied with Assign (another class raises the assignment error).
#include "platform/rtl/Component.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Controls.h"

#include <QChar>
#include <cstdint>

enum TActiveKeyAction : std::uint8_t { kaAuto, kaTrue, kaFalse };
enum TArrowKeyAction : std::uint8_t { kaScroll, kaSwapLine };
enum TSpecialKeyAction : std::uint8_t { kaEnter, kaTab, kaDblClick };
enum TDeleteKeyAction : std::uint8_t { dkaNone, kaDeleteRow };
enum TInsertKeyAction : std::uint8_t { ikaNone, kaInsertRow };
enum TSpaceKeyAction : std::uint8_t { skaNone, kaStartEdit };
enum TPasteMode : std::uint8_t { pmInsert, pmOverwrite };

// What the option objects ask of the tree that owns them.
class INodeOptionsOwner {
public:
    virtual ~INodeOptionsOwner() = default;
    // At design time, gives every existing item the default row height.
    virtual void ApplyDefaultRowHeight() = 0;
    // Repaints the control; its cells are formatted again.
    virtual void InvalidateTree() = 0;
};

class TKeysAction : public rtl::TPersistent {
    Q_GADGET
    ZEL_PUBLISHED_CLASS
public:
    TKeysAction() = default;
    // From another TKeysAction the seven published values; AutoActived stays.
    void Assign(const rtl::TPersistent *source) override;

    TActiveKeyAction Active() const { return fActive; }
    void SetActive(TActiveKeyAction value) { fActive = value; }
    // The Ctrl and Alt arrows always do opposite things: writing one flips the other.
    TArrowKeyAction CtrlArrow() const { return fCtrlArrow; }
    void SetCtrlArrow(TArrowKeyAction value);
    TArrowKeyAction AltArrow() const { return fAltArrow; }
    void SetAltArrow(TArrowKeyAction value);
    TSpecialKeyAction Enter() const { return fEnter; }
    void SetEnter(TSpecialKeyAction value) { fEnter = value; }
    TDeleteKeyAction Delete() const { return fDelete; }
    void SetDelete(TDeleteKeyAction value) { fDelete = value; }
    TInsertKeyAction Insert() const { return fInsert; }
    void SetInsert(TInsertKeyAction value) { fInsert = value; }
    TSpaceKeyAction Space() const { return fSpace; }
    void SetSpace(TSpaceKeyAction value) { fSpace = value; }

    // Set by the tree when its grid has a visible editable column (not a row number).
    bool AutoActived() const { return fAutoActived; }
    void SetAutoActived(bool value) { fAutoActived = value; }

    // Active is kaTrue, or kaAuto with AutoActived.
    bool IsActive() const;
    // Inactive: Ctrl scrolls. Active: the modifier whose arrow action is kaScroll.
    bool IsScrollAction(vcl::TShiftState shift) const;
    // Active only: the modifier whose arrow action is kaSwapLine.
    bool IsSwapAction(vcl::TShiftState shift) const;
    bool IsSelectAction(vcl::TShiftState shift) const;
    bool AllowInsert() const;
    bool AllowDelete() const;
    bool AllowEdit() const;

private:
    TActiveKeyAction fActive = kaAuto;
    TArrowKeyAction fCtrlArrow = kaSwapLine;
    TArrowKeyAction fAltArrow = kaScroll;
    TSpecialKeyAction fEnter = kaTab;
    TDeleteKeyAction fDelete = kaDeleteRow;
    TInsertKeyAction fInsert = kaInsertRow;
    TSpaceKeyAction fSpace = kaStartEdit;
    bool fAutoActived = false;
};

class TClipboardOptions : public rtl::TPersistent {
    Q_GADGET
    ZEL_PUBLISHED_CLASS
public:
    TClipboardOptions() = default;
    void Assign(const rtl::TPersistent *source) override;

    bool Cut() const { return fCut; }
    void SetCut(bool value) { fCut = value; }
    bool Paste() const { return fPaste; }
    void SetPaste(bool value) { fPaste = value; }
    TPasteMode PasteMode() const { return fPasteMode; }
    void SetPasteMode(TPasteMode value) { fPasteMode = value; }
    bool Copy() const { return fCopy; }
    void SetCopy(bool value) { fCopy = value; }
    bool Move() const { return fMove; }
    void SetMove(bool value) { fMove = value; }

private:
    bool fCut = false;
    bool fPaste = false;
    TPasteMode fPasteMode = pmOverwrite;
    bool fCopy = true;
    bool fMove = false;
};

class TNodeDefaults : public rtl::TPersistent {
    Q_GADGET
    ZEL_PUBLISHED_CLASS
public:
    explicit TNodeDefaults(INodeOptionsOwner *owner = nullptr) : fOwner(owner) {}
    INodeOptionsOwner *Owner() const { return fOwner; }
    // From other defaults: the ten options, then the owner applies the row height.
    void Assign(const rtl::TPersistent *source) override;

    bool Expanded() const { return fExpanded; }
    void SetExpanded(bool value) { fExpanded = value; }
    int RowHeight() const { return fRowHeight; }
    // A new height is stored, then the owner applies it (at design time, to every item).
    void SetRowHeight(int value);
    bool Checked() const { return fChecked; }
    void SetChecked(bool value) { fChecked = value; }
    bool BoldOnChecked() const { return fBoldOnChecked; }
    void SetBoldOnChecked(bool value) { fBoldOnChecked = value; }
    bool BoldOnModified() const { return fBoldOnModified; }
    void SetBoldOnModified(bool value) { fBoldOnModified = value; }
    bool BoldOnCurrent() const { return fBoldOnCurrent; }
    void SetBoldOnCurrent(bool value) { fBoldOnCurrent = value; }
    // Stored and copied; the tree does not read it.
    bool Checkbox() const { return fCheckbox; }
    void SetCheckbox(bool value) { fCheckbox = value; }
    bool SingleLine() const { return fSingleLine; }
    void SetSingleLine(bool value) { fSingleLine = value; }
    // Stored and copied; the tree does not read it.
    bool EndEllipsis() const { return fEndEllipsis; }
    void SetEndEllipsis(bool value) { fEndEllipsis = value; }
    bool WordBreak() const { return fWordBreak; }
    void SetWordBreak(bool value) { fWordBreak = value; }

private:
    INodeOptionsOwner *fOwner;
    bool fExpanded = true;
    int fRowHeight = 24;
    bool fChecked = false;
    bool fBoldOnChecked = false;
    bool fBoldOnModified = false;
    bool fBoldOnCurrent = false;
    bool fCheckbox = true;
    bool fSingleLine = false;
    bool fEndEllipsis = false;
    bool fWordBreak = true;
};

class TCustomSettings : public rtl::TPersistent {
    Q_GADGET
    ZEL_PUBLISHED_CLASS
public:
    // A full copy of the process's format settings; no owner until the tree sets it.
    TCustomSettings();
    INodeOptionsOwner *GetOwner() const { return fOwner; }
    void SetOwner(INodeOptionsOwner *owner) { fOwner = owner; }
    // From other settings: both separators, then the owner repaints.
    void Assign(const rtl::TPersistent *source) override;

    // The whole record the tree formats its values with.
    const rtl::TFormatSettings &Values() const { return fValues; }
    QChar DecimalSeparator() const { return fValues.DecimalSeparator; }
    void SetDecimalSeparator(QChar value);
    QChar ThousandSeparator() const { return fValues.ThousandSeparator; }
    void SetThousandSeparator(QChar value);

    // Written to a form only where they differ from the process's settings; the tree
    // writes CustomSettings at all only when one of them is.
    bool IsDecimalSeparatorStored() const;
    bool IsThousandSeparatorStored() const;
    bool IsStored() const { return IsDecimalSeparatorStored() || IsThousandSeparatorStored(); }

private:
    void Changed();
    INodeOptionsOwner *fOwner = nullptr;
    rtl::TFormatSettings fValues;
};

// Publishes the four classes and their enumerations to form files (once).
void RegisterNodeOptionClasses();
