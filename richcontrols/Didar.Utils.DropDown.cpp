#include "richcontrols/Didar.Utils.DropDown.h"

#include "platform/vcl/WinApi.h"
#include "richcontrols/Didar.Classes.h"
#include "richcontrols/Didar.Utils.RichContent.h"

#include <algorithm>

namespace {

TDropDownPanel **gEditorReference = nullptr;

} // namespace

TDropDownPanel::TDropDownPanel(rtl::TComponent *owner) : vcl::TCustomControl(owner) { SetVisible(false); }

TDropDownPanel::~TDropDownPanel()
{
    if (gEditorReference && *gEditorReference == this)
        *gEditorReference = nullptr;
}

void TDropDownPanel::WatchReference(TDropDownPanel **reference) { gEditorReference = reference; }

void TDropDownPanel::CreateParams(vcl::TCreateParams &params)
{
    vcl::TCustomControl::CreateParams(params);
    params.Style = vcl::WS_POPUP | vcl::WS_CLIPCHILDREN | vcl::WS_CLIPSIBLINGS;
    params.ExStyle |= vcl::WS_EX_TOOLWINDOW | vcl::WS_EX_TOPMOST | vcl::WS_EX_NOACTIVATE;
}

void TDropDownPanel::SetOwnerInfo(TRichContent *content, TAtomEdit *atom, void *tagX, void *tagY)
{
    fContent = content;
    fAtom = atom;
    fTagX = tagX;
    fTagY = tagY;
}

void TDropDownPanel::DropDown()
{
    SetBounds(fDropLocation.X, fDropLocation.Y, std::max(fDropSize.cx, 1), std::max(fDropSize.cy, 1));
    Show();
}

void TDropDownPanel::CloseUp() { Hide(); }

bool TDropDownPanel::IsMe(const vcl::TControl *control) const
{
    return control && (control == this || ContainsControl(control));
}

void TDropDownPanel::DoGetPopupRect(int inset)
{
    fDropSize = vcl::TSize{std::max(fDropSize.cx, fItemSize.cx), std::max(fDropSize.cy, fItemSize.cy)};
}

void TDropDownPanel::KeyDown(vcl::WORD &key, vcl::TShiftState shift)
{
    if (key == vcl::VK_ESCAPE) {
        CloseUp();
        key = 0;
    } else if (key == vcl::VK_RETURN) {
        ReplaceValue();
        CloseUp();
        key = 0;
    } else {
        vcl::TCustomControl::KeyDown(key, shift);
    }
}

TDropDownListBox::TDropDownListBox(rtl::TComponent *owner) : TDropDownPanel(owner) {}

void TDropDownListBox::SetItemIndex(int index)
{
    const int count = fValues ? fValues->Count() : 0;
    fItemIndex = index >= 0 && index < count ? index : -1;
}

void TDropDownListBox::DoFillDropList(TAtomEdit *atom)
{
    fValues = atom ? atom->DropList : nullptr;
    SetItemIndex(fValues && atom ? fValues->GetIndex(atom->Ident) : -1);
}

void TDropDownListBox::DoGetPopupRect(int inset)
{
    const int rows = std::max(fValues ? fValues->Count() : 0, 1);
    const int rowHeight = fRowHeight > 0 ? fRowHeight : fItemSize.cy;
    fDropSize = vcl::TSize{std::max(fDropSize.cx, fItemSize.cx), rows * rowHeight + 2 * inset};
}

void TDropDownListBox::ReplaceValue()
{
    if (!fAtom || !fValues || fItemIndex < 0)
        return;
    fAtom->Ident = fValues->GetIdent(fItemIndex);
    fAtom->SetText(fValues->getDesc(fItemIndex));
}

void TDropDownListBox::Select(const QString &text)
{
    if (!fValues || text.isEmpty())
        return;
    for (int i = 0; i < fValues->Count(); ++i)
        if (fValues->getDesc(i).startsWith(text, Qt::CaseInsensitive)) {
            fItemIndex = i;
            return;
        }
}

TDropDownCalendar::TDropDownCalendar(rtl::TComponent *owner) : TDropDownPanel(owner) {}

void TDropDownCalendar::DoFillDropList(TAtomEdit *atom)
{
    fDate = 0;
    if (atom)
        Select(atom->Text());
}

void TDropDownCalendar::ReplaceValue()
{
    if (fAtom)
        fAtom->SetText(fDate == 0 ? QString() : rtl::DateToStr(fDate));
}

void TDropDownCalendar::Select(const QString &text)
{
    rtl::TDateTime date = 0;
    if (rtl::TryStrToDate(text.trimmed(), date))
        fDate = date;
}
