/*
 * Asks the folder browser for a folder and carries the answer back into the edit's text.
 * ClickButton does the whole round: a handler may change the start folder, a request is filled
 * from the properties, and the browser calls back for its position once it knows its size.
 * OnDialogClose hears the outcome before the text changes. KeyDown and KeyUp share one flag so
 * that F4 leads there once per press.
 */
#include "controls/Didar.ZELDirectoryEdit.h"

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/WinApi.h"

#include <QDir>
#include <QFileInfo>

using namespace vcl;

TZELDirectoryEdit::TZELDirectoryEdit(rtl::TComponent *owner) : TZELPathEdit(owner, QStringLiteral("dossier")) {}

TPoint PlacerNavigateurDossier(const TRect &edit, TSize dialog, const TRect &workArea)
{
    int x = edit.Left;
    const int y = edit.Bottom;
    if (x + dialog.cx > workArea.Right)
        x -= dialog.cx;
    if (y + dialog.cy < workArea.Bottom)
        return {x, y};
    // With a work area ending at 1040, an edit ending at 700 and a dialog 400 high, 1100 is past
    // the end, so y becomes 1040 - 400 - 224 = 416.
    return {x, workArea.Bottom - dialog.cy - 224};
}

void TZELDirectoryEdit::ClickButton()
{
    QString start = Text().isEmpty() ? QDir::currentPath() : Text();
    if (OnShowDirectoryDialog)
        OnShowDirectoryDialog(this, start);
    TFolderBrowseRequest request;
    request.Title = fBrowseDialogText;
    request.StartPath = start;
    request.AllowNewFolder = fAllowNewFolder;
    // Shares are offered only together with new folders; AllowShares alone has no effect.
    request.Shares = fAllowNewFolder && fAllowShares;
    request.Owner = Parent();
    request.Place = [this](TSize size) {
        // Left and Top are relative to the parent, so the parent converts them to screen
        // coordinates.
        const TPoint corner = Parent() ? Parent()->ClientToScreen({Left(), Top()}) : TPoint{Left(), Top()};
        const TRect onScreen = Bounds(corner.X, corner.Y, Width(), Height());
        const TMonitor *monitor = Screen().MonitorFromPoint(corner);
        const TRect work = monitor ? monitor->WorkareaRect() : Screen().WorkAreaRect();
        return PlacerNavigateurDossier(onScreen, size, work);
    };
    QString folder;
    bool chosen = false;
    try {
        chosen = DialogProvider().BrowseForFolder(request, folder);
    } catch (...) {
        // a browser that fails chose no folder
        chosen = false;
    }
    if (!chosen) {
        // The handler gets a copy, so what it writes there on a cancel never reaches the edit.
        QString current = Text();
        if (OnDialogClose)
            OnDialogClose(this, current, false);
        return;
    }
    const bool ok = !folder.isEmpty();
    // The handler may rewrite folder, and the rewritten path is what gets compared and stored
    // below; ok was fixed before the call.
    if (OnDialogClose)
        OnDialogClose(this, folder, ok);
    if (ok && folder != Text())
        SetText(folder);
}

bool TZELDirectoryEdit::IsValidDirectory() const { return QFileInfo(Text()).isDir(); }

void TZELDirectoryEdit::ValidateValue(const QString &value, bool &isValid)
{
    isValid = value.isEmpty() || QFileInfo(value).isDir();
}

void TZELDirectoryEdit::KeyDown(WORD &key, TShiftState shift)
{
    TZELPathEdit::KeyDown(key, shift);
    if (key == VK_F4) {
        // Set before the browser opens, so that a key-up arriving before ClickButton returns
        // already finds it.
        fOpenedOnKeyDown = true;
        ClickButton();
    }
}

void TZELDirectoryEdit::KeyUp(WORD &key, TShiftState shift)
{
    TZELPathEdit::KeyUp(key, shift);
    // one press opens the browser once, whether its key-down reached the edit or not
    if (key == VK_F4 && !std::exchange(fOpenedOnKeyDown, false))
        ClickButton();
    if (CanFocus())
        SetFocus();
}

void RegisterZELDirectoryEditClasses()
{
    RegisterZELEditClasses();
    using E = TZELDirectoryEdit;
    TPublish<E>("TZELDirectoryEdit")
        .Property("BrowseDialogText", &E::BrowseDialogText, &E::SetBrowseDialogText)
        .Property("AllowNewFolder", &E::AllowNewFolder, &E::SetAllowNewFolder)
        .Property("AllowShares", &E::AllowShares, &E::SetAllowShares)
        .Event("OnClickBtn", &E::OnClickBtn)
        .Event("OnValueValidate", &E::OnValueValidate)
        .Event("OnShowDirectoryDialog", &E::OnShowDirectoryDialog)
        .Event("OnDialogClose", &E::OnDialogClose);
    RegisterClass<E>(QStringLiteral("TZELDirectoryEdit"));
}
