#pragma once
// A styled edit that picks a folder with the folder browser, opened under the edit from
// its button, its folder picture or F4.
#include "controls/Didar.ZELFileNameEdit.h"

using TDirectoryShowEvent = std::function<void(vcl::TControl *sender, QString &InitialPath)>;
using TDialogCloseEvent = std::function<void(vcl::TControl *sender, QString &NewDirectory, bool OK)>;

class TZELDirectoryEdit : public TZELPathEdit {
public:
    explicit TZELDirectoryEdit(rtl::TComponent *owner = nullptr);

    QString BrowseDialogText() const { return fBrowseDialogText; }
    void SetBrowseDialogText(const QString &v) { fBrowseDialogText = v; }
    bool AllowNewFolder() const { return fAllowNewFolder; }
    void SetAllowNewFolder(bool v) { fAllowNewFolder = v; }
    bool AllowShares() const { return fAllowShares; }
    void SetAllowShares(bool v) { fAllowShares = v; }
    // Kept for form files; the edit does not call them.
    vcl::TNotifyEvent OnClickBtn;
    TValueValidateEvent OnValueValidate;
    // May change the folder the browser opens on.
    TDirectoryShowEvent OnShowDirectoryDialog;
    TDialogCloseEvent OnDialogClose;

    // Opens the browser on the text (the current folder when empty); a chosen folder that
    // differs becomes the text.
    void ClickButton() override;
    bool IsValidDirectory() const;
    // An existing folder or nothing.
    virtual void ValidateValue(const QString &value, bool &isValid);

protected:
    void KeyDown(vcl::WORD &key, vcl::TShiftState shift) override;
    void KeyUp(vcl::WORD &key, vcl::TShiftState shift) override;

private:
    QString fBrowseDialogText = QStringLiteral("Select Directory");
    bool fAllowNewFolder = false;
    bool fAllowShares = false;
    // F4's key-down opened the browser: its key-up does not open it again
    bool fOpenedOnKeyDown = false;
};

// Where the browser goes: under the edit (its window rectangle on the screen), to its
// left when it would cross the work area's right edge, and raised to end 224 pixels above
// the work area's bottom when it would not end above it.
vcl::TPoint PlacerNavigateurDossier(const vcl::TRect &edit, vcl::TSize dialog, const vcl::TRect &workArea);

void RegisterZELDirectoryEditClasses();
