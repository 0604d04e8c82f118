#pragma once
// The drop-down panels that the atom editor opens under an edit atom: a borderless
// top-level tool window placed at a screen point. The panel is abstract in what it shows;
// TDropDownListBox offers the atom's value list and TDropDownCalendar a date. This is the
// part the editor and the hosts rely on (placement fields and the virtual operations);
// the list and calendar painting come with their own controls.
#include "controls/GDIPUtils.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Controls.h"

#include <QString>

class TRichContent;
class TAtomEdit;
class TDropDownList;

class TDropDownPanel : public vcl::TCustomControl {
public:
    explicit TDropDownPanel(rtl::TComponent *owner = nullptr);
    // Clears the editor's reference when it still names this panel.
    ~TDropDownPanel() override;

    int ShadowRadius() const { return fShadowRadius; }
    void SetShadowRadius(int value) { fShadowRadius = value; }
    TGPRoundCorners ShadowCorners() const { return fShadowCorners; }
    void SetShadowCorners(TGPRoundCorners value) { fShadowCorners = value; }
    // The panel's top-left corner on the screen.
    vcl::TPoint DropLocation() const { return fDropLocation; }
    void SetDropLocation(vcl::TPoint value) { fDropLocation = value; }
    // Moves the panel from the atom; hosts set it when the editor asks them (message 1811).
    vcl::TPoint LocOffset() const { return fLocOffset; }
    void SetLocOffset(vcl::TPoint value) { fLocOffset = value; }
    vcl::TSize DropSize() const { return fDropSize; }
    void SetDropSize(vcl::TSize value) { fDropSize = value; }
    vcl::TSize ItemSize() const { return fItemSize; }
    void SetItemSize(vcl::TSize value) { fItemSize = value; }

    // The content and atom edited, and the host's column and row tags (null outside a grid).
    virtual void SetOwnerInfo(TRichContent *content, TAtomEdit *atom, void *tagX, void *tagY);
    // Shown at DropLocation with DropSize.
    virtual void DropDown();
    virtual void CloseUp();
    // The panel itself or a control inside it.
    virtual bool IsMe(const vcl::TControl *control) const;
    virtual void DoFillDropList(TAtomEdit *atom) {}
    // Works out DropSize from the items, `inset` being the room left around the panel.
    virtual void DoGetPopupRect(int inset);
    // Writes the chosen value into the atom.
    virtual void ReplaceValue() {}
    // Positions the panel on the first entry that matches `text`.
    virtual void Select(const QString &text) {}
    // Escape closes; Enter writes the value and closes.
    void KeyDown(vcl::WORD &key, vcl::TShiftState shift) override;

    TRichContent *Content() const { return fContent; }
    TAtomEdit *Atom() const { return fAtom; }
    void *TagX() const { return fTagX; }
    void *TagY() const { return fTagY; }

    // The editor's panel reference: the destructor of the panel it names sets it to null.
    static void WatchReference(TDropDownPanel **reference);

protected:
    void CreateParams(vcl::TCreateParams &params) override;

    int fShadowRadius = 0;
    TGPRoundCorners fShadowCorners = AllRoundCorners();
    vcl::TPoint fDropLocation;
    vcl::TPoint fLocOffset;
    vcl::TSize fDropSize;
    vcl::TSize fItemSize;
    TRichContent *fContent = nullptr;
    TAtomEdit *fAtom = nullptr;
    void *fTagX = nullptr;
    void *fTagY = nullptr;
};

// The values of the atom's list, one row each.
class TDropDownListBox : public TDropDownPanel {
public:
    explicit TDropDownListBox(rtl::TComponent *owner = nullptr);

    // The rows' height (the editor sets it to the atom's height + 2).
    int RowHeight() const { return fRowHeight; }
    void SetRowHeight(int value) { fRowHeight = value; }
    TDropDownList *Values() const { return fValues; }
    int ItemIndex() const { return fItemIndex; }
    void SetItemIndex(int index);

    // The atom's value list (not owned), positioned on the atom's ident.
    void DoFillDropList(TAtomEdit *atom) override;
    // Rows of RowHeight, at least one, as wide as the item size asks.
    void DoGetPopupRect(int inset) override;
    // The atom takes the chosen entry's ident and description.
    void ReplaceValue() override;
    // The first entry whose description begins with `text` (without case); none for an
    // empty text or no such entry.
    void Select(const QString &text) override;

private:
    TDropDownList *fValues = nullptr;
    int fRowHeight = 0;
    int fItemIndex = -1;
};

// A month calendar; the atom takes the date written "dd/mm/yyyy".
class TDropDownCalendar : public TDropDownPanel {
public:
    explicit TDropDownCalendar(rtl::TComponent *owner = nullptr);

    // 0: no date.
    rtl::TDateTime Date() const { return fDate; }
    void SetDate(rtl::TDateTime value) { fDate = value; }

    // The atom's date when its text reads as one, else no date.
    void DoFillDropList(TAtomEdit *atom) override;
    // The atom's text becomes the date (empty without one).
    void ReplaceValue() override;
    // Selects the date that `text` reads as ("dd/mm/yyyy"), leaving it otherwise.
    void Select(const QString &text) override;

private:
    rtl::TDateTime fDate = 0;
};
