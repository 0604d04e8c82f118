// The node tree's clipboard: its items copied, cut and pasted as plain text, and the
// Ctrl+C, Ctrl+V and Ctrl+X shortcuts.
#include "richcontrols/Didar.ZELControls.h"

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Keyboard.h"
#include "richcontrols/Didar.Utils.AtomEditor.h"

#include <algorithm>

using namespace vcl;

namespace {

// An edit atom may be built as a plain atom of that kind: only a real edit has a type.
bool IsPassword(const TAtomItem *a)
{
    const auto *edit = dynamic_cast<const TAtomEdit *>(a);
    return edit && edit->DataType == dtPassword;
}

} // namespace

bool TNodeTree::AskClipboard(bool option, const TClipboardEvent &event)
{
    bool allow = option;
    if (allow && event)
        event(this, allow);
    return allow;
}

bool TNodeTree::AllowCopy() { return AskClipboard(fClipboardOptions->Copy(), OnClipboardCopy); }
bool TNodeTree::AllowPaste() { return AskClipboard(fClipboardOptions->Paste(), OnClipboardPaste); }
bool TNodeTree::AllowCut() { return AskClipboard(fClipboardOptions->Cut(), OnClipboardCut); }
bool TNodeTree::AllowMove() { return AskClipboard(fClipboardOptions->Move(), OnClipboardMove); }

QString TNodeTree::ClipboardText(const TRichContent &content)
{
    const std::vector<TAtomItem *> atoms = content.GetAllAtoms();
    const bool secret = std::any_of(atoms.begin(), atoms.end(), IsPassword);
    if (!secret)
        return content.ToString();
    // A password leaves the control only as the row shows it.
    QString result;
    bool first = true;
    for (const TAtomItem *a : atoms) {
        QString piece;
        switch (a->AType()) {
        case atTEXT:
        case atLABEL:
        case atBUTTON:
        case atCHECK: piece = a->Text(); break;
        case atEDIT:
            piece = IsPassword(a) ? QString(a->Text().size(), TAtomEditor::fPasswordChar) : a->Text();
            break;
        default: continue;
        }
        if (!first)
            result += u' ';
        first = false;
        result += piece;
    }
    return result;
}

bool TNodeTree::CopyToClipboard()
{
    if (!AllowCopy())
        return false;
    QString text;
    if (MultiSelect() == msRow && fSelection->Progressing()) {
        const int last = std::min(fSelection->Bottom(), Count() - 1);
        for (int i = fSelection->Top(); i <= last; ++i)
            if (TNodeItem *row = Items(i); row && row->IsVisible())
                text += ClipboardText(row->Content()) + QStringLiteral("\r\n");
    } else if (TNodeItem *item = Current()) {
        text = ClipboardText(item->Content());
    }
    Clipboard().SetAsText(text);
    return true;
}

bool TNodeTree::CutToClipboard()
{
    if (!AllowCut())
        return false;
    // Rows that never reached the clipboard are not deleted.
    if (!CopyToClipboard())
        return true;
    if (MultiSelect() != msRow || !fSelection->Progressing())
        return true;
    const int top = fSelection->Top();
    const int bottom = std::min(fSelection->Bottom(), Count() - 1);
    fSelection->Hide();
    // From the bottom up, so the indices still to visit stay valid; a row already gone
    // with its parent's subtree is passed over.
    for (int i = bottom; i >= top; --i)
        if (TNodeItem *row = Items(i))
            row->Delete();
    return true;
}

bool TNodeTree::PasteFromClipboard()
{
    if (!AllowPaste())
        return false;
    if (!Clipboard().HasFormat(CF_TEXT))
        return false;
    const QString text = Clipboard().AsText();
    TNodeItem *current = Current();
    if (current && fClipboardOptions->PasteMode() == pmOverwrite) {
        current->Content().Clear();
        current->Content().AddAtom(atTEXT).SetText(text);
        Invalidate();
        return true;
    }
    TNodeItem *item = AddChildNode(current);
    if (!item)
        return true;
    item->Content().AddAtom(atTEXT).SetText(text);
    Invalidate();
    DoRowInserted(item->Index());
    return true;
}

bool TNodeTree::ClipboardDispatch(TMessage &m)
{
    if (m.Msg != CN_KEYDOWN)
        return false;
    // The editor takes its own keys: they reach it as plain key messages.
    if (EditorActive()) {
        m.Result = 0;
        return true;
    }
    if (GetKeyState(VK_CONTROL) >= 0)
        return false;
    bool done = false;
    switch (m.WParam) {
    case 'C': done = CopyToClipboard(); break;
    case 'V': done = PasteFromClipboard(); break;
    case 'X': done = CutToClipboard(); break;
    default: return false;
    }
    if (!done)
        return false;
    m.Result = 1;
    return true;
}
