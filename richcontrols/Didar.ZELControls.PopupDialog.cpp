/*
 * Runs a borderless popup form whose rows sit in one node tree filling the client area, with its
 * shadow in a separate window. Callers register drop-down lists and add rows, then call Popup,
 * which settles scale and size, places shadow and form through ShowPopup and starts an edit.
 * Escape or the loss of activation or focus leads to closing, and the close action frees the form.
 * fIsClosing, cleared by Popup and set by CloseUp, keeps messages raised while hiding from
 * starting a second close.
 */
#include "richcontrols/Didar.ZELControls.PopupDialog.h"

#include "platform/rtl/Application.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/WinApi.h"
#include "richcontrols/Didar.Utils.DropDown.h"
#include "richcontrols/Didar.Utils.h"
#include "richcontrols/Didar.ZELControls.h"

TPopupDialog::TPopupDialog(rtl::TComponent *aOwner) : vcl::TForm(aOwner), TPopupFrameOptions(8, AllRoundCorners())
{
    // A null owner passes; an owner that is not a windowed control is rejected before anything is
    // built.
    if (aOwner && !dynamic_cast<vcl::TWinControl *>(aOwner))
        throw rtl::EInvalidCast(rtl::texts::InvalidCast);
    SetVisible(false);
    SetBorderStyle(vcl::bsNone);
    SetPosition(vcl::poDesigned);
    SetBorderWidth(0);
    // With key preview the form's OnKeyDown sees Escape before the focused editor in the tree
    // does.
    SetKeyPreview(true);
    SetColor(vcl::clWindow);
    SetTabStop(true);

    OnDeactivate = [this](vcl::TControl *) { Close(); };
    OnKeyDown = [this](vcl::TControl *, vcl::WORD &key, vcl::TShiftState) {
        if (key == vcl::VK_ESCAPE) {
            // Zeroing the key stops its further handling; fCanceled must be set before Close,
            // because OnCloseQuery reads it.
            key = 0;
            fCanceled = true;
            Close();
        }
    };
    OnCloseQuery = [this](vcl::TCustomForm *, bool &) {
        // Escape leaves the running edit alone; any other close ends the edit of a changed row.
        if (fCanceled)
            return;
        if (TNodeItem *row = fTree->Current(); row && row->Modified())
            fTree->EndEdit(false);
    };
    // The form frees itself after closing, so a pointer to it must not be used once a close has
    // gone through.
    OnClose = [](vcl::TCustomForm *, vcl::TCloseAction &action) { action = vcl::caFree; };

    fTree = new TNodeTree(this);
    fTree->SetParent(this);
    fTree->SetSelColor(vcl::clNone);
    fTree->SetSelBorder(vcl::clNone);
    // Without a selection fill the current row keeps the plain text colour: the white
    // selection text would hide the label of the row being edited.
    fTree->SetSelTextColor(vcl::clWindowText);
    fTree->SetCaptionHeight(0);
    fTree->SetFooterHeight(0);
    fTree->Defaults().SetRowHeight(21);
    fTree->SetAutoEdit(true);
    fTree->SetRowOddColor(vcl::clNone);
    fTree->SetFolderMode(fmNone);
    fTree->SetFolders(false);
    fTree->SetCheckboxes(false);
    fTree->SetBorderStyle(TNodeBorderStyle::bsNone);
    fTree->SetAlign(vcl::alClient);
    fTree->SetVisible(true);
}

TPopupDialog::~TPopupDialog()
{
    fWndShadow.reset();
    fDropDownDic.clear();
}

void TPopupDialog::CreateParams(vcl::TCreateParams &params)
{
    vcl::TForm::CreateParams(params);
    params.Style = (params.Style & ~vcl::WS_CAPTION) | vcl::WS_POPUP;
    params.ExStyle |= vcl::WS_EX_TOPMOST | vcl::WS_EX_TOOLWINDOW;
    // A top-level popup whatever its owner; an explicit popup parent stays its owner window.
    if (PopupMode() != vcl::pmExplicit)
        params.WndParent = 0;
}

void TPopupDialog::DestroyWnd()
{
    // The shadow follows the life of the form's window handle, so it goes before the handle does,
    // also when the window is merely recreated.
    fWndShadow.reset();
    vcl::TForm::DestroyWnd();
}

int TPopupDialog::RowHeight() const { return fTree->Defaults().RowHeight(); }

void TPopupDialog::SetRowHeight(int value) { fTree->Defaults().SetRowHeight(value); }

void TPopupDialog::SetActiveIndex(int value)
{
    if (value == fActiveIndex)
        return;
    fActiveIndex = value;
    fTree->SetItemIndex(value);
}

// Shared start of the row builders: the label cell takes the current fLabelWidth, so labels added
// under one width line up and the callers append their field after it.
TNodeItem *TPopupDialog::AddRow(const QString &aLabel)
{
    TNodeItem *row = fTree->AddChildNode(nullptr, nullptr);
    row->Content().Title(aLabel).AWidth(fLabelWidth);
    return row;
}

TNodeItem *TPopupDialog::Caption(const QString &aLabel) { return AddRow(aLabel); }

TNodeItem *TPopupDialog::Button(const QString &aLabel, const QStringList &aButtons, int aIndex,
                                TAtomButtonClick aChange)
{
    TNodeItem *row = AddRow(aLabel);
    row->Content().Button(aButtons, aIndex, std::move(aChange));
    return row;
}

TNodeItem *TPopupDialog::AddField(const QString &aLabel, const QString &aValue, const TAtomEditChange &aOnChange)
{
    TNodeItem *row = AddRow(aLabel);
    row->Content().Edit(aValue, aOnChange).AWidth(-1);
    return row;
}

TNodeItem *TPopupDialog::AddField(const QString &aLabel, bool aValue, const TAtomEditChange &aOnChange)
{
    TNodeItem *row = AddRow(aLabel);
    row->Content().Check(aValue, aOnChange);
    return row;
}

TNodeItem *TPopupDialog::AddEnumField(const QString &aLabel, int aValue, TDropDownList *aList,
                                      const TAtomEditChange &aOnChange)
{
    TNodeItem *row = AddRow(aLabel);
    row->Content().Edit(aValue, aOnChange).AWidth(-1).ACombo(aList, dsDropDownList);
    return row;
}

// Returns null for an unknown name and adds no entry; the dictionary keeps ownership of a list it
// returns.
TDropDownList *TPopupDialog::FindDropDownList(const QString &aName) const
{
    const auto it = fDropDownDic.constFind(aName);
    return it == fDropDownDic.constEnd() ? nullptr : it->get();
}

// Items are stored as index=text, so Off and On become 0=Off and 1=On. Registering a name again
// replaces its list, and the dictionary lets go of the former one.
TDropDownList *TPopupDialog::RegisterEnumList(const QString &aName, const QStringList &aIdents)
{
    auto list = std::make_shared<TDropDownList>(nullptr);
    for (int i = 0; i < aIdents.size(); ++i)
        list->Add(QString::number(i) + u'=' + aIdents.at(i));
    fDropDownDic.insert(aName, list);
    return list.get();
}

// Reads a flat sequence in which a number gives the key of the text after it: 5, Red, Blue adds
// 5=Red and then plain Blue. An existing list of that name is extended, not cleared.
void TPopupDialog::CreateDropDownList(const QString &aName, const QVariantList &values)
{
    TDropDownList *list = FindDropDownList(aName);
    if (!list) {
        auto created = std::make_shared<TDropDownList>(nullptr);
        list = created.get();
        fDropDownDic.insert(aName, created);
    }
    // -1 means no key is waiting, so a -1 in the input acts as no key; of two numbers in a row the
    // later one wins.
    int pending = -1;
    for (const QVariant &value : values) {
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
            pending = int(value.toUInt());
            break;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            // Only the low 32 bits of a 64-bit key are kept.
            pending = int(std::uint32_t(value.toULongLong()));
            break;
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::QChar:
        case QMetaType::Char:
            if (pending != -1)
                list->Add(QString::number(pending) + u'=' + value.toString());
            else
                list->Add(value.toString());
            pending = -1;
            break;
        default:
            break;
        }
    }
}

void TPopupDialog::Popup(int x, int y)
{
    if (Visible())
        return;
    fIsClosing = false;
    fDialogLocation = vcl::TPoint{x, y};
    // On a monitor of another DPI the dialog is scaled before it is measured, so that its
    // frame fits the window and showing it rescales nothing.
    if (vcl::TMonitor *monitor = vcl::Screen().MonitorFromPoint(fDialogLocation))
        ScaleForPPI(monitor->PixelsPerInch());
    // Sizes of zero or less are filled in here and stored. The height comes from the tree's
    // visible height, so rows should be added before this call.
    if (fDialogSize.cx <= 0)
        fDialogSize.cx = 240;
    if (fDialogSize.cy <= 0)
        fDialogSize.cy = fTree->VisibleHeight() + fTree->Margins().Top() + fTree->Margins().Bottom()
                         + 2 * ScaleToDpi(2);
    ShowPopup();
    if (CanFocus()) {
        SetFocus();
        fTree->SetAutoEdit(true);
        // The index is applied again because SetActiveIndex skips an unchanged value; the edit
        // then starts on whichever row the tree reports as current.
        fTree->SetItemIndex(fActiveIndex);
        fTree->BeginEdit(0, fTree->ItemIndex(), 0, eoNone);
    }
}

void TPopupDialog::ShowPopup()
{
    fWndShadow.reset();
    if (!fShadowBmp)
        fShadowBmp = std::make_unique<TGPBitmap>();
    const TPopupShadowLook look{fShadowRadius, fShadowCorners, ScaleToDpi(fShadowSize), ScaleToDpi(1), Color(), false};
    vcl::TRect inner;
    // The shadow call fills inner with the form's place relative to the dialog location. With
    // location 100,50 and inner running from 8,8 to 232,132, the form lands at 108,58 and measures
    // 224 by 124.
    fWndShadow = ShowPopupShadow(*fShadowBmp, fDialogLocation, fDialogSize, look, inner);
    SetBounds(fDialogLocation.X + inner.Left, fDialogLocation.Y + inner.Top, inner.Width(), inner.Height());
    SetVisible(true);
    Update();
}

void TPopupDialog::CloseUp()
{
    if (!Visible())
        return;
    // Set before Hide, since hiding can take away focus and activation, and Dispatch would
    // otherwise call back into here.
    fIsClosing = true;
    Hide();
    Close();
}

bool TPopupDialog::IsOwnWindow(vcl::HWND window) const
{
    // Focus going to no window at all counts as staying inside, so it does not close the popup.
    if (window == 0)
        return true;
    const vcl::TWinControl *control = vcl::FindControl(window);
    return control && (control == this || ContainsControl(control));
}

void TPopupDialog::Dispatch(vcl::TMessage &message)
{
    switch (message.Msg) {
    case vcl::WM_ACTIVATE:
        vcl::TForm::Dispatch(message);
        // The low word holds the activation state and the high word the minimized flag, hence the
        // mask.
        if ((message.WParam & 0xFFFF) == vcl::WA_INACTIVE && Visible() && !fIsClosing)
            CloseUp();
        return;
    case vcl::WM_KILLFOCUS:
        vcl::TForm::Dispatch(message);
        if (!fIsClosing && !IsOwnWindow(vcl::HWND(message.WParam)))
            CloseUp();
        return;
    case vcl::WM_KEYDOWN:
        if (message.WParam == vcl::VK_ESCAPE) {
            message.WParam = 0;
            CloseUp();
            return;
        }
        break;
    case vcl::WM_CANCELMODE:
        vcl::TForm::Dispatch(message);
        if (reinterpret_cast<const vcl::TControl *>(message.LParam) != this && Visible() && !fIsClosing)
            CloseUp();
        return;
    case vcl::CM_VISIBLECHANGED:
        vcl::TForm::Dispatch(message);
        // Hiding the form by whatever route takes the shadow off screen too; its window stays
        // until the next ShowPopup or the loss of the handle.
        if (message.WParam == 0 && fWndShadow)
            vcl::ShowWindow(fWndShadow->Handle(), vcl::SW_HIDE);
        return;
    default:
        break;
    }
    vcl::TForm::Dispatch(message);
}
