#pragma once
// The interactive rich panel: a focusable control showing one rich content, tracking the
// atom under the mouse, turning presses and releases on the same atom id into click
// events (posted as message 1796, so they run after the mouse handler), toggling button
// groups, editing its edit atoms in place through the one atom editor (Tab and Enter move
// between them), showing a rich hint per atom, and reading and writing atoms by id.
//
// Atoms handed through posted messages are looked up again when the message arrives: a
// content reloaded in between drops the message instead of reaching a freed atom.
//
// Main thread only.
#include "controls/GDIPUtils.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"
#include "richcontrols/Didar.Classes.h"
#include "richcontrols/Didar.Utils.RichContent.h"
#include "richcontrols/Didar.ZELControls.Input.h"
#include "richcontrols/Didar.ZELControls.Options.h"
#include "richcontrols/Didar.ZELHint.h"

#include <QHash>
#include <functional>
#include <memory>

// Messages of the panel to itself (the atom editor's own are in Didar.Utils.AtomEditor.h).
enum : vcl::UINT {
    UM_ATOMCLICK = 1796,     // wParam atom id: a click on the atom
    UM_ELLIPSISCLICK = 1797, // accepted, nothing done
    UM_PAINTCUREDIT = 1798,  // wParam atom id: start editing it
    UM_BEGINEDIT = 1800,     // wParam the edit atom
    UM_ENDEDIT = 1801,
    UM_COMBOUP = 1803,       // accepted, nothing done
    UM_COLORBTNCLICK = 1804, // wParam atom id; accepted, nothing done
    UM_WINBTNDOWN = 1805,    // wParam the atom
    UM_WINBTNCLICK = 1806,   // wParam atom id
    UM_DROPDOWN = 1814,      // wParam the atom: open or close its list
    UM_COMBOCLICK = 1815,    // accepted, nothing done
    UM_VALUEREPLACED = 1818, // accepted, nothing done
};

using TLinkClickEvent = std::function<void(vcl::TControl *sender, int id)>;
using TCheckClickEvent = std::function<void(vcl::TControl *sender, int id, bool state)>;
using TWinLinkClickEvent =
    std::function<void(vcl::TControl *sender, int id, const QString &text, const QString &hint)>;
using TWinHintEvent = std::function<void(vcl::TControl *sender, int id, TRichContent &aHint)>;
using TAtomEditEvent = std::function<void(vcl::TControl *sender, int id, const QString &text)>;
using TAtomDropDownEvent = std::function<void(vcl::TControl *sender, int id, TDropDownList *list)>;

class TCustomRichPanel : public vcl::TCustomControl {
public:
    explicit TCustomRichPanel(rtl::TComponent *owner = nullptr);
    ~TCustomRichPanel() override;

    TRichContent &RichContent() const { return *fContent; }
    // Ends any edit, keeps the markup and loads it into the content.
    void LoadMarkup(const QString &aText);
    QString HtmlText() const { return fHtmlText; }
    // Posts the click of the atom with that id, as a user's click would; nothing without one.
    void Click(int id);
    using vcl::TCustomControl::Click;

    // --- appearance
    vcl::TColor BorderColor() const { return fBorderColor; }
    void SetBorderColor(vcl::TColor value);
    TBorderWidths &BorderWidths() { return *fBorderWidths; }
    void SetBorderWidths(const TBorderWidths &value);
    vcl::TColor LinkColor() const { return fLinkColor; }
    void SetLinkColor(vcl::TColor value);
    QString HighlightText() const { return fHighlightText; }
    void SetHighlightText(const QString &value);
    TContentHorzAlign HorzAlign() const { return fContent->HorzAlign(); }
    void SetHorzAlign(TContentHorzAlign value);
    TContentVertAlign VertAlign() const { return fContent->VertAlign(); }
    void SetVertAlign(TContentVertAlign value);
    // Not owned; forgotten when it is freed.
    TSVGIconImageCollection *Images() const { return fImages; }
    void SetImages(TSVGIconImageCollection *value);
    TGPRoundCorners RoundCorners() const { return fRoundCorners; }
    void SetRoundCorners(TGPRoundCorners value);
    // Kept in 0..16.
    int RoundRadius() const { return fRoundRadius; }
    void SetRoundRadius(int value);
    TDrawTextOptions Options() const { return fOptions; }
    void SetOptions(TDrawTextOptions value);
    // The client rectangle less the border.
    vcl::TRect ContentRect() const { return fContentRect; }

    // --- keyboard
    TKeysAction &KeysAction() { return *fKeysAction; }
    TNodeTabAction TabAction() const { return fTabAction; }
    void SetTabAction(TNodeTabAction value) { fTabAction = value; }
    TDefaultFocus DefaultFocus() const { return fDefaultFocus; }

    // The control hosting the panel (not owned; forgotten when freed).
    vcl::TWinControl *AttachedCtrl() const { return fAttachedCtrl; }
    void SetAttachedCtrl(vcl::TWinControl *value);

    // --- atoms by id (see the class comment of each in the .cpp)
    TDropDownList *DropDownList(int id) const;
    void SetDropDownList(int id, TDropDownList *list);
    QString AText(int id) const;
    void SetAText(int id, const QString &value);
    bool AEnabled(int id) const;
    void SetAEnabled(int id, bool value);
    QString AHint(int id) const;
    void SetAHint(int id, const QString &value);
    int AValue(int id) const;
    void SetAValue(int id, int value);
    rtl::TDateTime ADate(int id) const;
    void SetADate(int id, rtl::TDateTime value);
    QString AData(int id) const;
    void SetAData(int id, const QString &value);
    vcl::TColor ABorderColor(int id) const;
    void SetABorderColor(int id, vcl::TColor value);
    bool AChecked(int id) const;
    void SetAChecked(int id, bool value);
    QChar AGlyph(int id) const;
    void SetAGlyph(int id, QChar value);

    // --- what tests and hosts read
    TAtomItem *AtomOver() const { return fAtomOver; }
    TAtomItem *AtomDown() const { return fAtomDown; }
    TAtomEdit *CurEdit() const { return fCurEdit; }
    std::uint16_t ActiveAtom() const { return fActiveAtom; }
    TNodeItemParts LastParts() const { return nip; }
    // The atom's (or its button's) rectangle found by the last hit test, client coordinates.
    vcl::TRect HitRect() const { return mii.rect; }
    TMouseStates MouseStates() const { return fMouseStates; }
    // The hit test at (x, y) of the client area; also what the mouse handlers use.
    TNodeItemParts HitTestAtom(int x, int y);
    // The rectangle of an atom in client coordinates (nested paragraphs included).
    vcl::TRect AtomClientRect(const TAtomItem *atom) const;
    // Moves the edit to the next (previous) enabled edit atom after aFrom; false when
    // there is none (no wrap-around) or aFrom is not in the content.
    bool MoveToEditAtom(TAtomItem *aFrom, bool aForward);

    // --- events
    TLinkClickEvent OnButtonClick, OnSearchClick, OnEllipsisClick;
    TCheckClickEvent OnCheckClick;
    TWinLinkClickEvent OnLinkClick;
    TWinHintEvent OnHint;
    // OnEditEnter and OnEditLeave are stored for form files and never raised.
    TAtomEditEvent OnEditLeave, OnEditChange, OnEditWinBtn, OnEditEnter;
    TAtomDropDownEvent OnLoadDropList;

    void SetFocus() override;
    void Dispatch(vcl::TMessage &message) override;
    void Notification(rtl::TComponent *component, rtl::TOperation operation) override;

protected:
    virtual void UpdateContentRect();
    virtual void PaintBorder();
    virtual void AttachedCtrlChanged() {}

    void CreateParams(vcl::TCreateParams &params) override;
    void Paint() override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseMove(vcl::TShiftState shift, int x, int y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void KeyDown(vcl::WORD &key, vcl::TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void BoundsChanged() override;

private:
    // Repaints the content rectangle (the whole client area with `all`).
    void InvalidateContent();
    void InvalidateAtom(const TAtomItem *atom);
    // The atom when it still belongs to the content, else null.
    TAtomItem *Live(const void *atom) const;
    TAtomItem *FindAtom(int id) const;
    TAtomItem *AtomAt(int x, int y) const;
    TAtomEdit *FindEdit(int id) const;
    void BorderWidthsChanged();
    void EndEdit();
    void BeginEdit(TAtomEdit *atom);
    void DoAtomClick(int id);
    int TextLeft(const TAtomEdit *edit) const;
    void PlaceCaret(int x, vcl::TShiftState shift);
    void HintShow(vcl::THintInfo &info);
    void ForgetHint();
    void FocusGained();
    void WriteText(TAtomItem *atom, const QString &text);
    bool PressOnDropButton() const;

    std::unique_ptr<TRichContent> fContent;
    QHash<int, TDropDownList *> fDropDownList; // not owned; forgotten when freed
    vcl::TRect fContentRect;
    std::unique_ptr<TBorderWidths> fBorderWidths;
    TSVGIconImageCollection *fImages = nullptr;
    TAtomItem *fAtomOver = nullptr;
    TAtomItem *fAtomDown = nullptr;
    TAtomEdit *fCurEdit = nullptr;
    std::uint16_t fActiveAtom = 0;
    TDefaultFocus fDefaultFocus = dfFirst;
    bool fPaintCurEdit = false;
    bool fListOpenAtPress = false;
    vcl::TColor fBorderColor = vcl::TColor(12632256);
    vcl::TColor fLinkColor = vcl::TColor(16711680);
    TGPRoundCorners fRoundCorners = AllRoundCorners();
    int fRoundRadius = 0;
    QString fHtmlText;
    THintWindowData fHintData;
    vcl::TRect lastCaptureRect;
    vcl::TCursor screenCursor = vcl::crDefault;
    // The last hit test: position, atom, its client rectangle, the button pressed.
    struct THit {
        int x = 0, y = 0;
        TAtomItem *atom = nullptr;
        vcl::TRect rect;
        vcl::TMouseButton downBtn = vcl::mbLeft;
        vcl::TPoint downPos;
    } mii;
    TNodeItemParts nip, lastNip;
    TMouseStates fMouseStates;
    std::unique_ptr<TKeysAction> fKeysAction;
    TNodeTabAction fTabAction = taDefault;
    TDrawTextOptions fOptions{toWordBreak};
    vcl::TWinControl *fAttachedCtrl = nullptr;
    QString fHighlightText;
};
